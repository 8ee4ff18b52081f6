/*
 * Scans a style sheet once, front to back, for the addresses it names, and writes a sheet back
 * with some of them replaced. Run calls Step until the cursor at_ reaches the end; a Step consumes
 * at least one byte and, through two flags, remembers whether the next string is an address. Found
 * turns a consumed token into a byte range of the sheet. RewriteCss copies the bytes between those
 * ranges and asks its callback for new text, so the ranges are good only for the very text that
 * was scanned.
 */
#include "offline/css_addresses.h"

#include "platform/ascii.h"
#include "platform/hex_digits.h"

namespace vok::offline {
namespace {

using platform::AsciiLower;
using platform::HexDigitValue;
using platform::IsDigit;
using platform::IsHexDigit;
bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
using platform::IsHtmlSpace;
// Bytes from 0x80 up count too, so a UTF-8 letter of several bytes stays in one name without being
// decoded.
bool IsNameStart(char c) {
  return platform::IsAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '-'; }

// Picks the UTF-8 length by the size of the code: 0x20AC is below 0x10000, so it becomes the three
// bytes E2 82 AC.
void AppendUtf8(std::string* out, unsigned long code) {
  // Zero, surrogates and codes past the Unicode range become U+FFFD, so an escape can put neither
  // a NUL nor invalid UTF-8 into a value.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A byte of the sheet as a value holds it: a NUL is read as U+FFFD, as
// browsers read a sheet, so that no address holds one.
void AppendRaw(std::string* out, char c) {
  if (c == '\0') {
    AppendUtf8(out, 0xFFFD);
  } else {
    *out += c;
  }
}

// One pass over a sheet, token by token, keeping only what an address needs.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view css) : css_(css) {}

  // Moves the results out, so a Tokenizer is good for one run.
  std::vector<CssAddress> Run() {
    while (at_ < css_.size()) Step();
    return std::move(found_);
  }

 private:
  // A backslash before a line break, or as the last byte of the sheet, is no escape.
  bool ValidEscapeAt(std::size_t at) const {
    return at + 1 < css_.size() && css_[at] == '\\' && !IsNewline(css_[at + 1]);
  }
  bool NameStartsAt(std::size_t at) const {
    if (at >= css_.size()) return false;
    if (IsNameStart(css_[at]) || ValidEscapeAt(at)) return true;
    // A hyphen needs a fitting second byte: "-a", "--" and "-\61" start a name, "-1" does not.
    if (css_[at] != '-') return false;
    return at + 1 < css_.size() &&
           (IsNameStart(css_[at + 1]) || css_[at + 1] == '-' || ValidEscapeAt(at + 1));
  }

  // After a backslash (at_ on the byte after it): appends the character the
  // escape stands for.
  void ConsumeEscape(std::string* out) {
    if (at_ >= css_.size()) {
      AppendUtf8(out, 0xFFFD);
      return;
    }
    // Only one byte is taken here. When it begins a longer UTF-8 character, the callers read the
    // remaining bytes as ordinary ones.
    if (!IsHexDigit(css_[at_])) {
      AppendRaw(out, css_[at_++]);
      return;
    }
    unsigned long code = 0;
    // Six digits at most, so code cannot overflow: "\000041b" is "A" from the six digits, then a
    // plain "b".
    for (int digits = 0; digits < 6 && at_ < css_.size() && IsHexDigit(css_[at_]); ++digits)
      code = code * 16 + HexDigitValue(css_[at_++]);
    // One blank after the digits belongs to the escape and ends it: "\72 l" reads as "rl".
    if (at_ < css_.size() && IsHtmlSpace(css_[at_])) {
      // CR LF counts as one blank after an escape.
      if (css_[at_] == '\r' && at_ + 1 < css_.size() && css_[at_ + 1] == '\n') ++at_;
      ++at_;
    }
    AppendUtf8(out, code);
  }

  // Stops at the first byte that is neither a name character nor an escape. In "u\72l(" the "l" is
  // no hex digit, so the escape is 0x72, "r", and the name comes out as "url" with at_ on the
  // parenthesis.
  std::string ConsumeName() {
    std::string name;
    while (at_ < css_.size()) {
      if (IsNameChar(css_[at_])) {
        AppendRaw(&name, css_[at_++]);
      } else if (ValidEscapeAt(at_)) {
        ++at_;
        ConsumeEscape(&name);
      } else {
        break;
      }
    }
    return name;
  }

  // at_ on the opening quote.
  std::string ConsumeString() {
    const char quote = css_[at_++];
    std::string value;
    while (at_ < css_.size()) {
      const char c = css_[at_];
      if (c == quote) {
        ++at_;
        break;
      }
      if (IsNewline(c)) break;  // a bad string: the line break is not part of it
      if (c == '\\') {
        ++at_;
        if (at_ >= css_.size()) break;
        // An escaped line break continues the string on the next line and adds nothing to the
        // value; CR LF counts as one break.
        if (IsNewline(css_[at_])) {
          if (css_[at_] == '\r' && at_ + 1 < css_.size() && css_[at_ + 1] == '\n') ++at_;
          ++at_;
          continue;
        }
        ConsumeEscape(&value);
        continue;
      }
      AppendRaw(&value, c);
      ++at_;
    }
    return value;
  }

  // at_ just after "url(" and the blanks after it, on no quote.
  void ConsumeUrl(std::size_t begin) {
    std::string value;
    // Once this is set the loop still runs on to the closing parenthesis, so the rest of a bad url
    // is not taken for tokens of its own.
    bool bad = false;
    while (at_ < css_.size()) {
      const char c = css_[at_];
      if (c == ')') {
        ++at_;
        break;
      }
      if (IsHtmlSpace(c)) {
        while (at_ < css_.size() && IsHtmlSpace(css_[at_])) ++at_;
        // Blanks may stand only before the closing parenthesis or the end of the sheet: "url(a b)"
        // is bad.
        if (at_ < css_.size() && css_[at_] != ')') bad = true;
        continue;
      }
      const auto byte = static_cast<unsigned char>(c);
      // NUL is left out of the range, since AppendRaw turns it into U+FFFD instead.
      if (c == '"' || c == '\'' || c == '(' || (byte > 0 && byte < 0x09) || byte == 0x0B ||
          (byte >= 0x0E && byte < 0x20) || byte == 0x7F) {
        bad = true;
      }
      // Escapes are consumed even in a bad url, so that "\)" does not end it early.
      if (c == '\\') {
        if (!ValidEscapeAt(at_)) {
          bad = true;
          ++at_;
          continue;
        }
        ++at_;
        ConsumeEscape(&value);
        continue;
      }
      if (bad) {
        ++at_;
        continue;
      }
      AppendRaw(&value, c);
      ++at_;
    }
    if (bad) return;  // a bad url names nothing
    Found(begin, value, true);
  }

  // To be called once the token is consumed, as at_ is taken for its end. It clears after_import_,
  // so one @import yields at most one address.
  void Found(std::size_t begin, std::string address, bool url_token) {
    CssAddress found;
    found.begin = begin;
    found.end = at_;
    found.address = std::move(address);
    found.url_token = url_token;
    found.import = after_import_;
    found_.push_back(std::move(found));
    after_import_ = false;
  }

  void Step() {
    const std::size_t begin = at_;
    const char c = css_[at_];
    // Comments and blanks return before either flag is touched, which is why they may stand
    // between @import and its string.
    if (c == '/' && at_ + 1 < css_.size() && css_[at_ + 1] == '*') {
      const std::size_t close = css_.find("*/", at_ + 2);
      at_ = close == std::string_view::npos ? css_.size() : close + 2;
      return;
    }
    if (IsHtmlSpace(c)) {
      ++at_;
      return;
    }
    if (c == '"' || c == '\'') {
      const bool wanted = after_import_ || after_url_function_;
      std::string value = ConsumeString();
      after_url_function_ = false;
      if (wanted) {
        Found(begin, std::move(value), false);
      }
      after_import_ = false;
      return;
    }
    after_url_function_ = false;
    if (c == '@' && NameStartsAt(at_ + 1)) {
      ++at_;
      std::string name = ConsumeName();
      for (char& n : name) n = AsciiLower(n);
      after_import_ = name == "import";
      return;
    }
    // The unit is read together with its number: in "2url(a)" the name "url" is swallowed here and
    // the parenthesis is then a mere delimiter, so no address is found.
    if (IsDigit(c) ||
        ((c == '.' || c == '+' || c == '-') && at_ + 1 < css_.size() && IsDigit(css_[at_ + 1]))) {
      ++at_;
      while (at_ < css_.size() && (IsDigit(css_[at_]) || css_[at_] == '.')) ++at_;
      if (NameStartsAt(at_)) ConsumeName();  // a dimension, never a function
      after_import_ = false;
      return;
    }
    if (NameStartsAt(at_)) {
      std::string name = ConsumeName();
      for (char& n : name) n = AsciiLower(n);
      if (at_ < css_.size() && css_[at_] == '(') {
        // For other functions only the parenthesis is consumed. Their arguments go through later
        // Steps, so a url() nested in one is still found.
        ++at_;
        if (name == "url") {
          while (at_ < css_.size() && IsHtmlSpace(css_[at_])) ++at_;
          if (at_ < css_.size() && (css_[at_] == '"' || css_[at_] == '\'')) {
            after_url_function_ = true;  // url("x"): the string is the address
            return;
          }
          ConsumeUrl(begin);
          return;
        }
      }
      after_import_ = false;
      return;
    }
    if (c == '\\') {  // an escape that starts no name: a delimiter
      ++at_;
      after_import_ = false;
      return;
    }
    ++at_;
    after_import_ = false;
  }

  std::string_view css_;
  std::size_t at_ = 0;
  bool after_import_ = false;
  bool after_url_function_ = false;
  std::vector<CssAddress> found_;
};

}  // namespace

std::vector<CssAddress> FindCssAddresses(std::string_view css) { return Tokenizer(css).Run(); }

std::string CssString(std::string_view address) {
  std::string out = "\"";
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>') {
      // With "<" escaped, an address cannot spell the end tag of the style element around the
      // sheet.
      out += '\\';
      std::string hex;
      platform::AppendHexDigits(byte, &hex);
      out += hex;
      // The blank ends the escape. Without it "<a" would give "\3ca", which reads as the single
      // code 0x3CA.
      out += ' ';
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string RewriteCss(
    std::string_view css,
    const std::function<std::optional<std::string>(const CssAddress&)>& replace) {
  return RewriteCss(css, FindCssAddresses(css), replace);
}

std::string RewriteCss(
    std::string_view css, const std::vector<CssAddress>& addresses,
    const std::function<std::optional<std::string>(const CssAddress&)>& replace) {
  std::string out;
  std::size_t copied = 0;
  for (const CssAddress& found : addresses) {
    // Ranges must come in ascending order; one that begins inside bytes already copied, or ends
    // past the sheet, is passed over.
    if (found.begin < copied || found.end > css.size()) continue;
    const std::optional<std::string> replacement = replace(found);
    // copied stays where it is, so the original bytes go out with the next append.
    if (!replacement) continue;
    out.append(css.substr(copied, found.begin - copied));
    if (found.url_token) {
      out += "url(" + CssString(*replacement) + ")";
    } else {
      // For url("x") the range holds just the quoted string, so "url(" and ")" are copied from the
      // sheet around it.
      out += CssString(*replacement);
    }
    copied = found.end;
  }
  out.append(css.substr(copied));
  return out;
}

}  // namespace vok::offline
