#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::platform {
namespace {

struct PathCase {
  std::string path;
  std::string expected;
};

TEST(GetFullPath, PosixRules) {
  const PathContext context{"/srv/work", "/home/ann"};
  const PathCase cases[] = {
      {"", "/srv/work"},          {"/abs", "/abs"},
      {"/abs/dir/", "/abs/dir/"}, {"/", "/"},
      {"~", "/home/ann"},         {"~/", "/home/ann/"},
      {"~/x", "/home/ann/x"},     {"~/x/../y", "/home/ann/x/../y"},
      {"rel", "/srv/work/rel"},   {"./rel/", "/srv/work/./rel/"},
      {"..", "/srv/work/.."},     {"~ann", "/srv/work/~ann"},
      {"x~/y", "/srv/work/x~/y"}, {"c:\\vokout", "/srv/work/c:\\vokout"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(GetFullPath(path, PathStyle::kPosix, context), expected) << '"' << path << '"';
  }
}

TEST(GetFullPath, WindowsRules) {
  const PathContext context{"d:\\work\\vok", ""};
  const PathCase cases[] = {
      {"", "d:\\work\\vok"},
      {"c:\\vokout", "c:\\vokout"},
      {"c:", "c:"},
      {"sub:dir", "sub:dir"},
      {"\\vokout", "d:\\vokout"},
      {"\\", "d:\\"},
      {"out", "d:\\work\\vok\\out"},
      {"out\\", "d:\\work\\vok\\out\\"},
      {"..\\out", "d:\\work\\vok\\..\\out"},
      {"/out", "d:\\work\\vok\\/out"},
      {"~", "d:\\work\\vok\\~"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(GetFullPath(path, PathStyle::kWindows, context), expected) << '"' << path << '"';
  }
}

TEST(GetFullPath, WindowsRootPathTakesTheDriveOfTheCurrentDirectory) {
  // Only the first two characters of the current directory are its drive.
  EXPECT_EQ(GetFullPath("\\x", PathStyle::kWindows, {"e:\\", ""}), "e:\\x");
  EXPECT_EQ(GetFullPath("\\x", PathStyle::kWindows, {"f:\\a\\b\\c", ""}), "f:\\x");
}

TEST(PathRules, SeparatorOfEachStyle) {
  EXPECT_STREQ(Separator(PathStyle::kPosix), "/");
  EXPECT_STREQ(Separator(PathStyle::kWindows), "\\");
}

TEST(PathRules, DefaultOutputDirOfEachStyle) {
  const PathContext context{"/srv/work", "/home/ann"};
  EXPECT_EQ(DefaultOutputDir(PathStyle::kPosix, context), "/home/ann/vokout");
  EXPECT_EQ(DefaultOutputDir(PathStyle::kWindows, context), "c:\\vokout");
}

}  // namespace
}  // namespace vok::platform
