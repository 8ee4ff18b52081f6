/*
 * Checks path rules that work on text: the style, the current directory and the home directory are
 * all passed in, so Windows rules can be tested on any system. GetFullPath completes a path
 * against those directories, and SiblingPath swaps the file name at the end of one. The tables
 * show that "." and ".." stay in the result as they were written.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace vok::platform {
namespace {

struct PathCase {
  std::string path;
  std::string expected;
};

TEST(GetFullPath, PosixRules) {
  const PathContext context{"/srv/work", "/home/ann"};
  // A tilde stands for the home directory only when it is alone or directly before a slash; "~ann"
  // and "x~/y" are ordinary relative names. Backslashes and drive letters mean nothing in this
  // style.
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
  // A path with a colon stays as it is, even "sub:dir". A leading backslash takes just the drive,
  // while a leading slash counts as relative, so "/out" is joined with a backslash in front of it.
  // The tilde is an ordinary character here.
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
  // The Posix default is built from the home directory; the Windows one is a fixed path that takes
  // nothing from the context.
  EXPECT_EQ(DefaultOutputDir(PathStyle::kPosix, context), "/home/ann/vokout");
  EXPECT_EQ(DefaultOutputDir(PathStyle::kWindows, context), "c:\\vokout");
}

TEST(PathRules, SiblingPathIsInTheFolderOfTheFile) {
  // The name is replaced after the last separator of the style. Posix knows only the slash, so
  // "a\\b.ini" is one bare name. Windows cuts at a backslash, a slash or a drive colon:
  // "c:vok.ini" becomes "c:services.ini".
  const std::tuple<std::string, PathStyle, std::string> cases[] = {
      {"/home/u/.config/vok/vok.ini", PathStyle::kPosix, "/home/u/.config/vok/services.ini"},
      {"projects/bread.ini", PathStyle::kPosix, "projects/services.ini"},
      {"bread.ini", PathStyle::kPosix, "services.ini"},
      {"/vok.ini", PathStyle::kPosix, "/services.ini"},
      {"a\\b.ini", PathStyle::kPosix, "services.ini"},
      {"c:\\windows\\vok.ini", PathStyle::kWindows, "c:\\windows\\services.ini"},
      {"c:/work/vok.ini", PathStyle::kWindows, "c:/work/services.ini"},
      {"c:vok.ini", PathStyle::kWindows, "c:services.ini"},
      {"vok.ini", PathStyle::kWindows, "services.ini"},
  };
  for (const auto& [file, style, expected] : cases)
    EXPECT_EQ(SiblingPath(file, "services.ini", style), expected) << file;
}

}  // namespace
}  // namespace vok::platform
