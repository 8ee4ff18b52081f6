#include "settings/service_setting_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "settings/service_settings_file.h"
#include "support/temp_dir.h"

namespace vok::settings {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A file the way a user keeps one: comments, CR LF line ends, a service of
// their own with a marker of HTML, a byte that is not UTF-8.
const std::string kFile =
    "; my services\r\n"
    "[network]\r\n"
    "; the simulator\r\n"
    "port = 8080 \r\n"
    "\r\n"
    "[service:Mine]\r\n"
    "query=http://mine.test/?q={terms}\r\n"
    "begin=<ol class=\"r\xE9sults\">\\\r\n"
    "[resolve]\r\n"
    "mine.test=127.0.0.1\r\n";

TEST(SetServiceSetting, ChangesOneValueAndKeepsEveryOtherByte) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path, kFile);
  std::string error;
  ASSERT_TRUE(SetServiceSetting(path, "network", "port", "8081", &error)) << error;
  std::string expected = kFile;
  expected.replace(expected.find("8080"), 4, "8081");
  EXPECT_EQ(ReadFile(path), expected);

  ASSERT_TRUE(SetServiceSetting(path, "network", "deadline_seconds", "300", &error)) << error;
  expected.insert(expected.find("\r\n\r\n[service:") + 2, "deadline_seconds=300\r\n");
  EXPECT_EQ(ReadFile(path), expected);

  ASSERT_TRUE(SetServiceSetting(path, "lycos", "host", "ly.test", &error)) << error;
  expected += "\r\n[lycos]\r\nhost=ly.test\r\n";
  EXPECT_EQ(ReadFile(path), expected);

  NetworkSettings s;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  EXPECT_EQ(s.port, 8081);
  EXPECT_EQ(s.deadline_ms, 300000);
  EXPECT_EQ(s.services.lycos_host, "ly.test");
  ASSERT_EQ(s.services.own_services.size(), 1u);
  EXPECT_EQ(s.services.own_services[0].begin_marker, "<ol class=\"r\xE9sults\">\\");
}

TEST(SetServiceSettings, WritesEveryValueOrNone) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path, kFile);
  const config::SettingValue good[] = {{"network", "port", "8081"},
                                       {"network", "deadline_seconds", "300"},
                                       {"window", "service", "Mine"}};
  std::string error;
  ASSERT_TRUE(SetServiceSettings(path, good, &error)) << error;
  std::string expected = kFile;
  expected.replace(expected.find("8080"), 4, "8081");
  expected.insert(expected.find("\r\n\r\n[service:") + 2, "deadline_seconds=300\r\n");
  expected += "\r\n[window]\r\nservice=Mine\r\n";
  EXPECT_EQ(ReadFile(path), expected);

  const config::SettingValue one_bad[] = {{"network", "port", "8082"},
                                          {"network", "deadline_seconds", "soon"}};
  EXPECT_FALSE(SetServiceSettings(path, one_bad, &error));
  EXPECT_EQ(error,
            "Cannot set network/port, network/deadline_seconds in the services settings file \"" +
                path +
                "\": the file would then be refused, for it has a bad value for "
                "network/deadline_seconds: soon");
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(SetServiceSetting, MakesTheFileWhenThereIsNone) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  std::string error;
  ASSERT_TRUE(SetServiceSetting(path, "network", "modern_requests", "true", &error)) << error;
  EXPECT_EQ(ReadFile(path), "[network]\nmodern_requests=true\n");
}

TEST(SetServiceSetting, KeepsThePermissionsOfTheFile) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path, "[network]\nport=80\n");
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  std::string error;
  ASSERT_TRUE(SetServiceSetting(path, "network", "port", "81", &error)) << error;
  const QFile::Permissions kept = QFile(QString::fromStdString(path)).permissions();
  EXPECT_TRUE(kept.testFlag(QFile::ReadOwner) && kept.testFlag(QFile::WriteOwner));
  EXPECT_FALSE(kept &
               (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// Nothing is written that the reader would refuse, and the file stays as
// it was.
TEST(SetServiceSetting, RefusesWhatTheReaderWouldRefuse) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  struct Case {
    std::string section;
    std::string key;
    std::string value;
    std::string reason;
  };
  const Case cases[] = {
      {"network", "threads", "4",
       "the file would then be refused, for it has an unknown key in [network]: threads "
       "(line 5)"},
      {"network", "connections", "17",
       "for it has a bad value for network/connections: 17 (a whole number from 1 to 16)"},
      {"page", "save", "raw", "for it has an unknown section [page] (line 12)"},
      {"pages", "save", "all", "for it has a bad value for pages/save: all"},
      {"network", "port", "0", "for it has a bad value for network/port: 0"},
      {"network", "port", "80\n[lycos]", "must each be one line"},
      {"network", "port", " 80", "must each be one line"},
      {"service:Mine", "query", "http://mine.test/", "has a bad value for service:Mine/query"},
  };
  for (const Case& c : cases) {
    WriteFile(path, kFile);
    std::string error;
    EXPECT_FALSE(SetServiceSetting(path, c.section, c.key, c.value, &error)) << c.key;
    EXPECT_EQ(error.rfind("Cannot set " + c.section + "/" + c.key +
                              " in the services settings file \"" + path + "\": ",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), kFile);
  }
  std::string error;
  EXPECT_FALSE(SetServiceSetting(dir.path(), "network", "port", "81", &error));
  EXPECT_EQ(error, "Cannot read the services settings file \"" + dir.path() + "\"");
}

TEST(AddServiceSection, AppendsTheSectionAndKeepsEveryOtherByte) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path, kFile);
  std::string error;
  ASSERT_TRUE(
      CheckServiceSection(path, "[service:Other]\nquery=http://o.test/?q={terms}\n", &error))
      << error;
  EXPECT_EQ(ReadFile(path), kFile);
  ASSERT_TRUE(AddServiceSection(path, "[service:Other]\nquery=http://o.test/?q={terms}\n", &error))
      << error;
  EXPECT_EQ(ReadFile(path), kFile + "\r\n[service:Other]\r\nquery=http://o.test/?q={terms}\r\n");
  NetworkSettings s;
  ASSERT_TRUE(LoadServiceSettings(path, &s, &error)) << error;
  ASSERT_EQ(s.services.own_services.size(), 2u);
  EXPECT_EQ(s.services.own_services[1].name, "Other");

  // Without a file, the section is the file.
  const std::string made = dir.File("new.ini");
  ASSERT_TRUE(AddServiceSection(made, "[service:New]\nquery=http://n.test/?q={terms}\n", &error))
      << error;
  EXPECT_EQ(ReadFile(made), "[service:New]\nquery=http://n.test/?q={terms}\n");
}

TEST(AddServiceSection, RefusesASectionTheFileWouldNotTake) {
  TempDir dir;
  const std::string path = dir.File("services.ini");
  WriteFile(path, kFile);
  const std::string taken =
      " (letter case does not tell names apart, and the built-in names are taken)";
  const std::pair<std::string, std::string> cases[] = {
      {"[service:mine]\nquery=http://m.test/?q={terms}\n",
       "Cannot add [service:mine] to the services settings file \"" + path +
           "\": the file would then be refused, for it names a second service mine" + taken},
      {"[service:LYCOS]\nquery=http://m.test/?q={terms}\n",
       "Cannot add [service:LYCOS] to the services settings file \"" + path +
           "\": the file would then be refused, for it names a second service LYCOS" + taken},
      {"[service:X]\nformat=gopher\n", "Cannot add [service:X] to the services settings file \"" +
                                           path + "\": the file would then be refused, for it "},
      // Keys before a section line would land in the file's last section.
      {"port=1\n[service:X]\nquery=http://m.test/?q={terms}\n",
       "Cannot add to the services settings file \"" + path +
           "\" lines that do not begin with a section line"},
      {"", "Cannot add to the services settings file \"" + path +
               "\" lines that do not begin with a section line"},
  };
  for (const auto& [section, message] : cases) {
    for (const auto add : {&CheckServiceSection, &AddServiceSection}) {
      std::string error;
      EXPECT_FALSE(add(path, section, &error)) << section;
      EXPECT_EQ(error.substr(0, message.size()), message);
      EXPECT_EQ(ReadFile(path), kFile);
    }
  }
}

}  // namespace
}  // namespace vok::settings
