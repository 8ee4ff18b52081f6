// The settings of the requests to today's web: the proxy from the
// environment, the services file and the command line, in that order of
// weight; the authorities for https://; modern requests.
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_text.h"
#include "program/network_options.h"
#include "program/program_core.h"
#include "support/doc_examples.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace vok::program {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;
using Args = std::vector<std::string>;

// The settings that args (without the program's name), a services file
// holding services_text (none when empty) and the environment give.
struct Loaded {
  // Goes the whole way of a front end: the arguments are parsed, read into NetworkOptions and laid
  // over the file and the environment. The members are set up before this body runs, so dir and
  // error are ready for use here.
  Loaded(const Args& args, const std::string& services_text = "") {
    QCommandLineParser parser;
    NetworkCommandLine network;
    network.AddTo(parser);
    QStringList wide{QStringLiteral("program")};
    Args all = args;
    if (!services_text.empty()) {
      WriteFile(dir.File("services.ini"), services_text);
      // The file is named by a --services option put before the case's own arguments. Without a
      // text no file is written and no option added, so the load falls back on the default places.
      all.insert(all.begin(), {"--services", dir.File("services.ini")});
    }
    for (const std::string& arg : all) wide << platform::FromBytesAsLatin1(arg);
    NetworkOptions options;
    // The steps stop at the first that fails, so error holds the reason of that step and ok is
    // true only when all three went through.
    ok = parser.parse(wide) && network.Read(parser, platform::ToBytesAsLatin1, &options, &error) &&
         LoadNetworkSettings(options, &settings, &error);
  }
  // Kept as a member so that the folder lasts as long as the result: the tests compare messages
  // with names inside it.
  TempDir dir;
  settings::NetworkSettings settings;
  std::string error;
  bool ok = false;
};

// The machine's own variables and settings files stay out of every case.
struct NoProxyVariables {
  // Must stay above config_home, since members are set up in the order they are declared and
  // config_home takes its path from here.
  TempDir config;
  ScopedEnv config_home{"XDG_CONFIG_HOME", config.path()};
  ScopedEnv config_file{"VOKCONFIG", std::nullopt};
  ScopedEnv http{"http_proxy", std::nullopt};
  ScopedEnv https{"https_proxy", std::nullopt};
  ScopedEnv https_upper{"HTTPS_PROXY", std::nullopt};
  ScopedEnv no{"no_proxy", std::nullopt};
  ScopedEnv no_upper{"NO_PROXY", std::nullopt};
  ScopedEnv services{"VOKSERVICES", std::nullopt};
};

// Gives HOST:PORT, or "none" for an empty proxy, so that one string comparison covers both fields
// and an unset proxy.
std::string Text(const net::ProxyServer& proxy) {
  return proxy.empty() ? "none" : proxy.host + ":" + std::to_string(proxy.port);
}

TEST(RequestSettings, TheProxyComesFromTheEnvironmentTheFileAndTheCommandLineInThatOrder) {
  NoProxyVariables clean;
  {
    const Loaded none({});
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(Text(none.settings.http_proxy), "none");
    EXPECT_EQ(Text(none.settings.tunnel_proxy), "none");
  }
  // As curl reads them: http_proxy for http://, https_proxy or HTTPS_PROXY
  // for https://; HTTP_PROXY is left alone.
  ScopedEnv http("http_proxy", "http://env-plain.test:3128/");
  // Set to a proxy that appears in none of the expected values, so reading this variable by
  // mistake would show in http_proxy.
  ScopedEnv http_upper("HTTP_PROXY", "ignored.test:1");
  ScopedEnv https_upper("HTTPS_PROXY", "env-tunnel.test:8443");
  ScopedEnv no("NO_PROXY", "localhost,.internal.test");
  // no_proxy is split at its commas, and the leading dot of .internal.test is kept.
  const Loaded from_environment({});
  ASSERT_TRUE(from_environment.ok) << from_environment.error;
  EXPECT_EQ(Text(from_environment.settings.http_proxy), "env-plain.test:3128");
  EXPECT_EQ(Text(from_environment.settings.tunnel_proxy), "env-tunnel.test:8443");
  EXPECT_EQ(from_environment.settings.no_proxy,
            (std::vector<std::string>{"localhost", ".internal.test"}));

  // The one proxy key of the file replaces both proxies of the environment. Its no_proxy replaces
  // the environment's list too: localhost and .internal.test are gone, not joined by search.test.
  const Loaded from_file({}, "[network]\nproxy=file.test:3128\nno_proxy=search.test\n");
  ASSERT_TRUE(from_file.ok) << from_file.error;
  EXPECT_EQ(Text(from_file.settings.http_proxy), "file.test:3128");
  EXPECT_EQ(Text(from_file.settings.tunnel_proxy), "file.test:3128");
  EXPECT_EQ(from_file.settings.no_proxy, (std::vector<std::string>{"search.test"}));

  // A key that is there but empty differs from a missing one: it switches off the proxies that the
  // environment still names.
  const Loaded emptied({}, "[network]\nproxy=\n");
  ASSERT_TRUE(emptied.ok) << emptied.error;
  EXPECT_EQ(Text(emptied.settings.http_proxy), "none");
  EXPECT_EQ(Text(emptied.settings.tunnel_proxy), "none");

  const Loaded from_option({"--proxy", "option.test:9"}, "[network]\nproxy=file.test:3128\n");
  ASSERT_TRUE(from_option.ok) << from_option.error;
  EXPECT_EQ(Text(from_option.settings.http_proxy), "option.test:9");
  EXPECT_EQ(Text(from_option.settings.tunnel_proxy), "option.test:9");
  // The same holds for an empty option: HTTPS_PROXY is still set at this point, yet no tunnel
  // proxy is left.
  const Loaded none_by_option({"--proxy", ""});
  ASSERT_TRUE(none_by_option.ok) << none_by_option.error;
  EXPECT_EQ(Text(none_by_option.settings.tunnel_proxy), "none");
}

TEST(RequestSettings, AProxyThatCannotBeUsedIsRefusedWhereverItComesFrom) {
  NoProxyVariables clean;
  {
    // The inner block ends this variable's life before the file and the option are tried.
    // Otherwise its bad value would still be in the environment for the loads below.
    ScopedEnv https("https_proxy", "socks5://tunnel.test:1080");
    const Loaded loaded({});
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error,
              "https_proxy: The proxy \"socks5://tunnel.test:1080\" is not an HTTP proxy; give it "
              "as HOST:PORT or http://HOST:PORT");
  }
  // 99999 is above the highest port, 65535. The message names the key as well as the proxy, so
  // only that part of the longer text is looked for.
  const Loaded in_file({}, "[network]\nproxy=proxy.test:99999\n");
  EXPECT_FALSE(in_file.ok);
  EXPECT_NE(in_file.error.find("has a bad value for network/proxy: The proxy \"proxy.test:99999\" "
                               "has no port from 1 to 65535"),
            std::string::npos)
      << in_file.error;
  const Loaded in_option({"--proxy", "me@proxy.test:3128"});
  EXPECT_FALSE(in_option.ok);
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // message begins and leaves its ending open.
  EXPECT_EQ(in_option.error.rfind("--proxy: The proxy \"me@proxy.test:3128\" names a user", 0), 0u)
      << in_option.error;
}

TEST(RequestSettings, AuthoritiesAndModernRequestsComeFromTheFileAndTheCommandLine) {
  NoProxyVariables clean;
  const auto& certs = testing::TestCertificates::Get();
  ASSERT_TRUE(certs.ok()) << certs.error();
  TempDir other;
  // The same authority is copied under two names in two folders, so the list of files can show
  // which source gave which entry.
  WriteFile(other.File("mine.pem"), testing::ReadFile(certs.ca_file()));
  // A relative name in the file is taken from the file's folder.
  const Loaded missing({}, "[network]\nca_file=missing.pem\n");
  // No missing.pem was written, so the load fails, and the message shows the full path that the
  // relative name was turned into.
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("has a bad value for network/ca_file: Cannot read the CA file \"" +
                               missing.dir.File("missing.pem") + "\""),
            std::string::npos)
      << missing.error;

  TempDir dir;
  WriteFile(dir.File("ca.pem"), testing::ReadFile(certs.ca_file()));
  WriteFile(dir.File("services.ini"), "[network]\nca_file=ca.pem\nmodern_requests=true\n");
  // The services file is passed by hand here, since ca.pem has to lie beside it before the load
  // starts, and Loaded makes its own folder only while loading.
  const Loaded both({"--services", dir.File("services.ini"), "--ca-file", other.File("mine.pem")});
  ASSERT_TRUE(both.ok) << both.error;
  // Authorities add up where proxies replace each other: the file's comes first, then the one from
  // the command line.
  EXPECT_EQ(both.settings.ca_files,
            (std::vector<std::string>{dir.File("ca.pem"), other.File("mine.pem")}));
  EXPECT_TRUE(both.settings.modern_requests);

  const Loaded modern({"--modern"});
  ASSERT_TRUE(modern.ok) << modern.error;
  EXPECT_TRUE(modern.settings.modern_requests);
  // With neither a key nor an option the switch is off.
  EXPECT_FALSE(Loaded({}).settings.modern_requests);

  // This file can be read but holds no certificate, which has a message of its own, apart from
  // that for a file that cannot be read.
  WriteFile(other.File("empty.pem"), "not a certificate\n");
  const std::pair<Args, std::string> refused[] = {
      {{"--ca-file", other.File("missing.pem")},
       "--ca-file: Cannot read the CA file \"" + other.File("missing.pem") + "\""},
      {{"--ca-file", other.File("empty.pem")},
       "--ca-file: The CA file \"" + other.File("empty.pem") + "\" holds no PEM certificate"},
  };
  for (const auto& [args, reason] : refused) {
    const Loaded bad(args);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, reason);
  }
  // The switch takes the words true and false; yes is an error and is not read as either.
  const Loaded bad_switch({}, "[network]\nmodern_requests=yes\n");
  EXPECT_FALSE(bad_switch.ok);
  EXPECT_NE(bad_switch.error.find("bad value for network/modern_requests: yes (true or false)"),
            std::string::npos)
      << bad_switch.error;
}

// Links to this machine's addresses: refused or allowed as the file says,
// by the rows' requests when it says nothing (or names no value).
TEST(RequestSettings, LocalTargetsComeFromTheFile) {
  // A missing key and an empty one both leave the choice to the requests, unlike the proxy key,
  // where empty has a meaning of its own.
  const std::pair<std::string, run::LocalTargets> cases[] = {
      {"", run::LocalTargets::kByRequests},
      {"[network]\nlocal_targets=\n", run::LocalTargets::kByRequests},
      {"[network]\nlocal_targets=refuse\n", run::LocalTargets::kRefuse},
      {"[network]\nlocal_targets=allow\n", run::LocalTargets::kAllow},
  };
  for (const auto& [file, setting] : cases) {
    const Loaded loaded({}, file);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.settings.local_targets, setting) << file;
  }
  // The values are compared with their case, so a capital letter makes the word unknown and the
  // load fails instead of falling back on the default.
  const Loaded bad({}, "[network]\nlocal_targets=Refuse\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("bad value for network/local_targets: Refuse (refuse or allow)"),
            std::string::npos)
      << bad.error;
  settings::NetworkSettings settings;
  settings.local_targets = run::LocalTargets::kAllow;
  // The setting must also reach the transport of the core, since reading it from the file alone
  // would change nothing in a run.
  EXPECT_EQ(ProgramCore(settings).transport.local_targets(), run::LocalTargets::kAllow);
}

// Every setting of a run as one text, the services file's name aside.
std::string Described(const settings::NetworkSettings& s) {
  // One text for the whole comparison lets a failed test print both sides, with a name beside each
  // value. The enum is written as its number.
  std::string text = "port " + std::to_string(s.port) + "\nmax_answer_bytes " +
                     std::to_string(s.max_answer_bytes) + "\ndeadline_ms " +
                     std::to_string(s.deadline_ms) + "\nhttp_proxy " + Text(s.http_proxy) +
                     "\ntunnel_proxy " + Text(s.tunnel_proxy) + "\nmodern " +
                     (s.modern_requests ? "true" : "false") + "\nlocal_targets " +
                     std::to_string(static_cast<int>(s.local_targets)) + "\nhosts";
  const services::ServiceSettings& h = s.services;
  // Pointers spare copying the strings; they point into s, which outlives the loop.
  for (const std::string* host :
       {&h.altavista_host, &h.altavista_own_domain, &h.dejanews_host_suffix, &h.lycos_host,
        &h.webcrawler_host, &h.infoseek_host})
    text += " " + *host;
  // Only the number of the user's own services is compared, which is enough to notice an example
  // that defines one.
  text += "\nown services " + std::to_string(h.own_services.size()) + "\nno_proxy";
  for (const std::string& host : s.no_proxy) text += " " + host;
  text += "\nca_files";
  for (const std::string& file : s.ca_files) text += " " + file;
  text += "\nresolve";
  for (const auto& [host, address] : s.resolve) text += " " + host + "=" + address;
  return text;
}

// The commented services files of the README and the manual pages give the
// built-in values: copied as they stand, they change no setting, the
// environment's proxies included.
TEST(RequestSettings, TheDocumentedExamplesChangeNoSetting) {
  NoProxyVariables clean;
  ScopedEnv http("http_proxy", "http://env-plain.test:3128/");
  ScopedEnv https("https_proxy", "env-tunnel.test:8443");
  ScopedEnv no("no_proxy", "localhost,.internal.test");
  // The yardstick: the same environment with no services file. Every example is compared with this
  // load, so the built-in values need not be repeated here.
  const Loaded without({});
  ASSERT_TRUE(without.ok) << without.error;
  const std::pair<const char*, std::string> examples[] = {
      {"README.md", testing::ReadmeIniExample(0)},
      {"vok-cli.1", testing::ManPageExample("vok-cli.1", "SERVICES FILE")},
      {"vok.1", testing::ManPageExample("vok.1", "SERVICES FILE")},
  };
  for (const auto& [where, example] : examples) {
    // Needed because Loaded takes an empty text for no file at all: an example that came back
    // empty would then equal the yardstick and prove nothing.
    ASSERT_NE(example.find("[network]"), std::string::npos) << "no services file in " << where;
    const Loaded with({}, example);
    ASSERT_TRUE(with.ok) << where << ": " << with.error;
    EXPECT_EQ(Described(with.settings), Described(without.settings)) << where;
    // Checked on its own as well, since two loads that had both lost the environment's proxy would
    // still equal each other. A line proxy= left active in an example would empty it.
    EXPECT_EQ(Text(with.settings.http_proxy), "env-plain.test:3128") << where;
  }
}

// Modern requests for every row when the settings say so; the rows of the
// user's own have them anyway.
TEST(RequestSettings, TheCoreGivesEveryRowModernRequestsWhenTheSettingsSaySo) {
  // The false round matters as much as the true one: it shows that no built-in row asks for modern
  // requests by itself.
  for (const bool modern : {false, true}) {
    settings::NetworkSettings settings;
    settings.modern_requests = modern;
    const ProgramCore core(settings);
    for (const services::DatabaseEntry& entry : core.table)
      EXPECT_EQ(entry.modern_requests, modern) << entry.name;
  }
}

}  // namespace
}  // namespace vok::program
