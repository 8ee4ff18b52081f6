/*
 * Checks how the paths of a run's files are joined from a directory and names, in POSIX and
 * Windows style, whatever system the test runs on.
 */
#include "output/output_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::output {
namespace {

using platform::PathStyle;

TEST(IndexPathOf, JoinsWithTheSeparatorAndDefaultsToFetched) {
  struct Case {
    std::string dir;
    std::string name;
    PathStyle style;
    std::string expected;
  };
  // The separator is added even when the directory already ends in one, so "/out/" gives
  // "/out//fetched.htm". An empty name becomes fetched.htm.
  const Case cases[] = {
      {"/out", "index.htm", PathStyle::kPosix, "/out/index.htm"},
      {"/out", "", PathStyle::kPosix, "/out/fetched.htm"},
      {"/out/", "", PathStyle::kPosix, "/out//fetched.htm"},
      {"c:\\vokout", "", PathStyle::kWindows, "c:\\vokout\\fetched.htm"},
      {"c:\\vokout\\", "x.htm", PathStyle::kWindows, "c:\\vokout\\\\x.htm"},
  };
  for (const auto& [dir, name, style, expected] : cases) {
    EXPECT_EQ(IndexPathOf(dir, name, style), expected) << dir << " + " << name;
  }
}

TEST(MakeOutputPaths, PlacesEveryFileInTheDirectory) {
  const OutputPaths posix = MakeOutputPaths("/out", "", "prefix", PathStyle::kPosix);
  EXPECT_EQ(posix.output_dir, "/out");
  EXPECT_EQ(posix.index_path, "/out/fetched.htm");
  EXPECT_EQ(posix.bad_links_path, "/out/badlinks.htm");
  // A stem, not a file: it has no number or extension yet.
  EXPECT_EQ(posix.page_stem, "/out/prefix");

  const OutputPaths windows = MakeOutputPaths("c:\\out\\", "i.htm", "p", PathStyle::kWindows);
  EXPECT_EQ(windows.index_path, "c:\\out\\\\i.htm");
  EXPECT_EQ(windows.bad_links_path, "c:\\out\\\\badlinks.htm");
  EXPECT_EQ(windows.page_stem, "c:\\out\\\\p");
}

}  // namespace
}  // namespace vok::output
