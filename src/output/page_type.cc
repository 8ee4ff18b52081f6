#include "output/page_type.h"

#include <QMimeDatabase>
#include <QString>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/field_text.h"

namespace vok::output {
namespace {

constexpr const char* kNoTypeExtension = "bin";

// text cut at every separator that stands outside a quoted string.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (quoted && text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A parameter value: a token as it is, a quoted string without its quotes
// and backslashes; none for anything else.
std::optional<std::string> ParameterValue(std::string_view value) {
  if (platform::IsToken(value)) return std::string(value);
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  std::string unquoted;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    unquoted += value[i];
  }
  return unquoted;
}

// One element of the list; none when it is no "type/subtype".
std::optional<MediaType> ParseElement(std::string_view element) {
  const std::vector<std::string_view> parts = Split(element, ';');
  const std::string_view essence = platform::TrimBlanks(parts.front());
  const std::size_t slash = essence.find('/');
  if (slash == std::string_view::npos || !platform::IsToken(essence.substr(0, slash)) ||
      !platform::IsToken(essence.substr(slash + 1)))
    return std::nullopt;
  MediaType type;
  type.essence = platform::LowerAscii(essence);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string_view::npos) continue;
    if (platform::LowerAscii(platform::TrimBlanks(parts[i].substr(0, equals))) != "charset")
      continue;
    if (const auto value = ParameterValue(platform::TrimBlanks(parts[i].substr(equals + 1)))) {
      type.charset = platform::LowerAscii(*value);
      break;  // the first charset counts
    }
  }
  return type;
}

bool IsSuffixByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

MediaType ParseContentType(std::string_view content_type) {
  MediaType found;
  for (const std::string_view element : Split(content_type, ',')) {
    std::optional<MediaType> type = ParseElement(element);
    if (type && type->essence != "*/*") found = std::move(*type);
  }
  return found;
}

bool IsHtmlType(std::string_view content_type) {
  const std::string essence = ParseContentType(content_type).essence;
  return essence.empty() || essence == "text/html" || essence == "application/xhtml+xml";
}

std::string ExtensionForType(std::string_view content_type) {
  if (IsHtmlType(content_type)) return "htm";
  const std::string essence = ParseContentType(content_type).essence;
  const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromLatin1(essence));
  if (!type.isValid()) return kNoTypeExtension;
  const QByteArray suffix = type.preferredSuffix().toUtf8();
  if (suffix.isEmpty() || suffix.startsWith('.') || suffix.endsWith('.')) return kNoTypeExtension;
  for (const char c : suffix) {
    if (!IsSuffixByte(c)) return kNoTypeExtension;
  }
  return suffix.toStdString();
}

std::string CharsetOfType(std::string_view content_type) {
  return ParseContentType(content_type).charset;
}

PageFileType PageFileTypeOf(const net::AnswerHead& head) {
  return {ExtensionForType(head.content_type), IsHtmlType(head.content_type)};
}

}  // namespace vok::output
