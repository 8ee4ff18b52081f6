/*
 * Checks the corpus the simulator serves: pages are loaded from a directory, then read through
 * pages(), Search and Find. Load must succeed before a Corpus is asked for anything, and the
 * numbers Search returns are indexes into pages(). The inputs are the bundled pages, hand-made
 * files in a temporary directory, a directory that does not exist, and generated pages that are
 * loaded back.
 */
#include "simulator/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "simulator/corpus_generator.h"
#include "simulator/query_text.h"
#include "support/temp_dir.h"

namespace vok::simulator {
namespace {

TEST(SimulatorCorpus, BundledCorpusIsVariedAndSearchable) {
  Corpus corpus;
  std::string error;
  ASSERT_TRUE(corpus.Load(VOK_SOURCE_DIR "/data/corpus", &error)) << error;
  EXPECT_GE(corpus.pages().size(), 25u);
  std::uint64_t largest = 0;
  std::size_t eight_bit = 0;
  for (const CorpusPage& page : corpus.pages()) {
    // A page without a title takes its file name as title, as b.htm does in the next test, so
    // equality here means that no title was found.
    EXPECT_NE(page.title, page.name) << page.name << " has no title";
    largest = std::max(largest, page.size);
    const std::string bytes = vok::testing::ReadFile(page.path);
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; })) ++eight_bit;
  }
  EXPECT_GE(largest, 64u * 1024);
  EXPECT_GE(eight_bit, 2u);
  EXPECT_FALSE(corpus.Search(WordsOf("offline reading")).empty());
}

TEST(SimulatorCorpus, SearchMatchesAnyWordOutsideTagsInPageOrder) {
  vok::testing::TempDir dir;
  vok::testing::WriteFile(dir.File("b.htm"), "<p class=\"pear\">Plum</p>");
  vok::testing::WriteFile(dir.File("a.htm"), "<title>Pear tree</title>");
  vok::testing::WriteFile(dir.File("c.html"), "caf\xe9 PLUMS");
  vok::testing::WriteFile(dir.File("bad name.htm"), "pear");
  Corpus corpus;
  std::string error;
  ASSERT_TRUE(corpus.Load(dir.path(), &error)) << error;
  ASSERT_EQ(corpus.pages().size(), 3u);
  EXPECT_EQ(corpus.pages()[0].title, "Pear tree");
  EXPECT_EQ(corpus.pages()[1].title, "b.htm");
  // Ids follow name order, not the order of writing: a.htm is 0, b.htm 1, c.html 2. So pear gives
  // only 0, as b.htm has it inside a tag, and plum does not match PLUMS in page 2.
  const std::pair<std::string, std::vector<std::uint32_t>> cases[] = {
      {"pear", {0}},    {"plum", {1}}, {"PEAR plum", {0, 1}},
      {"caf\xe9", {2}}, {"class", {}}, {"", {}}};
  for (const auto& [term, ids] : cases) EXPECT_EQ(corpus.Search(WordsOf(term)), ids) << term;
  EXPECT_EQ(corpus.Find("a.htm"), &corpus.pages()[0]);
  EXPECT_EQ(corpus.Find("bad name.htm"), nullptr);
}

TEST(SimulatorCorpus, LoadFailsForAMissingDirectory) {
  Corpus corpus;
  std::string error;
  EXPECT_FALSE(corpus.Load(VOK_BINARY_DIR "/no/such/corpus", &error));
  EXPECT_FALSE(error.empty());
}

TEST(SimulatorCorpusGenerator, MakesPagesOfTheExactSizeThatAllMatch) {
  vok::testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(GenerateCorpus(dir.File("gen"), 12, 700, 7, &error)) << error;
  Corpus corpus;
  ASSERT_TRUE(corpus.Load(dir.File("gen"), &error)) << error;
  ASSERT_EQ(corpus.pages().size(), 12u);
  for (const CorpusPage& page : corpus.pages()) EXPECT_EQ(page.size, 700u) << page.name;
  // Plain unpadded numbers would sort page 9 last, so this also needs names that sort as they
  // count.
  EXPECT_EQ(corpus.pages()[11].name, GeneratedPageName(11));
  EXPECT_EQ(corpus.Search({"generated"}).size(), 12u);
  EXPECT_FALSE(GenerateCorpus(dir.File("small"), 1, kMinGeneratedPageBytes - 1, 1, &error));
}

}  // namespace
}  // namespace vok::simulator
