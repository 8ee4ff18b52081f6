#pragma once

// Short pages in legacy charsets, for tests of pages whose charset only
// their answer's Content-Type names.

#include <QString>
#include <QStringEncoder>
#include <string>

namespace vok::testing {

// A page in a legacy charset.
struct CharsetCase {
  const char* charset;
  const char* text;  // in UTF-8
};

// One sentence in each of five charsets that no browser reads by default.
inline constexpr CharsetCase kCharsetCases[] = {
    {"windows-1252", "Café déjà vu — naïve “quotes”, 5 € and œuvre"},
    {"ISO-8859-2", "Zażółć gęślą jaźń. Příliš žluťoučký kůň úpěl ďábelské ódy"},
    {"KOI8-R", "Съешь же ещё этих мягких французских булок, да выпей чаю"},
    {"Shift_JIS", "いろはにほへと ちりぬるを 日本語のテキスト、カタカナ"},
    {"EUC-KR", "다람쥐 헌 쳇바퀴에 타고파. 한국어 텍스트"},
};

// A page with c.text as its title, heading and paragraph, in c.charset and
// naming no charset itself; empty when the charset cannot hold the text.
inline std::string CharsetPage(const CharsetCase& c) {
  const QString page =
      QStringLiteral(
          "<!DOCTYPE html>\n<html><head><title>%1</title></head>\n"
          "<body style=\"font: 28px sans-serif\"><h1>%1</h1><p>%1</p></body></html>\n")
          .arg(QString::fromUtf8(c.text));
  QStringEncoder encoder(c.charset);
  if (!encoder.isValid()) return {};
  const QByteArray bytes = encoder(page);
  if (encoder.hasError()) return {};
  return bytes.toStdString();
}

}  // namespace vok::testing
