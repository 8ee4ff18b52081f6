#include "config/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::config {
namespace {

using Kind = IniLine::Kind;

// A line as the tests write it: kind, number, section, key, value, text.
struct Seen {
  Kind kind;
  int number;
  std::string section;
  std::string key;
  std::string value;
  std::string text;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Read(std::string_view text) {
  std::vector<Seen> seen;
  for (const IniLine& line : ReadIniLines(text))
    seen.push_back({line.kind, line.number, std::string(line.section), std::string(line.key),
                    std::string(line.value), std::string(line.text)});
  return seen;
}

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.kind) << " " << s.number << " [" << s.section << "] <" << s.key
             << "> <" << s.value << "> <" << s.text << ">";
}

TEST(ReadIniLines, SortsEveryLineAndCutsBlanksOffKeysAndValues) {
  const std::string text =
      "; comment\r\n"
      "  # another\r\n"
      "\r\n"
      "before=1\r\n"
      "[ network ]\r"
      "port = 80 \t\r"
      "\tproxy=\n"
      "begin=<a href=\"\n"
      "host=l.test\\\n"
      "x\xE9=\xFF;#\n"
      "no equals\n"
      "[bad\n"
      "[]\n"
      "a==b";
  const std::vector<Seen> expected = {
      {Kind::kBlank, 1, "", "", "", "; comment"},
      {Kind::kBlank, 2, "", "", "", "# another"},
      {Kind::kBlank, 3, "", "", "", ""},
      {Kind::kValue, 4, "", "before", "1", "before=1"},
      {Kind::kSection, 5, "network", "", "", "[ network ]"},
      {Kind::kValue, 6, "network", "port", "80", "port = 80"},
      {Kind::kValue, 7, "network", "proxy", "", "proxy="},
      {Kind::kValue, 8, "network", "begin", "<a href=\"", "begin=<a href=\""},
      {Kind::kValue, 9, "network", "host", "l.test\\", "host=l.test\\"},
      {Kind::kValue, 10, "network", "x\xE9", "\xFF;#", "x\xE9=\xFF;#"},
      {Kind::kNoEquals, 11, "network", "", "", "no equals"},
      {Kind::kBadSection, 12, "network", "", "", "[bad"},
      {Kind::kSection, 13, "", "", "", "[]"},
      {Kind::kValue, 14, "", "a", "=b", "a==b"},
  };
  EXPECT_EQ(Read(text), expected);
}

TEST(ReadIniLines, GivesTheBoundsOfEachLineAndValue) {
  const std::string text = "[s]\r\nk = v w \r\nlast=";
  const std::vector<IniLine> lines = ReadIniLines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].end, 3u);
  EXPECT_EQ(lines[0].next, 5u);
  EXPECT_EQ(text.substr(lines[1].value_begin, lines[1].value_end - lines[1].value_begin), "v w");
  EXPECT_EQ(lines[1].next, lines[2].begin);
  EXPECT_EQ(lines[2].value_begin, text.size());
  EXPECT_EQ(lines[2].end, text.size());
  EXPECT_EQ(lines[2].next, text.size());
  EXPECT_TRUE(ReadIniLines("").empty());
  // A byte order mark stands before the first line.
  const std::vector<IniLine> marked = ReadIniLines("\xEF\xBB\xBF[s]\n");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].kind, Kind::kSection);
  EXPECT_EQ(marked[0].begin, 3u);
  EXPECT_EQ(ReadIniLines("x\xEF\xBB\xBF[s]\n")[0].kind, Kind::kNoEquals);
  EXPECT_EQ(ReadIniLines("\n\r\r\n").size(), 3u);
}

TEST(SetIniValue, ChangesOneValueAndKeepsEveryOtherByte) {
  struct Case {
    std::string text;
    std::string section;
    std::string key;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      // The value between the bytes around it; comments and other sections
      // as they were.
      {"; c\r\n[pages]\r\nsave = all ; x \r\n[other]\r\nsave=1\r\n", "pages", "save", "none",
       "; c\r\n[pages]\r\nsave = none \r\n[other]\r\nsave=1\r\n"},
      {"[pages]\nsave=\n", "pages", "save", "all", "[pages]\nsave=all\n"},
      {"[pages]\nsave=old", "pages", "save", "", "[pages]\nsave="},
      {"[a]\nk=1\n[a]\nk=2\n", "a", "k", "3", "[a]\nk=3\n[a]\nk=2\n"},
      {"[a]\nx=\xE9\\\n; k=old\n", "a", "k", "\"v\"", "[a]\nx=\xE9\\\nk=\"v\"\n; k=old\n"},
      // A new key after the section's last value line, before the comments
      // that lead to the next section, ending as that line ends.
      {"[network]\r\nport=80\r\n\r\n; the next\r\n[lycos]\r\nhost=x\r\n", "network", "connections",
       "4", "[network]\r\nport=80\r\nconnections=4\r\n\r\n; the next\r\n[lycos]\r\nhost=x\r\n"},
      {"[network]\n[lycos]\n", "network", "connections", "4",
       "[network]\nconnections=4\n[lycos]\n"},
      {"[window]\rservice=A", "window", "selected", "Lycos",
       "[window]\rservice=A\rselected=Lycos\r"},
      {"[a]\nk=1\n\n[a]\nj=2\n\n", "a", "n", "3", "[a]\nk=1\n\n[a]\nj=2\nn=3\n\n"},
      // A CR line end before a blank LF line stays two line ends.
      {"[a]\rk=1\n\n", "a", "n", "3", "[a]\rk=1\nn=3\n\n"},
      // A new section at the end, after a blank line.
      {"[lycos]\r\nhost=x\r\n", "pages", "save", "all",
       "[lycos]\r\nhost=x\r\n\r\n[pages]\r\nsave=all\r\n"},
      {"[lycos]\nhost=x", "pages", "save", "all", "[lycos]\nhost=x\n\n[pages]\nsave=all\n"},
      {"[lycos]\n\n", "pages", "save", "all", "[lycos]\n\n[pages]\nsave=all\n"},
      {"", "pages", "save", "all", "[pages]\nsave=all\n"},
      // A key of the same name in another section is another key.
      {"[lycos]\nsave=x\n", "pages", "save", "y", "[lycos]\nsave=x\n\n[pages]\nsave=y\n"},
      {"\xEF\xBB\xBF[pages]\nsave=x\n", "pages", "save", "y", "\xEF\xBB\xBF[pages]\nsave=y\n"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> result = SetIniValue(c.text, c.section, c.key, c.value);
    ASSERT_TRUE(result) << c.text;
    EXPECT_EQ(*result, c.expected) << c.text;
  }
}

TEST(SetIniValue, RefusesWhatWouldNotReadBackAsGiven) {
  const std::string text = "[a]\nk=1\n";
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"", "k", "v"},    {"a\nb", "k", "v"}, {" a", "k", "v"}, {"a", "", "v"},    {"a", "k=j", "v"},
      {"a", ";k", "v"},  {"a", "#k", "v"},   {"a", "[k", "v"}, {"a", "k\r", "v"}, {"a", "k ", "v"},
      {"a", "k", "v\n"}, {"a", "k", "v\rw"}, {"a", "k", " v"}, {"a", "k", "v\t"},
  };
  for (const auto& [section, key, value] : cases)
    EXPECT_FALSE(SetIniValue(text, section, key, value)) << section << "/" << key << "=" << value;
}

TEST(AppendIniLines, AddsTheLinesAtTheEndAndKeepsEveryOtherByte) {
  const std::string section = "[service:A]\n; a note\nquery=http://a.test/?q={terms}\n";
  const std::pair<std::string, std::string> cases[] = {
      // Byte for byte after a blank line, in a file of LF line ends.
      {"; mine\n[network]\nport=8080\n", "; mine\n[network]\nport=8080\n\n" + section},
      {"", section},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF" + section},
      // A blank last line is blank line enough; a last line without an end
      // gets one first.
      {"[lycos]\nhost=x\n\n", "[lycos]\nhost=x\n\n" + section},
      {"[lycos]\nhost=x", "[lycos]\nhost=x\n\n" + section},
      // The added lines end as the file's last line does.
      {"[lycos]\r\nhost=x\r\n",
       "[lycos]\r\nhost=x\r\n\r\n[service:A]\r\n; a note\r\nquery=http://a.test/?q={terms}\r\n"},
      {"[lycos]\rhost=x",
       "[lycos]\rhost=x\r\r[service:A]\r; a note\rquery=http://a.test/?q={terms}\r"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(AppendIniLines(text, section), expected) << text;
  // Lines of any line end, the last without one too, take the text's.
  EXPECT_EQ(AppendIniLines("[a]\nk=1\n", "[b]\r\nj=2\rn=3"), "[a]\nk=1\n\n[b]\nj=2\nn=3\n");
}

}  // namespace
}  // namespace vok::config
