#pragma once

#include <string>
#include <string_view>

namespace vok::offline {

// The charset a Content-Type header's value names ("text/html;
// charset=ISO-8859-2" gives "ISO-8859-2"; quotes around it dropped), or
// empty when it names none or one that is no plain label (letters, digits
// and "-_.:+" only).
std::string CharsetOfContentType(std::string_view content_type);

// page with <meta charset="charset"> added when the page declares none of
// its own, so that a browser opening the stored file reads it as the server
// meant it, with no header to tell it. A page declares one when it starts
// with a byte order mark, or has a meta element with a charset (charset=,
// or http-equiv="content-type" with a charset in its content) that begins in
// its first 1024 bytes, where browsers look before they parse, or stands in
// its head, where the parser acts on it. The meta element goes right after
// the head start tag (else the html start tag, else a doctype, else at the
// start) when it ends within the first 1024 bytes there, else right after
// the doctype or at the start. page unchanged for an empty charset.
std::string WithCharsetMeta(std::string_view page, std::string_view charset);

}  // namespace vok::offline
