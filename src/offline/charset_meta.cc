#include "offline/charset_meta.h"

#include "offline/page_edits.h"
#include "offline/page_scan.h"
#include "platform/ascii.h"

namespace vok::offline {
namespace {

using platform::AsciiLower;

bool IsLabelByte(char c) {
  return platform::IsAsciiLetterOrDigit(c) || c == '-' || c == '_' || c == '.' || c == ':' ||
         c == '+';
}

// Where browsers look for a declaration before they parse.
constexpr std::size_t kPrescanBytes = 1024;

}  // namespace

std::string CharsetOfContentType(std::string_view content_type) {
  std::string lower(content_type);
  for (char& c : lower) c = AsciiLower(c);
  std::size_t at = 0;
  while ((at = lower.find("charset", at)) != std::string::npos) {
    std::size_t p = at + 7;
    at = p;
    while (p < lower.size() && platform::IsLineBlank(lower[p])) ++p;
    if (p >= lower.size() || lower[p] != '=') continue;
    ++p;
    while (p < lower.size() && platform::IsLineBlank(lower[p])) ++p;
    const bool quoted = p < lower.size() && (lower[p] == '"' || lower[p] == '\'');
    if (quoted) ++p;
    std::size_t end = p;
    while (end < content_type.size() && IsLabelByte(content_type[end])) ++end;
    if (end == p) return std::string();
    if (quoted && (end >= content_type.size() || content_type[end] != content_type[p - 1]))
      return std::string();
    if (!quoted && end < content_type.size() && content_type[end] != ';' &&
        content_type[end] != ' ' && content_type[end] != '\t')
      return std::string();
    return std::string(content_type.substr(p, end - p));
  }
  return std::string();
}

std::string WithCharsetMeta(std::string_view page, std::string_view charset) {
  if (charset.empty() || page.starts_with("\xEF\xBB\xBF") || page.starts_with("\xFE\xFF") ||
      page.starts_with("\xFF\xFE"))
    return std::string(page);
  const PageScan scan = ScanPage(page);
  if (scan.parsed && (scan.charset_declared_at < kPrescanBytes || scan.charset_in_head))
    return std::string(page);
  if (!scan.parsed) {
    // Unread: any mention of a charset where browsers look counts.
    std::string start(page.substr(0, kPrescanBytes));
    for (char& c : start) c = AsciiLower(c);
    if (start.find("charset") != std::string::npos) return std::string(page);
  }
  const std::string meta = "<meta charset=" + QuotedAttribute(charset) + ">";
  std::size_t at = scan.parsed ? scan.head_start : AfterDoctype(page);
  if (at + meta.size() > kPrescanBytes) at = AfterDoctype(page);
  PageEdits edits;
  edits.Insert(at, meta);
  return edits.Apply(page);
}

}  // namespace vok::offline
