#include "config/configuration_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "support/changed_configuration.h"
#include "support/recording_log.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace vok::config {
namespace {

using platform::MessageAnswer;
using testing::ReadFile;
using testing::RecordingLog;
using testing::ScopedEnv;
using testing::ScriptedDialogs;
using testing::TempDir;
using testing::WriteFile;

// The changed configuration with bytes beyond ASCII in a text, a negative
// edge and a fractional width, which the file keeps as they are.
ConfigurationRecord ChangedRecord() {
  ConfigurationRecord r = testing::ChangedConfiguration();
  // The hex escape ends at the t, which is no hex digit. A letter from a to f right after \xE9
  // would be read as part of the escape.
  r.search_text = "offline \"reading\" \xE9t\xE9";
  r.left = -120;
  r.width = 9000.5;
  // No number, yet the round trip expects it back unchanged: the field is held as text and is not
  // parsed on loading.
  r.max_down_text = "abc";
  return r;
}

// The twenty lines of a file, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Reverses Lines: each pass cuts at the next CR LF and goes on two bytes later, so "a\r\n\r\n"
// gives "a" and an empty line. Empty input gives no lines. Bytes after the last CR LF fail the
// test and are left out of the result.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
  return lines;
}

// Named and Default each fill one of the two file names and leave the other empty, which is how a
// test picks the rules it checks. GoogleTest builds a new fixture for each test, so no file,
// message or queued answer carries over.
class ConfigurationFileTest : public ::testing::Test {
 protected:
  ConfigurationFiles Named(const std::string& name) { return {dir_.File(name), ""}; }
  // The cfg folder does not exist at first. Saving to the default file has to create it, whereas a
  // named file in a missing folder is an error.
  ConfigurationFiles Default() { return {"", dir_.File("cfg/vok.ini")}; }

  // Loads bytes from a named file into a default record.
  ConfigurationRecord LoadBytes(const std::string& bytes) {
    // Each call overwrites the same hand.ini, but log_ keeps growing. A test that counts messages
    // has to clear it between two loads.
    WriteFile(dir_.File("hand.ini"), bytes);
    // Starting from the defaults makes a refused or absent line visible: its setting still holds
    // the default afterwards.
    ConfigurationRecord record = DefaultConfigurationRecord();
    EXPECT_TRUE(LoadConfiguration(&record, log_, Named("hand.ini")));
    return record;
  }

  // The lines of a saved changed record with line `number` replaced.
  std::string WithLine(int number, const std::string& text) {
    // The number counts from 1 as the file's lines do, so 5 replaces lines[4]; it must lie between
    // 1 and 20. The text must hold no line end, or the lines after it would move down by one.
    std::vector<std::string> lines = SplitCrLf(FormatConfiguration(ChangedRecord()));
    lines[number - 1] = text;
    return Lines(lines);
  }

  TempDir dir_;
  RecordingLog log_;
  ScriptedDialogs dialogs_;
};

// The queue of answers stays empty here: a named file is written without a question, even when it
// is new.
TEST_F(ConfigurationFileTest, SaveThenLoadRestoresEveryValueLineByLine) {
  const ConfigurationFiles files = Named("vok.ini");
  ASSERT_TRUE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
  EXPECT_TRUE(dialogs_.message_calls().empty());

  ConfigurationRecord loaded = DefaultConfigurationRecord();
  std::vector<int> applied;
  // The callback runs once for each line, in file order, after that line's value is stored. At the
  // text box colour the record already holds red, while the frame colour is still light grey. A
  // caller may therefore rely on earlier lines but not on later ones.
  ASSERT_TRUE(LoadConfiguration(&loaded, log_, files,
                                [&](ConfigLine line, const ConfigurationRecord& record) {
                                  // The values of ConfigLine are the line numbers in the file,
                                  // which lets the collected list be compared with 1 to 20.
                                  applied.push_back(static_cast<int>(line));
                                  // The record is handed over as it stands at that line.
                                  if (line == ConfigLine::kTextBoxColor) {
                                    EXPECT_EQ(record.text_box_color, platform::kRed);
                                    EXPECT_EQ(record.frame_color, platform::kLightGrey);
                                  }
                                }));
  EXPECT_EQ(loaded, ChangedRecord());
  const std::vector<int> all = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(applied, all);
  const std::string name = "\"" + files.named_file + "\"";
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"Configuration info saved in file " + name,
                                      "Loaded configuration info from file " + name}));
}

TEST_F(ConfigurationFileTest, DefaultFileAfterStartUpWithoutFileHoldsTheDefaults) {
  ConfigurationRecord record = DefaultConfigurationRecord();
  record.top = 1500;
  record.left = 1800;
  // A missing default file is the normal case at a first start: loading returns false and logs
  // nothing. A missing named file is logged.
  EXPECT_FALSE(LoadConfiguration(&record, log_, Default()));
  EXPECT_TRUE(log_.lines().empty());

  dialogs_.QueueAnswer(MessageAnswer::kYes);
  ASSERT_TRUE(SaveConfiguration(record, log_, Default(), dialogs_));
  // Numbers are written with their blanks and texts without, so the position 1500 becomes " 1500 "
  // while the timeout 30, held as text, stays "30". The output folder depends on the environment
  // and is therefore asked for instead of spelled out.
  const std::vector<std::string> expected = {
      " 1500 ",     " 1800 ",    " 7965 ",
      " 6135 ",     " 0 ",       "",
      "",           "",          platform::DefaultOutputDir(),
      "prefix",     "30",        "30",
      " 0 ",        "",          " 16777215 ",
      " 12632256 ", " 8421376 ", "fetched.htm",
      "1000000",    " 1 "};
  EXPECT_EQ(SplitCrLf(ReadFile(Default().default_file)), expected);
}

TEST_F(ConfigurationFileTest, HandEditedNumbersWithoutBlanksLoadTheSame) {
  std::vector<std::string> lines = SplitCrLf(FormatConfiguration(ChangedRecord()));
  // These ten lines are written as numbers. The other ten are texts and have no padding to take
  // off.
  for (int number : {1, 2, 3, 4, 5, 13, 15, 16, 17, 20}) {
    std::string& line = lines[number - 1];
    // A negative number such as "-120 " has no blank in front, so the first non-blank is searched
    // for instead of dropping one byte. The blank at the end is there for either sign, and
    // pop_back removes it.
    line = line.substr(line.find_first_not_of(' '));
    line.pop_back();
  }
  EXPECT_EQ(lines[0], "1500");
  EXPECT_EQ(LoadBytes(Lines(lines)), ChangedRecord());
  // Tabs and extra blanks around a number are ignored too, and LF alone ends
  // a line as CR LF does.
  lines[0] = "\t 1500  ";
  std::string lf_only;
  for (const auto& line : lines) lf_only += line + "\n";
  EXPECT_EQ(LoadBytes(lf_only), ChangedRecord());
}

TEST_F(ConfigurationFileTest, TimeoutTextsPassTheSixtySecondCap) {
  const std::pair<std::string, std::string> cases[] = {
      {"99", "60"}, {"61", "60"},  {"60", "60"}, {"5", "5"},     {"05", "05"},
      {"", ""},     {"123", "60"}, {"7x", "7x"}, {"60.5", "60"}, {"45s", "45s"},
  };
  for (const auto& [saved, loaded] : cases) {
    EXPECT_EQ(LoadBytes(WithLine(11, saved)).database_timeout_text, loaded) << saved;
    EXPECT_EQ(LoadBytes(WithLine(12, saved)).page_timeout_text, loaded) << saved;
  }
}

// A line whose value is refused leaves that setting as the default record had
// it; every other line still loads.
struct LineCase {
  int line;
  std::string text;
  // What the setting then holds, as a line of the saved file.
  std::string saved_as;
};

TEST_F(ConfigurationFileTest, ValuesThatAreNotNumbersOrTooLarge) {
  const ConfigurationRecord defaults = DefaultConfigurationRecord();
  // Taken from the record because an oversized colour must leave the default in place, whereas a
  // text without a number, such as "black", is stored as 0.
  const std::string default_colour = FormatNumberLine(defaults.text_box_color);
  const LineCase cases[] = {
      // Lines 1 to 5 and 13 must be numbers, else the setting stays.
      {1, "abc", " 0 "},
      {1, "12abc", " 0 "},
      {1, "", " 0 "},
      {1, "1e300", " 0 "},
      {1, "-35.5", "-35.5 "},
      {3, "1e3", " 1000 "},
      {4, "4 4", " 6135 "},
      {5, "Lycos", " 0 "},
      {5, "5", " 0 "},
      {5, "-2", " 0 "},
      {5, "-1", "-1 "},
      {5, "4", " 4 "},
      {13, "x", " 0 "},
      {13, "7", " 0 "},
      {13, "-1", " 0 "},
      {13, "2.5", " 0 "},
      {13, "3.0", " 3 "},
      // Colours and placement take the number at the start of the line.
      {15, "black", " 0 "},
      {15, "255 and more", " 255 "},
      {15, "99999999999", default_colour},
      {16, "", " 0 "},
      {17, " 65280", " 65280 "},
      {20, "none", " 0 "},
      {20, "7", " 7 "},
      {20, "-3", "-3 "},
      {20, "40000", " 1 "},
      {20, "0.5", " 0 "},
      {20, "1.5", " 2 "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SplitCrLf(FormatConfiguration(defaults));
    lines[c.line - 1] = c.text;
    const ConfigurationRecord loaded = LoadBytes(Lines(lines));
    // Formatting the loaded record again lets one comparison cover all twenty lines, so a bad
    // value that disturbed a neighbouring setting would show up too.
    const std::vector<std::string> resaved = SplitCrLf(FormatConfiguration(loaded));
    std::vector<std::string> expected = SplitCrLf(FormatConfiguration(defaults));
    expected[c.line - 1] = c.saved_as;
    EXPECT_EQ(resaved, expected) << "line " << c.line << " \"" << c.text << "\"";
  }
}

// Services of the user's own follow the five in the selector, at 5 and on.
TEST_F(ConfigurationFileTest, ServicePositionsReachAsFarAsTheListedServices) {
  WriteFile(dir_.File("hand.ini"), WithLine(5, " 6 "));
  // Positions start at 0, so position 6 needs seven services. With a count of 6 or 5 the line is
  // refused.
  for (const auto& [count, position] : {std::pair{7, 6}, std::pair{6, 3}, std::pair{5, 3}}) {
    // The changed record already holds position 3, which tells a refused line apart from one that
    // was reset to the default 0.
    ConfigurationRecord record = ChangedRecord();
    EXPECT_TRUE(LoadConfiguration(&record, log_, Named("hand.ini"), {}, count));
    EXPECT_EQ(record.service_position, position) << count;
  }
}

// Loading does not check the placement against the buttons, so whoever turns link_placement into a
// button has to expect a value such as 7.
TEST_F(ConfigurationFileTest, PlacementThatNamesNoButtonIsStored) {
  EXPECT_EQ(LoadBytes(WithLine(20, " 7 ")).link_placement, 7);
}

TEST_F(ConfigurationFileTest, FewerThanTwentyLinesLoadWhatIsThere) {
  const std::vector<std::string> changed = SplitCrLf(FormatConfiguration(ChangedRecord()));
  const std::vector<std::string> defaults =
      SplitCrLf(FormatConfiguration(DefaultConfigurationRecord()));
  // The count 0 is an empty file. It still loads with success, because LoadBytes expects true, and
  // it changes nothing.
  for (std::size_t count : {0u, 3u, 12u, 19u}) {
    log_.Clear();
    // The braces build a vector from the two iterators, that is, from the first count lines.
    const ConfigurationRecord loaded = LoadBytes(Lines({changed.begin(), changed.begin() + count}));
    // The lines that are there apply; the settings without a line keep their
    // values, so the "Max Links" index stays a button's.
    std::vector<std::string> expected = defaults;
    std::copy(changed.begin(), changed.begin() + count, expected.begin());
    EXPECT_EQ(SplitCrLf(FormatConfiguration(loaded)), expected) << count;
    EXPECT_GE(loaded.max_links_index, 0);
    EXPECT_LE(loaded.max_links_index, 6);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].rfind("Loaded configuration info from file ", 0), 0u);
  }
  // A last line without its line end still counts.
  EXPECT_EQ(LoadBytes(" 1500 \r\n 1800").left, 1800);
}

TEST_F(ConfigurationFileTest, LinesAfterTheTwentiethAreIgnored) {
  std::string bytes = FormatConfiguration(ChangedRecord());
  bytes += Lines({" 1 ", " 2 ", "more", "", " 5 "});
  int applied = 0;
  WriteFile(dir_.File("long.ini"), bytes);
  ConfigurationRecord record = DefaultConfigurationRecord();
  ASSERT_TRUE(LoadConfiguration(&record, log_, Named("long.ini"),
                                [&](ConfigLine, const ConfigurationRecord&) { ++applied; }));
  EXPECT_EQ(record, ChangedRecord());
  EXPECT_EQ(applied, 20);
}

// A line past the longest one is left out, and said so; the lines after
// it still apply. A line at the longest is taken.
TEST_F(ConfigurationFileTest, ALineLongerThanTheBoundIsReportedAndLeftOut) {
  // The bound covers the bytes before the line end: 65536 of them are taken even though CR LF
  // follows, and one more is too many.
  const std::string longest(kMaxConfigLineBytes, 'a');
  const ConfigurationRecord taken = LoadBytes(WithLine(6, longest));
  EXPECT_EQ(taken.search_text, longest);
  // The single message is the one about the finished load, so nothing was said about the length.
  ASSERT_EQ(log_.lines().size(), 1u);

  log_.Clear();
  const ConfigurationRecord loaded = LoadBytes(WithLine(6, longest + "a"));
  ConfigurationRecord expected = ChangedRecord();
  // LoadBytes fills a default record, so the line left out shows the default search text while all
  // other settings are the changed ones.
  expected.search_text = DefaultConfigurationRecord().search_text;
  EXPECT_EQ(loaded, expected);
  const std::string name = "\"" + dir_.File("hand.ini") + "\"";
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"Line 6 of configuration file " + name +
                                          " is longer than 65536 bytes and was ignored",
                                      "Loaded configuration info from file " + name}));
}

// A file far larger than twenty lines of the longest costs a bounded read,
// not all the memory there is.
TEST_F(ConfigurationFileTest, AHugeFileIsReadOnlyAsFarAsTheBound) {
  const std::string name = dir_.File("huge.ini");
  WriteFile(name, "");
  std::filesystem::resize_file(name, std::uintmax_t{1} << 32);  // sparse: zeros, no line end
  ConfigurationRecord record = DefaultConfigurationRecord();
  EXPECT_TRUE(LoadConfiguration(&record, log_, {name, ""}));
  EXPECT_EQ(record, DefaultConfigurationRecord());
  EXPECT_EQ(log_.lines(),
            (std::vector<std::string>{"Line 1 of configuration file \"" + name +
                                          "\" is longer than 65536 bytes and was ignored",
                                      "Loaded configuration info from file \"" + name + "\""}));
}

// A pipe under the name once held the start-up for ever, waiting for a
// writer, and a device gave bytes without end or took none: only a plain
// file (through a link too) is read or written, anything else is refused at
// once with the reason.
TEST_F(ConfigurationFileTest, OnlyAPlainFileIsReadOrWritten) {
  const std::string pipe = dir_.File("pipe.ini");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string not_plain = platform::FileErrorText(platform::kNotARegularFile);
  const std::pair<std::string, std::string> refused[] = {
      {pipe, not_plain},
      {"/dev/zero", not_plain},
      {"/dev/full", not_plain},
      {dir_.path(), std::strerror(EISDIR)},
  };
  for (const auto& [name, reason] : refused) {
    if (!testing::FileExists(name)) continue;
    log_.Clear();
    ConfigurationRecord record = DefaultConfigurationRecord();
    EXPECT_FALSE(LoadConfiguration(&record, log_, {name, ""}));
    EXPECT_FALSE(SaveConfiguration(ChangedRecord(), log_, {name, ""}, dialogs_));
    EXPECT_EQ(record, DefaultConfigurationRecord());
    EXPECT_EQ(log_.lines(),
              (std::vector<std::string>{
                  "Could not open configuration file \"" + name + "\"", reason,
                  "Could not save configuration info to file \"" + name + "\"", reason}))
        << name;
  }
  // A link to a plain file is the file.
  const std::string kept = dir_.File("dotfiles/vok.ini"), link = dir_.File("vok.ini");
  std::filesystem::create_directory(dir_.File("dotfiles"));
  std::filesystem::create_symlink(kept, link);
  EXPECT_TRUE(SaveConfiguration(ChangedRecord(), log_, {link, ""}, dialogs_));
  EXPECT_EQ(ReadFile(kept), FormatConfiguration(ChangedRecord()));
  ConfigurationRecord record = DefaultConfigurationRecord();
  EXPECT_TRUE(LoadConfiguration(&record, log_, {link, ""}));
  EXPECT_EQ(record, ChangedRecord());
}

// Whatever put a line break into a text, the saved file has its twenty
// lines and loads back into the same places.
TEST_F(ConfigurationFileTest, ALineBreakInATextIsSavedAsABlank) {
  ConfigurationRecord record = ChangedRecord();
  record.search_text = "two\r\nlines\nand\r\r\n\nmore\r";
  record.page_dir_text = "\n";
  const std::string text = FormatConfiguration(record);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 20);
  WriteFile(dir_.File("hand.ini"), text);
  ConfigurationRecord loaded = DefaultConfigurationRecord();
  ASSERT_TRUE(LoadConfiguration(&loaded, log_, Named("hand.ini")));
  record.search_text = "two lines and more ";
  record.page_dir_text = " ";
  EXPECT_EQ(loaded, record);
}

TEST_F(ConfigurationFileTest, NamedFileThatIsMissingIsReportedThenCreatedBySaving) {
  const ConfigurationFiles files = Named("new.ini");
  ConfigurationRecord record = DefaultConfigurationRecord();
  EXPECT_FALSE(LoadConfiguration(&record, log_, files));
  EXPECT_EQ(record, DefaultConfigurationRecord());
  ASSERT_TRUE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
  EXPECT_TRUE(dialogs_.message_calls().empty());
  const std::string name = "\"" + files.named_file + "\"";
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"Could not open configuration file " + name,
                                                    std::strerror(ENOENT),
                                                    "Configuration info saved in file " + name}));
  EXPECT_EQ(ReadFile(files.named_file), FormatConfiguration(ChangedRecord()));
}

TEST_F(ConfigurationFileTest, FileThatCannotBeWrittenIsReported) {
  const ConfigurationFiles files = Named("no such folder/vok.ini");
  EXPECT_FALSE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"Could not save configuration info to file \"" +
                                                        files.named_file + "\"",
                                                    std::strerror(ENOENT)}));
}

// The question depends on the file being absent: No leaves it absent, so the next save asks again,
// and after Yes the file exists and later saves are silent.
TEST_F(ConfigurationFileTest, DefaultFileIsCreatedOnlyAfterYes) {
  const ConfigurationFiles files = Default();
  const std::string question = "Save configuration info into file \"" + files.default_file + "\"?";

  dialogs_.QueueAnswer(MessageAnswer::kNo);
  EXPECT_FALSE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
  EXPECT_FALSE(testing::FileExists(files.default_file));
  EXPECT_EQ(log_.lines(), std::vector<std::string>{"Configuration info not saved"});
  ASSERT_EQ(dialogs_.message_calls().size(), 1u);
  const auto& asked = dialogs_.message_calls()[0];
  EXPECT_EQ(asked.text, question);
  EXPECT_EQ(asked.title, "Vok");
  EXPECT_EQ(asked.buttons, platform::MessageButtons::kYesNo);
  EXPECT_EQ(asked.icon, platform::MessageIcon::kQuestion);

  log_.Clear();
  dialogs_.QueueAnswer(MessageAnswer::kYes);
  ASSERT_TRUE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
  EXPECT_EQ(dialogs_.message_calls().size(), 2u);
  EXPECT_EQ(ReadFile(files.default_file), FormatConfiguration(ChangedRecord()));

  // A second save overwrites the file without a question.
  ASSERT_TRUE(SaveConfiguration(DefaultConfigurationRecord(), log_, files, dialogs_));
  EXPECT_EQ(dialogs_.message_calls().size(), 2u);
  EXPECT_EQ(ReadFile(files.default_file), FormatConfiguration(DefaultConfigurationRecord()));
  const std::string saved = "Configuration info saved in file \"" + files.default_file + "\"";
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{saved, saved}));

  // Loading without a named file now finds the default one.
  ConfigurationRecord record = ChangedRecord();
  EXPECT_TRUE(LoadConfiguration(&record, log_, files));
  EXPECT_EQ(record, DefaultConfigurationRecord());
}

TEST_F(ConfigurationFileTest, FilesComeFromTheEnvironment) {
  // Keeps the default file inside the temporary folder; the save below would otherwise write to
  // the configuration of the user running the tests.
  const ScopedEnv xdg("XDG_CONFIG_HOME", dir_.File("xdg"));
  {
    const ScopedEnv named("VOKCONFIG", std::nullopt);
    const ConfigurationFiles files = CurrentConfigurationFiles();
    EXPECT_EQ(files.named_file, "");
    EXPECT_EQ(files.default_file, dir_.File("xdg") + "/vok/vok.ini");

    // Yes creates the default file and its folder.
    dialogs_.QueueAnswer(MessageAnswer::kYes);
    ASSERT_TRUE(SaveConfiguration(ChangedRecord(), log_, files, dialogs_));
    EXPECT_EQ(ReadFile(dir_.File("xdg/vok/vok.ini")), FormatConfiguration(ChangedRecord()));
  }
  {
    // An empty VOKCONFIG means the same as an unset one: no named file.
    const ScopedEnv named("VOKCONFIG", "");
    EXPECT_EQ(CurrentConfigurationFiles().named_file, "");
  }
  {
    const ScopedEnv named("VOKCONFIG", "relative name.ini");
    // A relative name is handed on as given, not turned into an absolute path.
    EXPECT_EQ(CurrentConfigurationFiles().named_file, "relative name.ini");
  }
}

// The leading blank stands where a minus sign would be, so 100 gives " 100 " and -1 gives "-1 ".
// Negative zero is written as plain zero, and 16777215 must appear in full, not in exponent form.
TEST(FormatNumberLine, BlankBeforeNonNegativeAndAfterEveryValue) {
  const std::pair<double, std::string> cases[] = {
      {0, " 0 "},          {100, " 100 "},         {-1, "-1 "},   {0.5, " 0.5 "},
      {-35.25, "-35.25 "}, {8421376, " 8421376 "}, {-0.0, " 0 "}, {16777215, " 16777215 "},
  };
  for (const auto& [value, line] : cases) EXPECT_EQ(FormatNumberLine(value), line) << value;
}

}  // namespace
}  // namespace vok::config
