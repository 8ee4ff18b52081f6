/*
 * Checks how vok-cli turns its argument list into the field values of a run. ParseCommandLine
 * yields an outcome, a text for help, version or errors, and an options record; ApplyOptions then
 * lays those options over a FieldValues, and a configuration file is loaded into the same kind of
 * record. Most tests go through a helper that starts from the defaults, so a field that no option
 * names keeps its initial value. Tests of refusals look at the outcome and message instead and
 * never apply the options. The order matters: options must be applied last, because what they name
 * replaces what is already there.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/configuration_values.h"
#include "platform/path_rules.h"
#include "support/recording_log.h"
#include "support/temp_dir.h"

namespace vok::cli {
namespace {

using Args = std::vector<std::string>;

// Runs the tail through the whole path, parse and then apply, so the tests see the resulting
// fields and not the raw options. The program name goes in front because the parser expects it as
// the first element, as in argv.
FieldValues Parsed(const Args& tail) {
  Args args{"vok-cli"};
  args.insert(args.end(), tail.begin(), tail.end());
  const ParseResult result = ParseCommandLine(args);
  // EXPECT is needed here: the ASSERT macros return without a value, which a function returning
  // FieldValues cannot do. After a failed parse the helper therefore still applies the options,
  // and the streamed text shows why parsing failed.
  EXPECT_EQ(result.outcome, ParseResult::Outcome::kRun) << result.text;
  FieldValues values = DefaultFieldValues();
  ApplyOptions(result.options, &values);
  return values;
}

TEST(ParseCommandLine, DefaultsAreTheWindowsInitialValues) {
  const FieldValues v = Parsed({"cats"});
  EXPECT_EQ(v.fields.search_text, "cats");
  EXPECT_EQ(v.fields.database_name, "Alta Vista");
  EXPECT_EQ(v.fields.max_links, 10);
  EXPECT_EQ(v.fields.skip_from_text, "");
  EXPECT_EQ(v.fields.skip_to_text, "");
  // The default directory comes from the platform layer, so the test asks the same function
  // instead of fixing a path.
  EXPECT_EQ(v.fields.page_dir_text, platform::DefaultOutputDir());
  EXPECT_EQ(v.fields.page_prefix, "prefix");
  EXPECT_EQ(v.fields.index_name_text, "fetched.htm");
  EXPECT_EQ(v.fields.database_timeout_text, "30");
  EXPECT_EQ(v.fields.page_timeout_text, "30");
  EXPECT_EQ(v.byte_limit_text, "1000000");
  // Placement is held as a number: 1 for the bottom and 0 for the top, as the tests of the
  // placement option show.
  EXPECT_EQ(v.link_placement, 1);
}

TEST(ParseCommandLine, TermsAreJoinedWithSingleBlanksByteForByte) {
  // Terms are joined, never trimmed or split: two empty terms give the one blank between them, and
  // blanks inside a term stay. The bytes E9, FF and FE are not valid UTF-8 here, so a detour
  // through Unicode text would change them. After "--" even "-n" is a term, while "-n 5" between
  // two terms is taken out and leaves "a b".
  const std::pair<Args, std::string> cases[] = {
      {{"a", "b", "c"}, "a b c"},
      {{"  two  blanks "}, "  two  blanks "},
      {{""}, ""},
      {{"", ""}, " "},
      {{"caf\xe9", "\xff\xfe"}, "caf\xe9 \xff\xfe"},
      {{"--", "-n", "--x"}, "-n --x"},
      {{"a", "-n", "5", "b"}, "a b"},
      {{"\"quoted\" +plus"}, "\"quoted\" +plus"},
  };
  for (const auto& [args, term] : cases) EXPECT_EQ(Parsed(args).fields.search_text, term) << term;
}

TEST(ParseCommandLine, NoTermLeavesTheSearchTextEmpty) {
  // No term is not a usage error: the parse still ends in kRun and gives the same empty text as a
  // single empty term.
  EXPECT_EQ(Parsed({}).fields.search_text, "");
}

TEST(ParseCommandLine, EveryFieldOption) {
  // Each value differs from the default, so an option that was parsed but not applied would show.
  // The empty prefix and "-12" also prove that an option takes the next argument as its value even
  // when that is empty or starts with a dash.
  const FieldValues v = Parsed({"-d",
                                "deja news",
                                "-n",
                                "1234",
                                "--skip-from",
                                "3",
                                "--skip-to",
                                "05",
                                "-o",
                                "out dir",
                                "--prefix",
                                "",
                                "--index",
                                "i\xe9.htm",
                                "--database-timeout",
                                "75",
                                "--page-timeout",
                                "9",
                                "--bytes-per-page",
                                "-12",
                                "--placement",
                                "top",
                                "t"});
  EXPECT_EQ(v.fields.database_name, "Deja News");
  // The link count is stored as a number, unlike the skip bounds and timeouts, which stay as text;
  // that is why "05" below keeps its zero.
  EXPECT_EQ(v.fields.max_links, 1234);
  EXPECT_EQ(v.fields.skip_from_text, "3");
  EXPECT_EQ(v.fields.skip_to_text, "05");
  EXPECT_EQ(v.fields.page_dir_text, "out dir");
  EXPECT_EQ(v.fields.page_prefix, "");
  EXPECT_EQ(v.fields.index_name_text, "i\xe9.htm");
  // 75 is over the cap of 60 and is lowered to it, not refused.
  EXPECT_EQ(v.fields.database_timeout_text, "60");
  EXPECT_EQ(v.fields.page_timeout_text, "9");
  EXPECT_EQ(v.byte_limit_text, "-12");
  EXPECT_EQ(v.link_placement, 0);
}

TEST(ParseCommandLine, OptionSpellings) {
  // Database names match whatever their case and come out in the table's own spelling. The rows
  // also cover a value attached to the short option, one joined by "=", and one given as the next
  // argument.
  const std::pair<Args, std::string> databases[] = {
      {{"-d", "LYCOS"}, "Lycos"},         {{"--database=webcrawler"}, "Webcrawler"},
      {{"-dInfoSeek"}, "Infoseek"},       {{"--database", "alta vista"}, "Alta Vista"},
      {{"-d", "Deja News"}, "Deja News"},
  };
  for (const auto& [args, name] : databases) {
    // The table's entry is const, so the term is added to a copy.
    Args with_term = args;
    with_term.push_back("t");
    EXPECT_EQ(Parsed(with_term).fields.database_name, name);
  }
  EXPECT_EQ(Parsed({"-n7", "t"}).fields.max_links, 7);
  // This is the largest 32-bit signed integer; one more is among the usage errors tested below.
  EXPECT_EQ(Parsed({"--max-links=2147483647", "t"}).fields.max_links, 2147483647);
  // Nothing after "=" counts as an empty value, not as a missing one.
  EXPECT_EQ(Parsed({"--prefix=", "t"}).fields.page_prefix, "");
  EXPECT_EQ(Parsed({"--placement", "Bottom", "t"}).link_placement, 1);
  // When an option that holds one value is repeated, the last one wins: 3 is replaced by 4.
  EXPECT_EQ(Parsed({"-n", "3", "-n", "4", "t"}).fields.max_links, 4);
}

TEST(ParseCommandLine, TimeoutsKeepTheFieldsCap) {
  const std::pair<std::string, std::string> cases[] = {
      {"60", "60"}, {"61", "60"}, {"99", "60"}, {"05", "05"}, {"9", "9"}, {"0", "0"},
  };
  // The cap changes only values above 60: 61 and 99 become "60", while "05" and "0" keep their
  // exact text. Three digits are another matter: 100 and 120 are refused as usage errors. Both
  // timeouts get the same input to show that they share the rule.
  for (const auto& [given, field] : cases) {
    const FieldValues v = Parsed({"--page-timeout", given, "--database-timeout", given, "t"});
    EXPECT_EQ(v.fields.page_timeout_text, field) << given;
    EXPECT_EQ(v.fields.database_timeout_text, field) << given;
  }
}

TEST(ParseCommandLine, TakesTheFrontEndsNetworkOptions) {
  Args args{"vok-cli",   "--port",      "8080",      "--resolve",           "a.example=127.0.0.2",
            "--resolve", "b=127.0.0.3", "--resolve", "a.example=127.0.0.4", "t"};
  const ParseResult result = ParseCommandLine(args);
  // ASSERT stops the test here, since the network options of a failed parse would tell nothing.
  ASSERT_EQ(result.outcome, ParseResult::Outcome::kRun) << result.text;
  const program::NetworkOptions& network = result.options.network;
  EXPECT_EQ(network.port, 8080);
  // Unlike single-valued options, each --resolve adds a pair. Order and duplicates are kept, so
  // a.example appears twice, with both addresses.
  EXPECT_EQ(network.resolve,
            (std::vector<std::pair<std::string, std::string>>{
                {"a.example", "127.0.0.2"}, {"b", "127.0.0.3"}, {"a.example", "127.0.0.4"}}));
  EXPECT_FALSE(network.services_path);

  const ParseResult plain = ParseCommandLine({"vok-cli", "t"});
  // A port that was not given tests as false, so later code can tell it apart from a chosen one.
  EXPECT_FALSE(plain.options.network.port);
  EXPECT_FALSE(plain.options.quiet);
  EXPECT_TRUE(ParseCommandLine({"vok-cli", "-q", "t"}).options.quiet);
  EXPECT_EQ(ParseCommandLine({"vok-cli", "--services", "s.ini", "t"}).options.network.services_path,
            "s.ini");
}

// Every numeric option takes digits only, within the length of the window's
// box: a text the leading-number rule would have read as 0, as a million
// bytes or as no limit at all is refused with what the option takes.
TEST(ParseCommandLine, NumericOptionsTakeNumbersOnly) {
  // Limits count characters, not size: "123456" is refused as a sixth digit, and "99999999999"
  // because it has eleven characters. Blanks, a plus sign, fractions and exponents are refused as
  // well, although a configuration file may hold " 5.5".
  const std::pair<Args, std::string> cases[] = {
      {{"--skip-from", "x"}, "--skip-from takes a link number of at most 5 digits, not \"x\""},
      {{"--skip-to", "5x"}, "--skip-to takes a link number of at most 5 digits, not \"5x\""},
      {{"--skip-from", "-1"}, "--skip-from takes a link number of at most 5 digits, not \"-1\""},
      {{"--skip-to", " "}, "--skip-to takes a link number of at most 5 digits, not \" \""},
      {{"--skip-to", "123456"},
       "--skip-to takes a link number of at most 5 digits, not \"123456\""},
      {{"--page-timeout", "ab"},
       "--page-timeout takes a number of seconds from 0 to 60, not \"ab\""},
      {{"--page-timeout", "-3"},
       "--page-timeout takes a number of seconds from 0 to 60, not \"-3\""},
      {{"--page-timeout", ".5"},
       "--page-timeout takes a number of seconds from 0 to 60, not \".5\""},
      {{"--database-timeout", " 7"},
       "--database-timeout takes a number of seconds from 0 to 60, not \" 7\""},
      {{"--database-timeout", "100"},
       "--database-timeout takes a number of seconds from 0 to 60, not \"100\""},
      {{"--database-timeout", ""},
       "--database-timeout takes a number of seconds from 0 to 60, not \"\""},
      {{"--bytes-per-page", "abc"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"abc\""},
      {{"--bytes-per-page", "12abc"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"12abc\""},
      {{"--bytes-per-page", "1e6"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"1e6\""},
      {{"--bytes-per-page", "-"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"-\""},
      {{"--bytes-per-page", "+5"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"+5\""},
      {{"--bytes-per-page", "99999999999"},
       "--bytes-per-page takes a whole number of at most 10 characters, not \"99999999999\""},
      {{"--prefix", std::string(129, 'p')}, "--prefix takes at most 128 characters, not 129"},
      {{"--dir", std::string(200, 'd')}, "--dir takes at most 128 characters, not 200"},
      {{"-n", "ten"}, "--max-links takes a whole number from 1 up, not \"ten\""},
  };
  for (const auto& [tail, message] : cases) {
    Args args{"vok-cli"};
    args.insert(args.end(), tail.begin(), tail.end());
    args.push_back("t");
    const ParseResult result = ParseCommandLine(args);
    EXPECT_EQ(result.outcome, ParseResult::Outcome::kUsageError) << message;
    // The whole text is compared, so the wording is fixed. An option given in its short form is
    // reported under its long name: "-n" appears as --max-links.
    EXPECT_EQ(result.text, "vok-cli: " + message);
  }
  // What the boxes take at their longest.
  const FieldValues longest =
      Parsed({"--skip-from", "99999", "--skip-to", "99999", "--bytes-per-page", "-999999999",
              "--prefix", std::string(128, 'p'), "--dir", std::string(128, 'd'), "t"});
  EXPECT_EQ(longest.fields.skip_from_text, "99999");
  // The sign counts towards the ten characters, leaving nine digits for a negative limit.
  EXPECT_EQ(longest.byte_limit_text, "-999999999");
  // Ten digits can exceed a 32-bit integer; the limit passes here because it is kept as text.
  EXPECT_EQ(Parsed({"--bytes-per-page", "9999999999", "t"}).byte_limit_text, "9999999999");
}

// An empty bound is the window's empty box: no range to skip. Given on the
// command line it clears what a configuration file set.
TEST(ParseCommandLine, AnEmptySkipBoundMeansNoRange) {
  const ParseResult result = ParseCommandLine({"vok-cli", "--skip-from", "", "--skip-to", "", "t"});
  ASSERT_EQ(result.outcome, ParseResult::Outcome::kRun) << result.text;
  FieldValues values = DefaultFieldValues();
  // The bounds are filled first because the defaults are already empty: starting from those, an
  // empty option that was ignored would look the same as one that was applied.
  values.fields.skip_from_text = "2";
  values.fields.skip_to_text = "4";
  ApplyOptions(result.options, &values);
  EXPECT_EQ(values.fields.skip_from_text, "");
  EXPECT_EQ(values.fields.skip_to_text, "");
}

// A configuration file gets what the window makes of it: a timeout of 100
// runs as 60 seconds, not as a wait of 100, and a text longer than its box is
// kept whole, as the window shows it.
TEST(LoadConfigurationFile, TakesTheTextsAsTheWindowDoes) {
  testing::TempDir dir;
  const std::string file = dir.File("vok.ini");
  const std::string long_dir(140, 'd');
  testing::WriteFile(file, " 0 \r\n 0 \r\n 7965 \r\n 6135 \r\n 0 \r\nterm\r\n1234567\r\n12\r\n" +
                               long_dir +
                               "\r\npre\r\n100\r\n 5.5\r\n 0 \r\n\r\n 1 \r\n 2 \r\n 3 \r\n"
                               "i.htm\r\n123456789012\r\n 1 \r\n");
  testing::RecordingLog log;
  FieldValues values = DefaultFieldValues();
  LoadConfigurationFile(file, &values, log);
  // The log must hold exactly this line, so overlong texts are accepted without a complaint.
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Loaded configuration info from file \"" + file + "\""});
  EXPECT_EQ(values.fields.search_text, "term");
  // Seven digits survive here, while --skip-from refuses more than five: the length limits belong
  // to the command line only.
  EXPECT_EQ(values.fields.skip_from_text, "1234567");
  EXPECT_EQ(values.fields.skip_to_text, "12");
  EXPECT_EQ(values.fields.page_dir_text, long_dir);
  EXPECT_EQ(values.fields.database_timeout_text, "60");
  EXPECT_EQ(values.fields.page_timeout_text, " 5.5");
  EXPECT_EQ(values.byte_limit_text, "123456789012");
}

TEST(ParseCommandLine, UsageErrorsAreOneLine) {
  // Besides bad values, the rows cover unknown options and an option at the very end with no value
  // after it. 2147483648 is one more than a 32-bit signed integer holds, and the --resolve rows
  // lack the equals sign, the host or the address.
  const Args cases[] = {
      {"-x", "t"},
      {"--no-such-option", "t"},
      {"t", "-n"},
      {"-n", "0", "t"},
      {"-n", "-3", "t"},
      {"-n", "ten", "t"},
      {"-n", "5.5", "t"},
      {"-n", "+5", "t"},
      {"-n", "2147483648", "t"},
      {"-n", "", "t"},
      {"-d", "Altavista", "t"},
      {"-d", "", "t"},
      {"--skip-from", "123456", "t"},
      {"--skip-to", "1234567", "t"},
      {"--page-timeout", "120", "t"},
      {"--database-timeout", "100", "t"},
      {"--placement", "middle", "t"},
      {"--port", "0", "t"},
      {"--port", "65536", "t"},
      {"--port", "http", "t"},
      {"--resolve", "nohost", "t"},
      {"--resolve", "=127.0.0.1", "t"},
      {"--resolve", "host=", "t"},
      {"--connections", "17", "t"},
      {"--connections", "many", "t"},
  };
  for (const Args& tail : cases) {
    Args args{"vok-cli"};
    args.insert(args.end(), tail.begin(), tail.end());
    const ParseResult result = ParseCommandLine(args);
    EXPECT_EQ(result.outcome, ParseResult::Outcome::kUsageError) << tail.front();
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(result.text.rfind("vok-cli: ", 0), 0u) << result.text;
    // Not even a closing line break is allowed; whoever prints the text has to add it.
    EXPECT_EQ(result.text.find('\n'), std::string::npos) << result.text;
  }
}

TEST(ParseCommandLine, NamesTheServicesOfTheTableTheRunBuilds) {
  std::vector<program::NetworkOptions> asked;
  // Stands in for the lookup of service names. It records the network options of every call, so
  // the test can check both what the parser passed and whether it asked at all.
  const DatabaseNamesFor names_for = [&](const CliOptions& options, std::vector<std::string>* names,
                                         std::string* error) {
    const program::NetworkOptions& network = options.network;
    asked.push_back(network);
    if (network.services_path == "bad.ini") {
      *error = "The services settings file \"bad.ini\" is not a well-formed INI file";
      // Returning false with the error filled in makes the parser give up with a usage error that
      // carries this text.
      return false;
    }
    names->push_back("Mine");
    return true;
  };
  // The lookup must see own.ini, so the services path has to be parsed before the database name is
  // checked. "MINE" then comes out as "Mine", which shows that added names ignore case like the
  // built-in ones.
  const ParseResult mine =
      ParseCommandLine({"vok-cli", "--services", "own.ini", "-d", "MINE", "t"}, names_for);
  ASSERT_EQ(mine.outcome, ParseResult::Outcome::kRun) << mine.text;
  EXPECT_EQ(mine.options.database, "Mine");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].services_path, "own.ini");
  EXPECT_EQ(ParseCommandLine({"vok-cli", "-d", "lycos", "t"}, names_for).options.database, "Lycos");

  const ParseResult unknown = ParseCommandLine({"vok-cli", "-d", "Yours", "t"}, names_for);
  EXPECT_EQ(unknown.outcome, ParseResult::Outcome::kUsageError);
  // The message lists the names that would be accepted, with the added one after the built-in
  // ones.
  EXPECT_NE(unknown.text.find("\"Webcrawler\", \"Mine\""), std::string::npos) << unknown.text;
  const ParseResult bad =
      ParseCommandLine({"vok-cli", "--services", "bad.ini", "-d", "Mine", "t"}, names_for);
  EXPECT_EQ(bad.outcome, ParseResult::Outcome::kUsageError);
  EXPECT_EQ(bad.text,
            "vok-cli: The services settings file \"bad.ini\" is not a well-formed INI file");
  // No service named: the file is the run's business, not the parser's.
  asked.clear();
  EXPECT_EQ(ParseCommandLine({"vok-cli", "t"}, names_for).outcome, ParseResult::Outcome::kRun);
  // The list was emptied just before, so an entry here could only come from this parse. Without -d
  // the lookup is not called, and a broken services file is not reported at this stage.
  EXPECT_TRUE(asked.empty());
}

TEST(ParseCommandLine, HelpAndVersion) {
  for (const char* option : {"-h", "--help"}) {
    // Help needs no search term and has its own outcome, so a caller can tell it from a run and
    // from an error.
    const ParseResult help = ParseCommandLine({"vok-cli", option});
    EXPECT_EQ(help.outcome, ParseResult::Outcome::kHelp);
    EXPECT_EQ(help.text.rfind("Usage: vok-cli [options] TERM...\n", 0), 0u) << help.text;
    for (const char* name :
         {"--database", "--max-links", "--skip-from", "--resolve", "--quiet", "--config",
          "--services", "--port", "--deadline", "--connections", "TERM"})
      EXPECT_NE(help.text.find(name), std::string::npos) << name;
    // The exit codes, the signals and examples.
    for (const char* told :
         {"  3  the run was stopped", "  4  the run ended with \"Too many errors\"", "Ctrl+C",
          "SIGUSR1", "Examples:\n  vok-cli "})
      EXPECT_NE(help.text.find(told), std::string::npos) << told;
  }
  const ParseResult version = ParseCommandLine({"vok-cli", "--version"});
  EXPECT_EQ(version.outcome, ParseResult::Outcome::kVersion);
  EXPECT_NE(version.text.find("2.3"), std::string::npos);
}

}  // namespace
}  // namespace vok::cli
