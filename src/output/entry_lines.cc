#include "output/entry_lines.h"

#include "output/html_escape.h"
#include "platform/user_info.h"

namespace vok::output {
namespace {

// The address as the text of a line.
std::string Shown(const std::string& url) {
  return EscapeHtml(platform::RedactUserInfo(url), HtmlPlace::kText);
}

// The address as the value of an HREF="...".
std::string Target(const std::string& url) {
  return EscapeHtml(platform::RedactUserInfo(url), HtmlPlace::kDoubleQuotedAttribute);
}

}  // namespace

std::string IndexEntryLine(const std::string& prefix, std::int64_t page_number,
                           const std::string& url, const std::string& extension) {
  return "<A HREF=\"" + EscapeHtml(prefix, HtmlPlace::kDoubleQuotedAttribute) +
         std::to_string(page_number) + "." + extension + "\">" + Shown(url) + "</A><BR>";
}

std::string SkippedLine(const std::string& url) { return "Skipped: " + Shown(url) + "<br>"; }

std::string FailedToConnectLine(const std::string& url) {
  return "Failed to connect with: " + Shown(url) + "<br>";
}

std::string QueryFailedLine(const std::string& url) {
  return "Query failed: " + Shown(url) + "<br>";
}

std::string LeftOutLine(const std::string& requisite, const std::string& reason,
                        const std::string& page) {
  return "Left out: " + Shown(requisite) + " (" + EscapeHtml(reason, HtmlPlace::kText) + ") of " +
         Shown(page) + "<br>";
}

// The link back names the address a redirect led to, which no result page
// vouched for: it may hold a quote as well as markup.
std::string TopLinkLine(const std::string& url) {
  return "<A HREF=\"" + Target(url) + "\"><b>Original File</b></A><br><br>";
}

std::string BottomLinkLine(const std::string& url) {
  return "<br><br><A HREF=\"" + Target(url) + "\"><b>Original File</b></A>";
}

}  // namespace vok::output
