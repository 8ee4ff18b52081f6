// The readers of result feeds and of a metasearch instance's JSON: the
// links they take, the next page a feed names, and the documents they
// refuse, each with its reason and without growing past what it was given.
#include "services/feed_links.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/json_links.h"
#include "services/next_page.h"
#include "services/own_links.h"

namespace vok::services {
namespace {

const std::vector<std::string> kOwn = {"search.test"};

// The header is 50 bytes long and says XML even when the body is JSON or HTML, so the readers'
// verdicts in these tests come from the body and not from the announced type.
std::string Answer(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\n\r\n" + body;
}

// The channel's own link stands before the items, so a reader that took it for a result would show
// other.test in the list. The atom prefix is declared here for the cases that put an atom:link in
// an item or in the channel.
std::string Rss(const std::string& items) {
  return Answer(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
      "xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel><title>t</title>"
      "<link>https://other.test/channel</link>" +
      items + "</channel></rss>");
}

// The feed-level alternate link plays the same part here: it must never turn up among the entries'
// links.
std::string Atom(const std::string& entries) {
  return Answer(
      "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
      "<link rel=\"alternate\" href=\"https://other.test/home\"/><title>t</title>" +
      entries + "</feed>");
}

TEST(GetFeedLinks, TakesEachItemsAddressInOrderOnce) {
  struct Case {
    const char* what;
    std::string answer;
    LinkList links;
  };
  // Addresses come out normalised as well as filtered: the scheme is lowered from "HTTPS", a
  // double quote becomes "%22", and the Latin-1 byte E9 becomes the UTF-8 pair C3 A9. A feed or an
  // item that yields no link is still a success, with an empty list.
  const Case cases[] = {
      {"RSS items' links, trimmed, the channel's own link not a result",
       Rss("<item><link> https://a.test/1\n</link></item><item><title>x</title>"
           "<link>http://b.test/2?x=1&amp;y=2</link></item>"),
       {"https://a.test/1", "http://b.test/2?x=1&y=2"}},
      {"a guid when an item has no link, unless it is no permalink; an Atom link last",
       Rss("<item><guid>https://c.test/g</guid></item>"
           "<item><guid isPermaLink=\"false\">https://d.test/id</guid></item>"
           "<item><atom:link href=\"https://e.test/a\"/></item>"),
       {"https://c.test/g", "https://e.test/a"}},
      {"duplicates, own hosts, other schemes and relative links dropped",
       Rss("<item><link>https://a.test/1</link></item><item><link>https://a.test/1</link></item>"
           "<item><link>https://www.search.test/x</link></item>"
           "<item><link>ftp://f.test/</link></item><item><link>/relative</link></item>"),
       {"https://a.test/1"}},
      {"RSS 1.0: items beside the channel",
       Answer("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
              "xmlns=\"http://purl.org/rss/1.0/\"><channel><link>https://other.test/</link>"
              "</channel><item><link>https://g.test/</link></item></rdf:RDF>"),
       {"https://g.test/"}},
      {"Atom entries: the alternate link, not related ones; the feed's own links no results",
       Atom("<entry><link rel=\"related\" href=\"https://r.test/\"/>"
            "<link href=\"HTTPS://h.test/e\"/></entry>"
            "<entry><link rel=\"alternate\" href=\"https://i.test/\"/></entry>"),
       {"https://h.test/e", "https://i.test/"}},
      {"a CDATA link, an encoding other than UTF-8, a double quote",
       Answer("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><link>"
              "<![CDATA[https://j.test/\xe9\"]]></link></item></channel></rss>"),
       {"https://j.test/\xc3\xa9%22"}},
      {"a feed without items", Rss(""), {}},
      {"an item whose link holds markup is passed over",
       Rss("<item><link>https://k.test/<b>x</b></link></item>"),
       {}},
  };
  for (const Case& c : cases) {
    // The entry put in beforehand shows that the reader replaces the list and does not append to
    // it.
    LinkList links{"left over"};
    std::string reason;
    EXPECT_TRUE(GetFeedLinks(c.answer, kOwn, &links, &reason)) << c.what << ": " << reason;
    EXPECT_EQ(links, c.links) << c.what;
  }
}

// The scheme and host add 15 bytes to a tail that is already kMaxReferenceBytes long, so the
// address is over the limit by 15. Only that item is lost: the call succeeds and the item after it
// is still read.
TEST(GetFeedLinks, AnAddressLongerThanAReferenceIsPassedOver) {
  const std::string longer(kMaxReferenceBytes, 'x');
  LinkList links;
  std::string reason;
  ASSERT_TRUE(GetFeedLinks(Rss("<item><link>https://l.test/" + longer +
                               "</link></item>"
                               "<item><link>https://m.test/</link></item>"),
                           kOwn, &links, &reason));
  EXPECT_EQ(links, LinkList({"https://m.test/"}));
}

// A billion laughs: ten entities each ten times the one before.
std::string Laughs() {
  // Fully expanded, l9 would be 10^9 copies of the two bytes "ha", about 2 GB, from a document of
  // less than a kilobyte.
  std::string dtd = "<!DOCTYPE rss [<!ENTITY l0 \"ha\">";
  for (int n = 1; n < 10; ++n) {
    dtd += "<!ENTITY l" + std::to_string(n) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&l" + std::to_string(n - 1) + ";";
    dtd += "\">";
  }
  return Answer("<?xml version=\"1.0\"?>" + dtd +
                "]><rss><channel><item><link>https://a.test/&l9;</link></item></channel></rss>");
}

TEST(GetFeedLinks, RefusesHostileAndBrokenDocumentsWithAReason) {
  const std::string deep = std::string(10000, '<') + "x";
  std::string nested;
  // None of these 100000 elements is closed, yet the expected reason is the nesting and not the
  // early end, so the bound has to act while the document is still being read.
  for (int i = 0; i < 100000; ++i) nested += "<e>";
  struct Case {
    const char* what;
    std::string answer;
    std::string reason;  // how the reason begins
  };
  // The document cut short ends inside the channel's own link: 50 bytes of header and 163 of feed
  // opening come before the first item, and the cut is at 200.
  const Case cases[] = {
      {"a billion laughs", Laughs(), "The feed declares entities, which are not expanded"},
      {"an external entity",
       Answer("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
              "<rss><channel><item><link>&x;</link></item></channel></rss>"),
       "The feed declares entities"},
      {"an entity of an external document type",
       Answer("<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"http://x.test/rss.dtd\">"
              "<rss><channel><item><link>https://a.test/&nbsp;</link></item></channel></rss>"),
       "The feed uses an entity it does not declare, \"&nbsp;\""},
      {"an entity without a document type", Rss("<item><link>https://a.test/&nbsp;</link></item>"),
       "The feed is not well-formed XML"},
      {"nesting past the bound", Rss("<item>" + nested), "The feed nests its elements more than"},
      {"bytes that are not UTF-8", Rss("<item><link>https://a.test/\xff\xfe</link></item>"),
       "The feed is not well-formed XML"},
      {"a document cut short", Rss("<item><link>https://a.test/</link></item>").substr(0, 200),
       "The feed ends before its last element is closed"},
      {"HTML", Answer("<html><body><a href=\"https://a.test/\">a</a></body></html>"),
       "The answer is no RSS or Atom feed: its root element is <html>"},
      {"JSON", Answer("{\"results\": []}"), "The feed is not well-formed XML"},
      {"an empty body", Answer(""), "The feed is empty"},
      {"no body at all", "HTTP/1.0 200 OK\r\nContent-Type: text/xml", "The answer ends within"},
      {"markup that never closes", Answer(deep), "The feed is not well-formed XML"},
  };
  for (const Case& c : cases) {
    LinkList links{"left over"};
    std::string reason;
    EXPECT_FALSE(GetFeedLinks(c.answer, kOwn, &links, &reason)) << c.what;
    EXPECT_TRUE(links.empty()) << c.what;
    // Only the beginning is compared, so a case need not repeat the details that follow, such as
    // the bound on nesting. A reason shorter than the expected beginning fails as well.
    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.what << ": " << reason;
    // The next-page reader has no way to report a reason; for a document the link reader refuses
    // it gives an empty string.
    EXPECT_EQ(GetFeedNext(c.answer), "") << c.what;
  }
}

// The address is trimmed and its entities are decoded, but a relative one is handed back relative.
// In RSS only a link in the Atom namespace counts; a plain link element with rel="next" is
// ignored.
TEST(GetFeedNext, TheFeedsOwnNextLinkNotAnItems) {
  const std::pair<std::string, std::string> cases[] = {
      {Atom("<link rel=\"next\" href=\" /s?q=a&amp;page=2 \"/><entry><link href=\"https://a.test/"
            "\"/></entry>"),
       "/s?q=a&page=2"},
      {Rss("<atom:link rel=\"next\" href=\"https://search.test/s?start=10\"/>"),
       "https://search.test/s?start=10"},
      {Atom("<entry><link rel=\"next\" href=\"/not-this\"/></entry>"), ""},
      {Atom("<link rel=\"previous\" href=\"/s?page=1\"/>"), ""},
      {Rss("<link rel=\"next\">/no-atom-link</link>"), ""},
  };
  for (const auto& [answer, next] : cases) EXPECT_EQ(GetFeedNext(answer), next) << answer;
}

TEST(GetJsonLinks, TakesTheUrlOfEachResult) {
  struct Case {
    const char* what;
    std::string body;
    LinkList links;
  };
  // Entries of the wrong kind, such as a number for the url or a bare string in the array, are
  // skipped without failing the answer. Urls outside "results", like the one under "infoboxes",
  // are not taken.
  const Case cases[] = {
      {"the results' urls in order, once, own hosts and non-strings dropped",
       "{\"query\":\"x\",\"results\":[{\"url\":\"https://a.test/1\",\"title\":\"A\"},"
       "{\"url\":\" http://b.test/\\u00e9\"},{\"url\":\"https://a.test/1\"},"
       "{\"url\":\"https://search.test/own\"},{\"url\":7},{\"title\":\"no url\"},\"text\","
       "{\"url\":\"/relative\"}],\"infoboxes\":[{\"urls\":[{\"url\":\"https://c.test/\"}]}]}",
       {"https://a.test/1", "http://b.test/\xc3\xa9"}},
      {"no results", "{\"results\":[],\"answers\":[]}", {}},
  };
  for (const Case& c : cases) {
    LinkList links{"left over"};
    std::string reason;
    EXPECT_TRUE(GetJsonLinks(Answer(c.body), kOwn, &links, &reason)) << c.what << reason;
    EXPECT_EQ(links, c.links) << c.what;
  }
}

TEST(GetJsonLinks, RefusesWhatIsNoMetasearchAnswer) {
  // The brackets balance, so this is valid JSON by its grammar and is refused for its depth alone.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Two reasons are kept apart: text that does not parse, and JSON that parses but has no array
  // named "results" in a root object.
  const std::pair<std::string, std::string> cases[] = {
      {Answer("{\"results\":[{\"url\":\"https://a.test/\"}"), "The answer is no JSON document"},
      {Answer("{\"results\":[{\"url\":\"https://a.test/\xff\"}]}"),
       "The answer is no JSON document"},
      {Answer(deep), "The answer is no JSON document"},
      {Answer("<rss/>"), "The answer is no JSON document"},
      {Answer("[{\"url\":\"https://a.test/\"}]"), "The JSON answer has no \"results\" array"},
      {Answer("{\"results\":{\"url\":\"https://a.test/\"}}"),
       "The JSON answer has no \"results\" array"},
      {"HTTP/1.0 200 OK\r\n", "The answer ends within its header"},
  };
  for (const auto& [answer, prefix] : cases) {
    LinkList links{"left over"};
    std::string reason;
    // The message is cut to 80 characters because the deeply nested case is 200000 brackets long.
    EXPECT_FALSE(GetJsonLinks(answer, kOwn, &links, &reason)) << answer.substr(0, 80);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(reason.substr(0, prefix.size()), prefix) << reason;
  }
}

// A body just over the cap is refused with its size named; one at the cap
// is read. Each item holds one distinct link, padded to a fixed size.
TEST(DocumentCap, FeedsAndJsonAnswersOverTheCapAreRefused) {
  // The format must take exactly one int and fill less than 64 bytes. As the loop stops within 64
  // bytes of the target, an entry and its separator cannot carry the text past it. The eight-digit
  // number makes each link distinct, so none is dropped as a duplicate.
  const auto items = [](std::size_t bytes, const char* entry, const char* separator) {
    std::string text;
    for (int n = 0; text.size() + 64 < bytes; ++n) {
      if (n > 0) text += separator;
      char one[64];
      std::snprintf(one, sizeof one, entry, n);
      text += one;
    }
    return text;
  };
  // The 300 bytes held back cover the 179 that Rss puts around the items; the 20 held back for
  // JSON below cover its 14.
  const auto rss = [&](std::size_t bytes) {
    return Rss(items(bytes - 300, "<item><link>https://r.test/%08d</link></item>", ""));
  };
  const auto json = [&](std::size_t bytes) {
    return Answer("{\"results\":[" + items(bytes - 20, "{\"url\":\"https://r.test/%08d\"}", ",") +
                  "]}");
  };
  for (const bool is_json : {false, true}) {
    const auto read = [&](const std::string& answer, LinkList* links, std::string* reason) {
      return is_json ? GetJsonLinks(answer, kOwn, links, reason)
                     : GetFeedLinks(answer, kOwn, links, reason);
    };
    // The body ends a little below the cap, at most 185 bytes for the feed and 70 for the JSON.
    std::string small = is_json ? json(kMaxDocumentBytes) : rss(kMaxDocumentBytes);
    LinkList links;
    std::string reason;
    EXPECT_TRUE(read(small, &links, &reason)) << reason;
    EXPECT_FALSE(links.empty());
    // Blanks after either document pad its body past the cap.
    std::string_view small_body;
    std::string why;
    ASSERT_TRUE(DocumentBody(small, "feed", &small_body, &why)) << why;
    // The padding below is an unsigned subtraction, which would wrap to a huge length if the body
    // were already more than one byte over the cap.
    ASSERT_LE(small_body.size(), kMaxDocumentBytes);
    // The cap applies to the body without its header, so the padding is counted from the body and
    // brings it to exactly one byte over. Both formats allow trailing blanks, which leaves the
    // size as the only ground for refusal.
    const std::string large = small + std::string(kMaxDocumentBytes + 1 - small_body.size(), ' ');
    EXPECT_FALSE(read(large, &links, &reason));
    // The list still held the links of the successful read, so this shows that a refusal empties
    // it.
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(reason, TooLargeReason(is_json ? "JSON answer" : "feed", kMaxDocumentBytes + 1));
  }
}

}  // namespace
}  // namespace vok::services
