#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/configuration_values.h"
#include "platform/path_rules.h"

namespace vok::cli {
namespace {

using Args = std::vector<std::string>;

FieldValues Parsed(const Args& tail) {
  Args args{"vok-cli"};
  args.insert(args.end(), tail.begin(), tail.end());
  const ParseResult result = ParseCommandLine(args);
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
  EXPECT_EQ(v.fields.page_dir_text, platform::DefaultOutputDir());
  EXPECT_EQ(v.fields.page_prefix, "prefix");
  EXPECT_EQ(v.fields.index_name_text, "fetched.htm");
  EXPECT_EQ(v.fields.database_timeout_text, "30");
  EXPECT_EQ(v.fields.page_timeout_text, "30");
  EXPECT_EQ(v.byte_limit_text, "1000000");
  EXPECT_EQ(v.link_placement, 1);
}

TEST(ParseCommandLine, TermsAreJoinedWithSingleBlanksByteForByte) {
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
  EXPECT_EQ(Parsed({}).fields.search_text, "");
}

TEST(ParseCommandLine, EveryFieldOption) {
  const FieldValues v = Parsed({"-d",
                                "deja news",
                                "-n",
                                "1234",
                                "--skip-from",
                                "3",
                                "--skip-to",
                                "5x",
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
                                "12abc",
                                "--placement",
                                "top",
                                "t"});
  EXPECT_EQ(v.fields.database_name, "Deja News");
  EXPECT_EQ(v.fields.max_links, 1234);
  EXPECT_EQ(v.fields.skip_from_text, "3");
  EXPECT_EQ(v.fields.skip_to_text, "5x");
  EXPECT_EQ(v.fields.page_dir_text, "out dir");
  EXPECT_EQ(v.fields.page_prefix, "");
  EXPECT_EQ(v.fields.index_name_text, "i\xe9.htm");
  EXPECT_EQ(v.fields.database_timeout_text, "60");
  EXPECT_EQ(v.fields.page_timeout_text, "9");
  EXPECT_EQ(v.byte_limit_text, "12abc");
  EXPECT_EQ(v.link_placement, 0);
}

TEST(ParseCommandLine, OptionSpellings) {
  const std::pair<Args, std::string> databases[] = {
      {{"-d", "LYCOS"}, "Lycos"},         {{"--database=webcrawler"}, "Webcrawler"},
      {{"-dInfoSeek"}, "Infoseek"},       {{"--database", "alta vista"}, "Alta Vista"},
      {{"-d", "Deja News"}, "Deja News"},
  };
  for (const auto& [args, name] : databases) {
    Args with_term = args;
    with_term.push_back("t");
    EXPECT_EQ(Parsed(with_term).fields.database_name, name);
  }
  EXPECT_EQ(Parsed({"-n7", "t"}).fields.max_links, 7);
  EXPECT_EQ(Parsed({"--max-links=2147483647", "t"}).fields.max_links, 2147483647);
  EXPECT_EQ(Parsed({"--prefix=", "t"}).fields.page_prefix, "");
  EXPECT_EQ(Parsed({"--placement", "Bottom", "t"}).link_placement, 1);
  EXPECT_EQ(Parsed({"-n", "3", "-n", "4", "t"}).fields.max_links, 4);
}

TEST(ParseCommandLine, TimeoutsKeepTheFieldsCap) {
  const std::pair<std::string, std::string> cases[] = {
      {"60", "60"}, {"61", "60"}, {"99", "60"}, {"05", "05"},
      {"9", "9"},   {"", ""},     {"x7", "x7"}, {" 7", " 7"},
  };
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
  ASSERT_EQ(result.outcome, ParseResult::Outcome::kRun) << result.text;
  const frontend::NetworkOptions& network = result.options.network;
  EXPECT_EQ(network.port, 8080);
  EXPECT_EQ(network.resolve,
            (std::vector<std::pair<std::string, std::string>>{
                {"a.example", "127.0.0.2"}, {"b", "127.0.0.3"}, {"a.example", "127.0.0.4"}}));
  EXPECT_FALSE(network.services_path);

  const ParseResult plain = ParseCommandLine({"vok-cli", "t"});
  EXPECT_FALSE(plain.options.network.port);
  EXPECT_FALSE(plain.options.quiet);
  EXPECT_TRUE(ParseCommandLine({"vok-cli", "-q", "t"}).options.quiet);
  EXPECT_EQ(ParseCommandLine({"vok-cli", "--services", "s.ini", "t"}).options.network.services_path,
            "s.ini");
}

TEST(ParseCommandLine, UsageErrorsAreOneLine) {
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
  };
  for (const Args& tail : cases) {
    Args args{"vok-cli"};
    args.insert(args.end(), tail.begin(), tail.end());
    const ParseResult result = ParseCommandLine(args);
    EXPECT_EQ(result.outcome, ParseResult::Outcome::kUsageError) << tail.front();
    EXPECT_EQ(result.text.rfind("vok-cli: ", 0), 0u) << result.text;
    EXPECT_EQ(result.text.find('\n'), std::string::npos) << result.text;
  }
}

TEST(ParseCommandLine, HelpAndVersion) {
  for (const char* option : {"-h", "--help"}) {
    const ParseResult help = ParseCommandLine({"vok-cli", option});
    EXPECT_EQ(help.outcome, ParseResult::Outcome::kHelp);
    EXPECT_EQ(help.text.rfind("Usage: vok-cli [options] TERM...\n", 0), 0u) << help.text;
    for (const char* name : {"--database", "--max-links", "--skip-from", "--resolve", "--quiet",
                             "--config", "--services", "--port", "TERM"})
      EXPECT_NE(help.text.find(name), std::string::npos) << name;
  }
  const ParseResult version = ParseCommandLine({"vok-cli", "--version"});
  EXPECT_EQ(version.outcome, ParseResult::Outcome::kVersion);
  EXPECT_NE(version.text.find("2.3"), std::string::npos);
}

}  // namespace
}  // namespace vok::cli
