#include "services/link_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vok::services {
namespace {

std::vector<std::string> Strings(const LinkList& links) { return {links.begin(), links.end()}; }

TEST(LinkList, KeepsLinksInOrderWithDuplicates) {
  LinkList links;
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(links.begin(), links.end());
  links.push_back("http://a/");
  links.push_back("http://b/ c&amp;d#e");
  links.push_back("http://a/");
  EXPECT_EQ(links.size(), 3u);
  EXPECT_EQ(links.front(), "http://a/");
  EXPECT_EQ(Strings(links),
            (std::vector<std::string>{"http://a/", "http://b/ c&amp;d#e", "http://a/"}));
  EXPECT_EQ(links, (LinkList{"http://a/", "http://b/ c&amp;d#e", "http://a/"}));
  EXPECT_NE(links, (LinkList{"http://a/", "http://b/ c&amp;d#e"}));
  links.clear();
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(links, LinkList{});
}

// The way an extractor appends: each link beyond the end of the one before.
// The links then take the front of the page, and nothing else of it.
TEST(LinkList, PackedIntoThePageTakesOnlyItsFront) {
  std::string page = "<a href=\"http://one/\">1</a> <a href=\"http://two/\">2</a>";
  const std::string before = page;
  const std::size_t one = before.find("http://one/"), two = before.find("http://two/");
  LinkList links;
  links.PackInto(page.data(), page.size());
  links.push_back(std::string_view(page).substr(one, 11));
  links.push_back(std::string_view(page).substr(two, 11));
  EXPECT_EQ(links, (LinkList{"http://one/", "http://two/"}));
  EXPECT_EQ(links.page_bytes_used(), 24u);
  EXPECT_EQ(page.substr(0, 24), "http://one/\"http://two/\"");
  EXPECT_EQ(page.substr(24), before.substr(24));
  // A copy is a list of its own.
  const LinkList copy = links;
  page.replace(0, 4, "xxxx");
  EXPECT_EQ(copy.front(), "http://one/");
}

// A link that is not in the page (a text of the caller's own) moves the
// list into memory of its own, links and all.
TEST(LinkList, ALinkFromElsewhereMovesTheListOutOfThePage) {
  std::string page = "\"http://one/\" \"http://two/\"";
  LinkList links;
  links.PackInto(page.data(), page.size());
  links.push_back(std::string_view(page).substr(1, 11));
  links.push_back("http://three/");
  EXPECT_EQ(links.page_bytes_used(), 0u);
  links.push_back(std::string_view(page).substr(15, 11));
  EXPECT_EQ(links, (LinkList{"http://one/", "http://three/", "http://two/"}));
  page.assign(page.size(), 'x');
  EXPECT_EQ(links.front(), "http://one/");
}

// A link the extractor made itself goes into the page when it and its
// quote fit before what has been read, and out of it when not.
TEST(LinkList, ALinkMadeFromThePageIsWrittenIntoItWhenItFits) {
  std::string page = "<a href='http://one/&amp;'> <a href='http://2/'>";
  LinkList links;
  links.PackInto(page.data(), page.size());
  const char* const first_read = page.data() + page.find("'>") + 1;
  links.push_back("http://one/&", first_read);
  EXPECT_EQ(links.page_bytes_used(), 13u);
  // Built in place at the tail, as a decoder writes it.
  char* const tail = links.page_tail(page.data() + page.size());
  ASSERT_EQ(tail, page.data() + 13);
  // Nothing to build in before the tail, past the page, or in another text.
  EXPECT_EQ(links.page_tail(page.data() + 13), nullptr);
  EXPECT_EQ(links.page_tail(page.data() + page.size() + 1), nullptr);
  const std::string elsewhere = "http://x/";
  EXPECT_EQ(links.page_tail(elsewhere.data() + elsewhere.size()), nullptr);
  std::memcpy(tail, "http://2/", 9);
  links.push_back({tail, 9}, page.data() + page.size());
  EXPECT_EQ(links, (LinkList{"http://one/&", "http://2/"}));
  EXPECT_EQ(page.substr(0, links.page_bytes_used()), "http://one/&\"http://2/\"");
  // Longer than what has been read past the tail: the list moves out.
  links.push_back("http://three-is-too-long/", page.data() + page.size());
  EXPECT_EQ(links.page_bytes_used(), 0u);
  EXPECT_EQ(links.page_tail(page.data() + page.size()), nullptr);
  EXPECT_EQ(links, (LinkList{"http://one/&", "http://2/", "http://three-is-too-long/"}));
}

TEST(LinkList, DropRepeatsKeepsTheFirstOfEachInOrder) {
  const LinkList expected{"http://a/", "http://b/", "http://ab/", "http://"};
  // In the list's own memory.
  LinkList own{"http://a/", "http://b/", "http://a/", "http://ab/",
               "http://b/", "http://",   "http://"};
  own.DropRepeats();
  EXPECT_EQ(own, expected);
  EXPECT_EQ(own.size(), 4u);

  // Packed into a page, with the page's free end for its table: it stays in
  // the page, and only its front holds links.
  std::string page = "\"http://a/\" \"http://b/\" \"http://a/\" \"http://ab/\" \"http://b/\"" +
                     std::string(64, ' ') + "\"http://\" \"http://\"";
  LinkList packed;
  packed.PackInto(page.data(), page.size());
  for (std::size_t at = page.find("\"http"); at != std::string::npos;
       at = page.find("\"http", at + 1)) {
    const std::size_t close = page.find('"', at + 1);
    packed.push_back(std::string_view(page).substr(at + 1, close - at - 1));
    at = close;
  }
  EXPECT_EQ(packed.size(), 7u);
  packed.DropRepeats();
  EXPECT_EQ(packed, expected);
  EXPECT_EQ(packed.page_bytes_used(), 39u);

  // All alike, and none at all.
  LinkList same{"http://x/", "http://x/", "http://x/"};
  same.DropRepeats();
  EXPECT_EQ(same, LinkList{"http://x/"});
  LinkList none;
  none.DropRepeats();
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace vok::services
