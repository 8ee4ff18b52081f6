#pragma once

#include <string>
#include <string_view>

#include "net/answer_head.h"

namespace vok::output {

// What a Content-Type value (RFC 9110, section 8.3) says about the page
// file an answer goes into.
//
// The value is read as browsers read it: a list of media types separated
// by commas (the values of several Content-Type lines joined), each
// "type/subtype" of token bytes with parameters after ";"; the last
// element that is such a type counts, "*/*" never does. A value without
// one, empty or missing, is no type at all.
struct MediaType {
  std::string essence;  // "type/subtype", lowered; empty when there is no type
  std::string charset;  // its charset parameter, unquoted and lowered; empty when none
};

MediaType ParseContentType(std::string_view content_type);

// True for text/html and application/xhtml+xml, and for a value that is no
// type at all: such an answer is a page, as every answer was before types
// were read.
bool IsHtmlType(std::string_view content_type);

// The extension of the file an answer of this type is stored in, without
// the dot: "htm" for HTML (IsHtmlType), as every page file has it; else the
// preferred suffix Qt's MIME database gives the type or one of its aliases
// ("pdf", "txt", "tar.gz"); "bin" for a type the database does not know or
// gives no suffix (application/octet-stream), and for a suffix with a byte
// outside letters, digits and "+-._".
std::string ExtensionForType(std::string_view content_type);

// The charset parameter of the type (ParseContentType); empty when none.
std::string CharsetOfType(std::string_view content_type);

// What an answer's head says about its page file: the extension of its
// name (ExtensionForType) and whether it is HTML (IsHtmlType), which alone
// gets a link back. An answer without a head, or without a Content-Type,
// is a page, as every answer was before types were read.
struct PageFileType {
  std::string extension;
  bool html = true;
};
PageFileType PageFileTypeOf(const net::AnswerHead& head);

}  // namespace vok::output
