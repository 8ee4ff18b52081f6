/*
 * Checks the way from a command line to the settings of a run. NetworkCommandLine adds its options
 * to a Qt parser and reads the parsed values into NetworkOptions, and LoadNetworkSettings then
 * lays these over a services file and the built-in values. The parsing tests go through Parsed,
 * while the loading tests fill NetworkOptions by hand. Where the default services file matters,
 * ScopedEnv sets or clears the variables that lead to it.
 */
#include "program/network_options.h"

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/byte_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vok::program {
namespace {

using Args = std::vector<std::string>;

// Parses args (without the program's name) as a front end would, with
// one option of its own beside the network options.
struct Parsed {
  explicit Parsed(const Args& args) {
    network.AddTo(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("own")));
    QStringList wide{QStringLiteral("program")};
    // Latin-1 gives each byte a character of its own, so any byte of an argument gets through Qt's
    // wide strings and comes back the same in Read.
    for (const std::string& arg : args) wide << platform::FromBytesAsLatin1(arg);
    parsed = parser.parse(wide);
    // Read runs only after a successful parse, so a test can tell a line that Qt refused (parsed
    // is false) from a value that Read refused (parsed is true, read is false, error is set).
    read = parsed && network.Read(parser, platform::ToBytesAsLatin1, &options, &error);
  }
  QCommandLineParser parser;
  NetworkCommandLine network;
  bool parsed = false;
  bool read = false;
  NetworkOptions options;
  std::string error;
};

TEST(NetworkCommandLine, ReadsTheOptionsByteForByte) {
  // The byte E9 before a dot is not valid UTF-8, so the services path would not survive a
  // conversion that took the arguments for UTF-8.
  const Parsed p({"--own", "--services", "s\xE9.ini", "--port", "8080", "--deadline", "120",
                  "--resolve", "a.example=127.0.0.2", "--resolve", "b=127.0.0.3", "--resolve",
                  "a.example=127.0.0.4", "--connections", "16"});
  ASSERT_TRUE(p.read) << p.error;
  EXPECT_EQ(p.options.services_path, "s\xE9.ini");
  EXPECT_EQ(p.options.port, 8080);
  EXPECT_EQ(p.options.deadline_seconds, 120);
  EXPECT_EQ(p.options.connections, 16);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Read keeps the overrides in the order given, the repeated host included. Which address wins is
  // settled later, in LoadNetworkSettings.
  EXPECT_EQ(p.options.resolve,
            (Pairs{{"a.example", "127.0.0.2"}, {"b", "127.0.0.3"}, {"a.example", "127.0.0.4"}}));

  const Parsed none({"--own"});
  ASSERT_TRUE(none.read);
  // An option that was not given stays unset instead of taking a default, which lets the loading
  // step tell it from a value that has to go over the file's.
  EXPECT_FALSE(none.options.services_path);
  EXPECT_FALSE(none.options.port);
  EXPECT_FALSE(none.options.deadline_seconds);
  EXPECT_FALSE(none.options.connections);
  EXPECT_TRUE(none.options.resolve.empty());
}

TEST(NetworkCommandLine, RefusesMalformedPortsAndOverridesInOneLine) {
  // Numbers are tried just outside their range: 0 and 65536 for a port from 1 to 65535, 86401 for
  // a deadline of up to 86400 seconds, 0 and 17 for 1 to 16 connections. Trailing letters, as in
  // 2m or 4x, spoil the whole value, and the save mode is compared with its case.
  const std::pair<Args, std::string> cases[] = {
      {{"--port", "0"}, "--port needs a port number from 1 to 65535, not \"0\""},
      {{"--port", "65536"}, "--port needs a port number from 1 to 65535, not \"65536\""},
      {{"--port", "http"}, "--port needs a port number from 1 to 65535, not \"http\""},
      {{"--resolve", "nohost"}, "--resolve needs HOST=ADDRESS, not \"nohost\""},
      {{"--deadline", "-1"}, "--deadline needs a number of seconds from 0 to 86400, not \"-1\""},
      {{"--deadline", "86401"},
       "--deadline needs a number of seconds from 0 to 86400, not \"86401\""},
      {{"--deadline", "2m"}, "--deadline needs a number of seconds from 0 to 86400, not \"2m\""},
      {{"--resolve", "=127.0.0.1"}, "--resolve needs HOST=ADDRESS, not \"=127.0.0.1\""},
      {{"--resolve", "host="}, "--resolve needs HOST=ADDRESS, not \"host=\""},
      {{"--save", "Links"}, "--save takes raw, links or single, not \"Links\""},
      {{"--connections", "0"},
       "--connections needs a number of connections from 1 to 16, not \"0\""},
      {{"--connections", "17"},
       "--connections needs a number of connections from 1 to 16, not \"17\""},
      {{"--connections", "-4"},
       "--connections needs a number of connections from 1 to 16, not \"-4\""},
      {{"--connections", "4x"},
       "--connections needs a number of connections from 1 to 16, not \"4x\""},
      {{"--connections", ""}, "--connections needs a number of connections from 1 to 16, not \"\""},
  };
  for (const auto& [args, message] : cases) {
    const Parsed p(args);
    // Qt's parser accepts these lines, taking even -1 as the value of the option before it, so
    // each refusal has to come from Read.
    ASSERT_TRUE(p.parsed) << message;
    EXPECT_FALSE(p.read) << message;
    EXPECT_EQ(p.error, message);
  }
}

TEST(LoadNetworkSettings, TheCommandLineGoesOverTheFileWhichGoesOverTheBuiltIns) {
  testing::TempDir dir;
  const std::string path = dir.File("services.ini");
  // The file sets some values that the options set too (port, connections, a.example) and some
  // that they leave alone (connections_per_host, the Lycos host, c, save), so both outcomes show
  // in one load.
  testing::WriteFile(path,
                     "[network]\nport=81\nconnections=3\nconnections_per_host=2\n"
                     "[lycos]\nhost=ly.test\n"
                     "[resolve]\na.example=10.0.0.1\nc=127.0.0.9\n[pages]\nsave=links\n");
  NetworkOptions options;
  options.services_path = path;
  options.port = 8080;
  options.deadline_seconds = 90;
  options.connections = 5;
  options.resolve = {{"a.example", "127.0.0.2"}, {"b", "127.0.0.3"}, {"a.example", "127.0.0.4"}};
  settings::NetworkSettings settings;
  std::string error;
  ASSERT_TRUE(LoadNetworkSettings(options, &settings, &error)) << error;
  EXPECT_EQ(settings.file, path);
  EXPECT_EQ(settings.port, 8080);
  // The option counts seconds and the setting milliseconds: 90 becomes 90000.
  EXPECT_EQ(settings.deadline_ms, 90000);
  EXPECT_EQ(settings.connections, 5);
  EXPECT_EQ(settings.connections_per_host, 2);
  EXPECT_EQ(settings.file, path);
  EXPECT_EQ(settings.services.lycos_host, "ly.test");
  EXPECT_EQ(settings.services.infoseek_host, services::ServiceSettings{}.infoseek_host);
  EXPECT_EQ(settings.max_answer_bytes, settings::NetworkSettings{}.max_answer_bytes);
  EXPECT_EQ(settings.resolve,
            (std::map<std::string, std::string>{
                {"a.example", "127.0.0.4"}, {"b", "127.0.0.3"}, {"c", "127.0.0.9"}}));

  // Without a named file the default one is read: here $VOKSERVICES.
  const testing::ScopedEnv named("VOKSERVICES", path);
  settings::NetworkSettings from_default;
  ASSERT_TRUE(LoadNetworkSettings(NetworkOptions{}, &from_default, &error)) << error;
  EXPECT_EQ(from_default.port, 81);
  EXPECT_EQ(from_default.connections, 3);
  EXPECT_EQ(from_default.file, path);
  EXPECT_EQ(from_default.saving.mode, run::SaveMode::kLinks);
  // The save mode of the command line goes over the file's.
  NetworkOptions raw;
  // VOKSERVICES still names the file with save=links, so raw can only win here by going over it.
  // Raw is also the built-in mode, which shows that a given option counts even when it equals the
  // default.
  raw.save = run::SaveMode::kRaw;
  settings::NetworkSettings from_options;
  ASSERT_TRUE(LoadNetworkSettings(raw, &from_options, &error)) << error;
  EXPECT_EQ(from_options.saving.mode, run::SaveMode::kRaw);
  EXPECT_EQ(settings::NetworkSettings{}.saving.mode, run::SaveMode::kRaw);
}

// The configuration file that a command line names has its services.ini
// read; without any, the built-in hosts stay and no file is named.
TEST(LoadNetworkSettings, ReadsTheServicesFileBesideTheNamedConfigurationFile) {
  testing::TempDir dir;
  // Both variables are cleared and XDG_CONFIG_HOME points to a folder that was not made, so no
  // settings file of the machine can be picked up.
  const testing::ScopedEnv services("VOKSERVICES", std::nullopt);
  const testing::ScopedEnv config("VOKCONFIG", std::nullopt);
  const testing::ScopedEnv xdg("XDG_CONFIG_HOME", dir.File("xdg"));
  std::string error;
  settings::NetworkSettings built_in;
  // bread.ini itself is never written: only its folder matters, as the place to look for
  // services.ini.
  ASSERT_TRUE(LoadNetworkSettings(NetworkOptions{}, &built_in, &error, dir.File("bread.ini")));
  EXPECT_EQ(built_in.file, "");
  EXPECT_EQ(built_in.port, 80);

  testing::WriteFile(dir.File("services.ini"), "[network]\nport=81\n");
  settings::NetworkSettings beside;
  ASSERT_TRUE(LoadNetworkSettings(NetworkOptions{}, &beside, &error, dir.File("bread.ini")))
      << error;
  EXPECT_EQ(beside.file, dir.File("services.ini"));
  EXPECT_EQ(beside.port, 81);
}

TEST(LoadNetworkSettings, AFileThatCannotBeUsedChangesNothing) {
  testing::TempDir dir;
  NetworkOptions options;
  options.services_path = dir.File("missing.ini");
  options.port = 8080;
  settings::NetworkSettings settings;
  // 99 is neither the built-in 80 nor the 8080 of the options, so a load that wrote either before
  // failing would show.
  settings.port = 99;
  std::string error;
  EXPECT_FALSE(LoadNetworkSettings(options, &settings, &error));
  EXPECT_EQ(error, "Cannot read the services settings file \"" + dir.File("missing.ini") + "\"");
  EXPECT_EQ(settings.port, 99);
}

}  // namespace
}  // namespace vok::program
