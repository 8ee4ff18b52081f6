/*
 * Takes a search term from the request line to the words and fault requests it holds, and writes
 * text back out for links and HTML. RequestPath and QueryParameter return views into the caller's
 * buffer, still percent-encoded; DecodeQueryValue then undoes the encoding once, and
 * ParseSearchTerm splits the decoded text. Callers keep the raw form beside the decoded one,
 * because EscapeForReference works on the raw term and EscapeHtml on text for display. No function
 * keeps state between calls.
 */
#include "simulator/query_text.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/hex_digits.h"

namespace vok::simulator {
namespace {

using vok::platform::HexDigitValue;

bool IsWordByte(unsigned char c) {
  return platform::IsAsciiLetterOrDigit(static_cast<char>(c)) || c >= 128;
}

using platform::AsciiLower;

}  // namespace

std::optional<std::string_view> RequestPath(std::string_view request_line) {
  if (!request_line.starts_with("GET ")) return std::nullopt;
  const std::size_t first = 3;
  // The last blank ends the path, so a path with a blank of its own stays whole: "GET /a b
  // HTTP/1.0" gives "/a b".
  const std::size_t last = request_line.rfind(' ');
  if (last == first) return std::nullopt;
  return request_line.substr(first + 1, last - first - 1);
}

std::optional<std::string_view> QueryParameter(std::string_view path, std::string_view name) {
  const std::size_t question = path.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = path.substr(question + 1);
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The size test comes first so that pair[name.size()] is in bounds. Asking for "=" there keeps
    // the name "q" from matching "qt=x". The first matching pair wins.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::string DecodeQueryValue(std::string_view value) {
  std::string decoded;
  decoded.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%' && i + 2 < value.size() && HexDigitValue(value[i + 1]) >= 0 &&
               HexDigitValue(value[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigitValue(value[i + 1]) * 16 + HexDigitValue(value[i + 2]));
      // Both digits are skipped and the result is not read again, so "%2541" becomes "%41" and not
      // "A".
      i += 2;
    } else {
      decoded += c;
    }
  }
  return decoded;
}

std::string EscapeForReference(std::string_view raw_term) {
  std::string escaped;
  escaped.reserve(raw_term.size());
  for (std::size_t i = 0; i < raw_term.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw_term[i]);
    const bool starts_escape = c == '%' && i + 2 < raw_term.size() &&
                               HexDigitValue(raw_term[i + 1]) >= 0 &&
                               HexDigitValue(raw_term[i + 2]) >= 0;
    // c is unsigned, so bytes from 128 up count as above "~" and not as negative. A lone "%" is
    // escaped, so "100%" becomes "100%25", while the "%41" of an encoded term passes through.
    if (c <= ' ' || c > '~' || c == '"' || c == '<' || c == '>' || (c == '%' && !starts_escape)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
    // After trailing separators both loops stop at the end with i equal to start, and no empty
    // word may be added.
    if (i > start) words.push_back(AsciiLower(text.substr(start, i - start)));
  }
  return words;
}

SearchRequest ParseSearchTerm(std::string_view decoded_term) {
  SearchRequest request;
  std::size_t i = 0;
  while (i < decoded_term.size()) {
    const std::size_t end = decoded_term.find_first_of(" \"", i);
    const std::string piece =
        AsciiLower(decoded_term.substr(i, end == std::string_view::npos ? end : end - i));
    i = end == std::string_view::npos ? decoded_term.size() : end + 1;
    if (piece.empty()) continue;
    if (piece == "faults") {
      request.list_faults = true;
      continue;
    }
    if (piece.starts_with("fault-")) {
      if (const auto mode = ParseFaultMode(std::string_view(piece).substr(6))) {
        request.answer_fault = *mode;
        continue;
      }
    }
    // A "fault-" piece whose mode is unknown also ends up here and is searched for as ordinary
    // words.
    for (std::string& word : WordsOf(piece)) request.words.push_back(std::move(word));
  }
  return request;
}

}  // namespace vok::simulator
