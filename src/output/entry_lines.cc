#include "output/entry_lines.h"

namespace vok::output {

std::string EscapeLinkText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string IndexEntryLine(const std::string& prefix, std::int64_t page_number,
                           const std::string& url) {
  return "<A HREF=\"" + prefix + std::to_string(page_number) + ".htm\">" + EscapeLinkText(url) +
         "</A><BR>";
}

std::string SkippedLine(const std::string& url) {
  return "Skipped: " + EscapeLinkText(url) + "<br>";
}

std::string FailedToConnectLine(const std::string& url) {
  return "Failed to connect with: " + EscapeLinkText(url) + "<br>";
}

std::string QueryFailedLine(const std::string& url) {
  return "Query failed: " + EscapeLinkText(url) + "<br>";
}

// The link back to the page's place on the web keeps the URL exactly as
// extracted: it is only ever an attribute value, and an extracted link never
// holds a double quote.
std::string TopLinkLine(const std::string& url) {
  return "<A HREF=\"" + url + "\"><b>Original File</b></A><br><br>";
}

std::string BottomLinkLine(const std::string& url) {
  return "<br><br><A HREF=\"" + url + "\"><b>Original File</b></A>";
}

}  // namespace vok::output
