#include "services/html_attribute.h"

#include "platform/hex_digits.h"

namespace vok::services {
namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

void AppendPercent(std::string* out, unsigned char byte) {
  *out += '%';
  platform::AppendHexDigits(byte, out);
}

void AppendReferenced(std::string* out, std::string_view decoded, ReferencedCharacters referenced) {
  for (const char c : decoded) {
    if (!IsAscii(c) && referenced == ReferencedCharacters::kPercentEncoded) {
      AppendPercent(out, static_cast<unsigned char>(c));
    } else {
      *out += c;
    }
  }
}

// A run of ASCII bytes without a double quote, decoded as the value of an
// attribute in double quotes: gumbo reads its references for us.
std::string DecodeRun(std::string_view run) {
  if (run.find('&') == std::string_view::npos) return std::string(run);
  std::string page = "<a href=\"";
  page += run;
  page += "\">";
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
  std::string decoded;
  // html > body > a, as the parser builds any page that starts so.
  const GumboNode* body = static_cast<const GumboNode*>(output->root->v.element.children.data[1]);
  if (body->v.element.children.length > 0) {
    const GumboNode* a = static_cast<const GumboNode*>(body->v.element.children.data[0]);
    if (a->type == GUMBO_NODE_ELEMENT) {
      if (const GumboAttribute* href = gumbo_get_attribute(&a->v.element.attributes, "href"))
        decoded = href->value;
    }
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return decoded;
}

}  // namespace

std::string AttributeText(const GumboAttribute& attribute, ReferencedCharacters referenced) {
  std::string_view source(attribute.original_value.data, attribute.original_value.length);
  if (source.empty()) return std::string();
  if (source.size() >= 2 && (source.front() == '"' || source.front() == '\'') &&
      source.back() == source.front()) {
    source = source.substr(1, source.size() - 2);
  }
  if (source.find('&') == std::string_view::npos && source.find('\0') == std::string_view::npos)
    return std::string(source);
  bool ascii = true;
  for (const char c : source) ascii = ascii && IsAscii(c);
  std::string text;
  if (ascii) {
    AppendReferenced(&text, attribute.value, referenced);
    return text;
  }
  // A reference is ASCII from "&" to its end, and one that ends where a
  // byte beyond ASCII or a quote follows reads as one that ends the value:
  // so the value is decoded run by run between those bytes, which stay.
  std::size_t start = 0;
  for (std::size_t at = 0; at <= source.size(); ++at) {
    if (at < source.size() && IsAscii(source[at]) && source[at] != '"') continue;
    AppendReferenced(&text, DecodeRun(source.substr(start, at - start)), referenced);
    if (at < source.size()) text += source[at];
    start = at + 1;
  }
  return text;
}

std::string TrimmedAddress(std::string_view text) {
  const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  std::string address;
  address.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\r' && c != '\n') address += c;
  }
  return address;
}

std::string AddressText(std::string_view text) {
  std::string address;
  for (const char c : TrimmedAddress(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '<' || c == '>') {
      AppendPercent(&address, byte);
    } else {
      address += c;
    }
  }
  return address;
}

}  // namespace vok::services
