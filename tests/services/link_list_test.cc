#include "services/link_list.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vok::services
