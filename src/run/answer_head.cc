/*
 * Finds the address a redirecting answer points to, working on views into the answer and copying
 * only the address it returns. RedirectLocation cuts the header off at the body, has Status read
 * the first line, and walks the header lines only if IsRedirectStatus accepts the number. No state
 * is kept between calls.
 */
#include "run/answer_head.h"

#include <cctype>

#include "output/page_receiver.h"

namespace vok::run {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Only text is folded, so lower must already be in lower case.
bool EqualsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, a byte above 0x7F could reach tolower as a negative value, which is
    // undefined.
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// The status of "HTTP/x.y NNN ...": three digits after the first blank;
// none for a line of another form.
std::optional<int> Status(std::string_view line) {
  if (!line.starts_with("HTTP/")) return std::nullopt;
  std::size_t at = line.find(' ');
  if (at == std::string_view::npos) return std::nullopt;
  while (at < line.size() && line[at] == ' ') ++at;
  // Keeps the digit loop inside the line.
  if (line.size() < at + 3) return std::nullopt;
  int status = 0;
  for (std::size_t i = at; i < at + 3; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
    status = status * 10 + (line[i] - '0');
  }
  // A fourth digit is refused: "HTTP/1.1 3020" gives none, while a bare "HTTP/1.1 302" gives 302.
  if (line.size() > at + 3 && line[at + 3] != ' ' && line[at + 3] != '\r') return std::nullopt;
  return status;
}

}  // namespace

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> RedirectLocation(std::string_view answer) {
  const std::size_t end = output::BodyStart(answer);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view head = answer.substr(0, end);
  std::size_t line_end = head.find('\n');
  const std::optional<int> status = Status(Trimmed(head.substr(0, line_end)));
  if (!status || !IsRedirectStatus(*status)) return std::nullopt;
  // A last line without a LF is still examined: line_end turns npos at its start, and the loop
  // ends after it.
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 1);
    line_end = head.find('\n');
    // A CR ends a line wherever it stands: a bare one in a value would
    // otherwise stay part of the address.
    std::string_view line = head.substr(0, line_end);
    line = line.substr(0, line.find('\r'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!EqualsNoCase(line.substr(0, colon), "location")) continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // An empty first Location ends the search; a later one is not tried.
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace vok::run
