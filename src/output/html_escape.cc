#include "output/html_escape.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"

namespace vok::output {
namespace {

// The character references browsers decode without a closing ";" (the
// names of the old Latin-1 set, and a few in capitals). Every other name
// needs its ";".
constexpr std::array<std::string_view, 106> kNamesWithoutSemicolon = {
    "AElig",  "AMP",    "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",   "COPY",
    "Ccedil", "ETH",    "Eacute", "Ecirc",  "Egrave", "Euml",   "GT",     "Iacute", "Icirc",
    "Igrave", "Iuml",   "LT",     "Ntilde", "Oacute", "Ocirc",  "Ograve", "Oslash", "Otilde",
    "Ouml",   "QUOT",   "REG",    "THORN",  "Uacute", "Ucirc",  "Ugrave", "Uuml",   "Yacute",
    "aacute", "acirc",  "acute",  "aelig",  "agrave", "amp",    "aring",  "atilde", "auml",
    "brvbar", "ccedil", "cedil",  "cent",   "copy",   "curren", "deg",    "divide", "eacute",
    "ecirc",  "egrave", "eth",    "euml",   "frac12", "frac14", "frac34", "gt",     "iacute",
    "icirc",  "iexcl",  "igrave", "iquest", "iuml",   "laquo",  "lt",     "macr",   "micro",
    "middot", "nbsp",   "not",    "ntilde", "oacute", "ocirc",  "ograve", "ordf",   "ordm",
    "oslash", "otilde", "ouml",   "para",   "plusmn", "pound",  "quot",   "raquo",  "reg",
    "sect",   "shy",    "sup1",   "sup2",   "sup3",   "szlig",  "thorn",  "times",  "uacute",
    "ucirc",  "ugrave", "uml",    "uuml",   "yacute", "yen",    "yuml",
};

using platform::IsAsciiLetterOrDigit;

// Whether a browser may read the "&" just before rest as the start of a
// character reference. Erring towards yes costs only an "&amp;" a browser
// reads back as "&".
bool StartsReference(std::string_view rest) {
  if (rest.empty()) return false;
  if (rest.front() == '#') return true;
  const auto name_end = std::find_if_not(rest.begin(), rest.end(), IsAsciiLetterOrDigit);
  if (name_end == rest.begin()) return false;
  if (name_end != rest.end() && *name_end == ';') return true;
  return std::any_of(kNamesWithoutSemicolon.begin(), kNamesWithoutSemicolon.end(),
                     [rest](std::string_view name) { return rest.starts_with(name); });
}

}  // namespace

std::string EscapeHtml(std::string_view text, HtmlPlace place) {
  const char quote = place == HtmlPlace::kDoubleQuotedAttribute   ? '"'
                     : place == HtmlPlace::kSingleQuotedAttribute ? '\''
                                                                  : '\0';
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else if (c == '&' && StartsReference(text.substr(i + 1))) {
      escaped += "&amp;";
    } else if (c != '\0' && c == quote) {
      escaped += c == '"' ? "&quot;" : "&#39;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace vok::output
