#include "settings/service_settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <string>

#include "support/doc_examples.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vok::settings {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(LoadServiceSettings, ReadsEveryKey) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path,
            "[network]\r\nport=8080\r\nmax_answer_bytes=1024\r\ndeadline_seconds=300\r\n"
            "[altavista]\r\nhost=av.test\r\nown_domain=av-own.test\r\n"
            "[dejanews]\r\nhost_suffix=.dn.test\r\n"
            "[lycos]\r\nhost=ly.test\r\n"
            "[webcrawler]\r\nhost=wc.test\r\n"
            "[infoseek]\r\nhost=is.test\r\n"
            "[resolve]\r\nav.test=127.0.0.2\r\nxp1.dn.test=127.0.0.3\r\nmy-host_2=localhost\r\n");
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.port, 8080);
  EXPECT_EQ(s.max_answer_bytes, 1024u);
  EXPECT_EQ(s.deadline_ms, 300000);
  EXPECT_EQ(s.services.altavista_host, "av.test");
  EXPECT_EQ(s.services.altavista_own_domain, "av-own.test");
  EXPECT_EQ(s.services.dejanews_host_suffix, ".dn.test");
  EXPECT_EQ(s.services.lycos_host, "ly.test");
  EXPECT_EQ(s.services.webcrawler_host, "wc.test");
  EXPECT_EQ(s.services.infoseek_host, "is.test");
  EXPECT_EQ(s.resolve, (std::map<std::string, std::string>{{"av.test", "127.0.0.2"},
                                                           {"xp1.dn.test", "127.0.0.3"},
                                                           {"my-host_2", "localhost"}}));
}

TEST(LoadServiceSettings, MissingKeysKeepWhatWasThere) {
  TempDir dir;
  const std::string path = dir.File("s.ini");
  WriteFile(path, "[lycos]\nhost=only.lycos.test\n");
  NetworkSettings s;
  s.port = 81;
  s.resolve["kept"] = "127.0.0.5";
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  const services::ServiceSettings defaults;
  EXPECT_EQ(s.services.lycos_host, "only.lycos.test");
  EXPECT_EQ(s.services.altavista_host, defaults.altavista_host);
  EXPECT_EQ(s.services.dejanews_host_suffix, defaults.dejanews_host_suffix);
  EXPECT_EQ(s.port, 81);
  EXPECT_EQ(s.max_answer_bytes, 268435456u);
  EXPECT_EQ(s.resolve.at("kept"), "127.0.0.5");

  WriteFile(path, "");
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.services.lycos_host, "only.lycos.test");
}

TEST(LoadServiceSettings, ValuesWithCommasAndBlanksComeBackAsWritten) {
  TempDir dir;
  const std::string path = dir.File("s.ini");
  WriteFile(path, "[altavista]\nown_domain=a,b\nhost = spaced.test \n");
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.services.altavista_own_domain, "a,b");
  EXPECT_EQ(s.services.altavista_host, "spaced.test");
}

TEST(LoadServiceSettings, TakesAnAnswerBoundUpToTwoGibibytes) {
  TempDir dir;
  WriteFile(dir.File("s.ini"), "[network]\nmax_answer_bytes=2147483648\n");
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(dir.File("s.ini"), &s, &error)) << error;
  EXPECT_EQ(s.max_answer_bytes, 2147483648u);
}

TEST(LoadServiceSettings, RefusesBadFilesAndValuesAndChangesNothing) {
  TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"[network]\nport=0\n[lycos]\nhost=x\n", "network/port"},
      {"[network]\nport=65536\n", "network/port"},
      {"[network]\nport=http\n", "network/port"},
      {"[network]\nport=-80\n", "network/port"},
      {"[network]\nmax_answer_bytes=0\n", "network/max_answer_bytes"},
      {"[network]\nmax_answer_bytes=1e9\n", "network/max_answer_bytes"},
      // More than the largest bound, which address space is set aside for.
      {"[network]\nmax_answer_bytes=2147483649\n",
       "network/max_answer_bytes: 2147483649 (a whole number of bytes from 1 to 2147483648)"},
      {"[network]\nmax_answer_bytes=18446744073709551615\n", "network/max_answer_bytes"},
      {"[network]\ndeadline_seconds=-1\n", "network/deadline_seconds"},
      {"[network]\ndeadline_seconds=86401\n", "network/deadline_seconds"},
      {"[network]\ndeadline_seconds=1.5\n", "network/deadline_seconds"},
  };
  for (const auto& [text, key] : cases) {
    const std::string path = dir.File("bad.ini");
    WriteFile(path, text);
    NetworkSettings s;
    std::string error;
    EXPECT_FALSE(LoadServiceSettings(path, &s, &error)) << text;
    EXPECT_NE(error.find(key), std::string::npos) << error;
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.services.lycos_host, services::ServiceSettings{}.lycos_host);
  }
  NetworkSettings s;
  std::string error;
  EXPECT_FALSE(LoadServiceSettings(dir.File("missing.ini"), &s, &error));
  EXPECT_NE(error.find("missing.ini"), std::string::npos);
  EXPECT_FALSE(LoadServiceSettings(dir.path(), &s, &error));
}

// Both connection counts take 1 to 16 in digits alone; a refused one is
// named with what the key takes, as the other number keys are.
TEST(LoadServiceSettings, TakesConnectionCountsFromOneToSixteen) {
  TempDir dir;
  const std::string path = dir.File("s.ini");
  const struct {
    std::string key;
    std::string value;
    int read;  // 0: refused
  } cases[] = {
      {"connections", "1", 1},
      {"connections", "16", 16},
      {"connections", "04", 4},
      {"connections_per_host", "1", 1},
      {"connections_per_host", "16", 16},
      {"connections", "0", 0},
      {"connections", "17", 0},
      {"connections", "-2", 0},
      {"connections", "+2", 0},
      {"connections", "2.5", 0},
      {"connections", "two", 0},
      {"connections", "", 0},
      {"connections", "4294967298", 0},
      {"connections_per_host", "0", 0},
      {"connections_per_host", "17", 0},
  };
  for (const auto& c : cases) {
    WriteFile(path, "[network]\n" + c.key + " = " + c.value + " \n");
    NetworkSettings s;
    std::string error;
    const bool loaded = LoadServiceSettings(path, &s, &error);
    EXPECT_EQ(loaded, c.read != 0) << c.key << "=" << c.value << ": " << error;
    const int& target = c.key == "connections" ? s.connections : s.connections_per_host;
    const NetworkSettings built_in;
    if (loaded) {
      EXPECT_EQ(target, c.read) << c.key << "=" << c.value;
      continue;
    }
    EXPECT_EQ(error, "The services settings file \"" + path + "\" has a bad value for network/" +
                         c.key + ": " + c.value + " (a whole number from 1 to 16)");
    EXPECT_EQ(s.connections, built_in.connections);
    EXPECT_EQ(s.connections_per_host, built_in.connections_per_host);
  }
}

// Each line is read for itself: no quote, backslash or byte of one value
// reaches into the next line or changes the bytes it stands for.
TEST(LoadServiceSettings, EveryLineIsReadForItselfByteForByte) {
  TempDir dir;
  const std::string path = dir.File("s.ini");
  struct Case {
    std::string text;
    std::string lycos_host;
    std::string begin_marker;  // of the service "A", when the text has one
  };
  const Case cases[] = {
      // An unbalanced quote in a marker ends with its line.
      {"[service:A]\nquery=http://a.test/?q={terms}\nbegin=<a href=\"\n[lycos]\nhost=l.test\n",
       "l.test", "<a href=\""},
      {"[service:A]\nquery=http://a.test/?q={terms}\nbegin='\n[lycos]\nhost=\"l.test\n", "\"l.test",
       "'"},
      // A backslash at the end of a value is a byte of the value.
      {"[lycos]\nhost=l.test\\\n[service:A]\nquery=http://a.test/?q={terms}\nbegin=x\n", "l.test\\",
       "x"},
      {"[lycos]\r\nhost=l.test\\\r\n[service:A]\r\nquery=http://a.test/?q={terms}\r\nbegin=y\r\n",
       "l.test\\", "y"},
      // Bytes that are not UTF-8 come back as they are.
      {"[lycos]\nhost=l\xE9.test\n", "l\xE9.test", ""},
      {"[lycos]\nhost=\xFF\xFE\x80\n", "\xFF\xFE\x80", ""},
      // Quotes, escapes, percent signs and semicolons are bytes of the value.
      {"[lycos]\nhost=\"quoted.test\"\n", "\"quoted.test\"", ""},
      {"[lycos]\nhost=a\\x41\\n%41 ;b\n", "a\\x41\\n%41 ;b", ""},
      {"[lycos]\nhost=@Variant(x)\n", "@Variant(x)", ""},
      {"[lycos]\nhost=a,b, c\n", "a,b, c", ""},
      // Blanks and tabs at both ends are cut off, inside ones kept.
      {"[lycos]\n\t host \t= \tl  1.test\t \n", "l  1.test", ""},
      // A byte order mark before the first line is none of its bytes.
      {"\xEF\xBB\xBF[lycos]\r\nhost=bom.test\r\n", "bom.test", ""},
      // CR alone ends a line too.
      {"[service:A]\rquery=http://a.test/?q={terms}\rbegin=<a href=\"\r[lycos]\rhost=c.test\r",
       "c.test", "<a href=\""},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.text);
    NetworkSettings s;
    std::string error;
    ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << c.text << "\n" << error;
    EXPECT_EQ(s.services.lycos_host, c.lycos_host) << c.text;
    if (c.begin_marker.empty()) continue;
    ASSERT_EQ(s.services.own_services.size(), 1u) << c.text;
    EXPECT_EQ(s.services.own_services[0].begin_marker, c.begin_marker) << c.text;
  }
}

TEST(LoadServiceSettings, TakesTheHostsOfResolveByteForByte) {
  TempDir dir;
  WriteFile(dir.File("s.ini"), "[resolve]\nh\xE9.test = 127.0.0.9 \n\"q.test\"=::1\n");
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(dir.File("s.ini"), &s, &error)) << error;
  EXPECT_EQ(s.resolve, (std::map<std::string, std::string>{{"h\xE9.test", "127.0.0.9"},
                                                           {"\"q.test\"", "::1"}}));
}

// What the file cannot mean is refused in one line that names the file, the
// section or key and the line, and nothing of the file is taken.
TEST(LoadServiceSettings, RefusesUnknownSectionsKeysAndLinesInOneLine) {
  TempDir dir;
  const std::string path = dir.File("bad.ini");
  const std::pair<std::string, std::string> cases[] = {
      {"[lycos]\nhost=x\n[lycso]\nhost=y\n", "has an unknown section [lycso] (line 3)"},
      {"[Network]\nport=81\n", "has an unknown section [Network] (line 1)"},
      {"[lycos]\nhost=x\n[other]\n", "has an unknown section [other] (line 3)"},
      {"[network]\nprot=81\n", "has an unknown key in [network]: prot (line 2)"},
      {"[lycos]\nhost_suffix=.x.test\n", "has an unknown key in [lycos]: host_suffix (line 2)"},
      {"port=81\n", "has a line outside any section: port=81 (line 1)"},
      {"; comment\r\n\r\n[network]\r\nport\r\n",
       "has a line without \"=\" in [network]: port (line 4)"},
      {"[network]\nport=81\nport=82\n", "gives port twice in [network] (lines 2 and 3)"},
      {"[network]\nport=81\n[lycos]\n[network]\nport=82\n",
       "gives port twice in [network] (lines 2 and 5)"},
      {"[resolve]\na.test=127.0.0.1\na.test=127.0.0.2\n",
       "gives a.test twice in [resolve] (lines 2 and 3)"},
      {"[resolve]\n=127.0.0.1\n", "has a key without a name in [resolve] (line 2)"},
      {"[lycos\nhost=x\n", "has a section line that does not end in \"]\": [lycos (line 1)"},
      {"[lycos] ; the old one\nhost=x\n",
       "has a section line that does not end in \"]\": [lycos] ; the old one (line 1)"},
  };
  for (const auto& [text, reason] : cases) {
    WriteFile(path, text);
    NetworkSettings s;
    std::string error;
    EXPECT_FALSE(LoadServiceSettings(path, &s, &error)) << text;
    EXPECT_EQ(error, "The services settings file \"" + path + "\" " + reason) << text;
    EXPECT_EQ(s.port, 80) << text;
    EXPECT_EQ(s.services.lycos_host, services::ServiceSettings{}.lycos_host) << text;
  }
}

// A wrong name costs a bounded read: no services file is larger than 1 MiB.
TEST(LoadServiceSettings, RefusesAFileLargerThanOneMebibyte) {
  TempDir dir;
  const std::string path = dir.File("s.ini");
  const std::string line = "; " + std::string(62, 'x') + "\n";
  std::string text = "[lycos]\nhost=big.test\n";
  while (text.size() + line.size() <= static_cast<std::size_t>(kMaxServiceSettingsBytes))
    text += line;
  text += std::string(kMaxServiceSettingsBytes - text.size(), ';');
  WriteFile(path, text);
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.services.lycos_host, "big.test");

  WriteFile(path, text + "\n");
  NetworkSettings unchanged;
  EXPECT_FALSE(LoadServiceSettings(path, &unchanged, &error));
  EXPECT_EQ(error, "The services settings file \"" + path + "\" is larger than 1 MiB");
  EXPECT_EQ(unchanged.services.lycos_host, services::ServiceSettings{}.lycos_host);
}

// The README's example is a file that loads, names every key and gives each
// its built-in value; its proxy, no_proxy and resolve lines are comments, so
// that it leaves the proxies it was given alone.
TEST(LoadServiceSettings, TheReadmeExampleGivesEveryKeyItsBuiltInValue) {
  const std::string example = testing::ReadmeIniExample(0);
  ASSERT_NE(example, "") << "no ini example in the README";
  TempDir dir;
  WriteFile(dir.File("services.ini"), example);

  NetworkSettings s;
  s.port = 1;
  s.max_answer_bytes = 1;
  s.deadline_ms = 1;
  s.services = {"", "", "", "", "", ""};
  s.http_proxy = s.tunnel_proxy = {"proxy.test", 1};
  s.no_proxy = {"x.test"};
  s.modern_requests = true;
  s.saving.mode = run::SaveMode::kLinks;
  s.saving.max_requisite_bytes = s.saving.max_page_bytes = 1;
  s.connections = s.connections_per_host = 9;
  std::string error;
  ASSERT_TRUE(LoadServiceSettings(dir.File("services.ini"), &s, &error)) << error;
  const NetworkSettings built_in;
  EXPECT_EQ(s.port, built_in.port);
  EXPECT_EQ(s.max_answer_bytes, built_in.max_answer_bytes);
  EXPECT_EQ(s.deadline_ms, built_in.deadline_ms);
  EXPECT_EQ(s.services.altavista_host, built_in.services.altavista_host);
  EXPECT_EQ(s.services.altavista_own_domain, built_in.services.altavista_own_domain);
  EXPECT_EQ(s.services.dejanews_host_suffix, built_in.services.dejanews_host_suffix);
  EXPECT_EQ(s.services.lycos_host, built_in.services.lycos_host);
  EXPECT_EQ(s.services.webcrawler_host, built_in.services.webcrawler_host);
  EXPECT_EQ(s.services.infoseek_host, built_in.services.infoseek_host);
  EXPECT_TRUE(s.resolve.empty());
  EXPECT_EQ(s.http_proxy.host, "proxy.test");
  EXPECT_EQ(s.tunnel_proxy.host, "proxy.test");
  EXPECT_EQ(s.no_proxy, std::vector<std::string>{"x.test"});
  EXPECT_TRUE(s.ca_files.empty());
  EXPECT_FALSE(s.modern_requests);
  EXPECT_EQ(s.saving.mode, run::SaveMode::kRaw);
  EXPECT_EQ(s.saving.max_requisite_bytes, built_in.saving.max_requisite_bytes);
  EXPECT_EQ(s.saving.max_page_bytes, built_in.saving.max_page_bytes);
  EXPECT_EQ(s.connections, built_in.connections);
  EXPECT_EQ(s.connections_per_host, built_in.connections_per_host);
}

// $VOKSERVICES, else the first services.ini found beside a configuration
// file: the one the command line names, the one $VOKCONFIG names, the
// default one.
TEST(DefaultServiceSettingsPath, EnvironmentThenBesideEachConfigurationFile) {
  TempDir dir;
  const testing::ScopedEnv services("VOKSERVICES", std::nullopt);
  const testing::ScopedEnv config("VOKCONFIG", std::nullopt);
  const testing::ScopedEnv xdg("XDG_CONFIG_HOME", dir.File("xdg"));
  for (const char* folder : {"xdg/vok", "project", "cli"})
    ASSERT_TRUE(QDir(QString::fromLocal8Bit(dir.path())).mkpath(QLatin1String(folder)));
  const std::string cli_config = dir.File("cli/bread.ini");

  EXPECT_EQ(DefaultServiceSettingsPath(), "");
  EXPECT_EQ(DefaultServiceSettingsPath(cli_config), "");
  WriteFile(dir.File("xdg/vok/services.ini"), "");
  EXPECT_EQ(DefaultServiceSettingsPath(), dir.File("xdg/vok/services.ini"));

  // Beside $VOKCONFIG's file when there is one there, else on to the default.
  const testing::ScopedEnv named_config("VOKCONFIG", dir.File("project/vok.ini"));
  EXPECT_EQ(DefaultServiceSettingsPath(), dir.File("xdg/vok/services.ini"));
  WriteFile(dir.File("project/services.ini"), "");
  EXPECT_EQ(DefaultServiceSettingsPath(), dir.File("project/services.ini"));

  // Beside the command line's configuration file first.
  EXPECT_EQ(DefaultServiceSettingsPath(cli_config), dir.File("project/services.ini"));
  WriteFile(dir.File("cli/services.ini"), "");
  EXPECT_EQ(DefaultServiceSettingsPath(cli_config), dir.File("cli/services.ini"));

  // $VOKSERVICES over all of them, whether or not its file exists.
  const testing::ScopedEnv named_services("VOKSERVICES", std::string("named.ini"));
  EXPECT_EQ(DefaultServiceSettingsPath(cli_config), "named.ini");
}

}  // namespace
}  // namespace vok::settings
