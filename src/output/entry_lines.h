#pragma once

#include <cstdint>
#include <string>

namespace vok::output {

// The lines a run appends to its files (without the CR LF that AppendLine
// adds). Every address in them is written without its user-info (see
// platform::RedactUserInfo) and escaped for its place (EscapeHtml): a link
// cannot put markup into a file, nor a password.

// <A HREF="prefixN.htm">URL</A><BR>, or with the extension of a page
// that is not HTML (prefixN.pdf).
std::string IndexEntryLine(const std::string& prefix, std::int64_t page_number,
                           const std::string& url, const std::string& extension = "htm");
inline constexpr const char* kIndexEndLine = "<BR><BR>";

std::string SkippedLine(const std::string& url);          // Skipped: URL<br>
std::string FailedToConnectLine(const std::string& url);  // Failed to connect with: URL<br>
std::string QueryFailedLine(const std::string& url);      // Query failed: URL<br>

// Left out: REQUISITE (REASON) of PAGE<br>, for a requisite a page saved
// as one file goes without.
std::string LeftOutLine(const std::string& requisite, const std::string& reason,
                        const std::string& page);

// <A HREF="URL"><b>Original File</b></A><br><br>
std::string TopLinkLine(const std::string& url);
// <br><br><A HREF="URL"><b>Original File</b></A>
std::string BottomLinkLine(const std::string& url);

}  // namespace vok::output
