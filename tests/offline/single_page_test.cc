// Pages made one file: the requisites named in page order, fetched by the
// caller, embedded as data: addresses within the limits, and nothing left
// that would reach the network.
#include "offline/single_page.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "offline_rig.h"

namespace vok::offline {
namespace {

struct Served {
  std::string type;
  std::string body;
};

std::string Base64(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Drives a copy as the fetcher does, answering from a table; what the table
// lacks fails with "Failed to connect". Before each requisite it looks
// ahead (Upcoming), as a fetcher that asks for several at once does: what
// it sees must be what Next() then names, in that order.
struct CopyRun {
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> upcoming;  // seen before each asked
  std::string page;
  std::vector<LeftOut> left_out;
  std::string summary;
};

// Every look-ahead of run names the requisites asked next, in their order.
void ExpectLookAheadsCameTrue(const CopyRun& run) {
  for (std::size_t i = 0; i < run.upcoming.size(); ++i) {
    const std::vector<std::string>& seen = run.upcoming[i];
    if (i == run.asked.size()) {
      EXPECT_TRUE(seen.empty()) << "a look-ahead past the last requisite";
      continue;
    }
    ASSERT_FALSE(seen.empty()) << "no look-ahead before " << run.asked[i];
    const std::size_t end = std::min(run.asked.size(), i + seen.size());
    EXPECT_EQ(seen, std::vector<std::string>(run.asked.begin() + static_cast<std::ptrdiff_t>(i),
                                             run.asked.begin() + static_cast<std::ptrdiff_t>(end)))
        << "before requisite " << i;
  }
}

CopyRun Copy(std::string_view page, const std::map<std::string, Served>& site,
             const SinglePageLimits& limits = {}, std::size_t stop_after = SIZE_MAX) {
  const LinkContext context = ContextFor("http://site.test/dir/page.htm");
  SinglePage copy(page, context, limits);
  CopyRun run;
  while (run.asked.size() < stop_after) {
    std::vector<std::string> seen;
    for (const Requisite& ahead : copy.Upcoming(SIZE_MAX)) seen.push_back(ahead.address);
    run.upcoming.push_back(std::move(seen));
    const auto requisite = copy.Next();
    if (!requisite) break;
    run.asked.push_back(requisite->address);
    FetchedRequisite fetched;
    if (const auto found = site.find(requisite->address); found != site.end()) {
      fetched.ok = true;
      fetched.content_type = found->second.type;
      fetched.bytes = found->second.body;
    } else {
      fetched.reason = "Failed to connect";
    }
    copy.Deliver(std::move(fetched));
  }
  run.page = copy.Finish();
  run.left_out = copy.left_out();
  run.summary = copy.Summary();
  // Only what was fetched till a stop can be checked against the look-aheads.
  if (stop_after == SIZE_MAX) ExpectLookAheadsCameTrue(run);
  return run;
}

const std::string kPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src data: 'unsafe-inline'; font-src data:; media-src data:\">";

TEST(SinglePage, EmbedsEveryKindOfRequisiteInPageOrder) {
  const std::map<std::string, Served> site = {
      {"http://site.test/dir/a.png", {"image/png", "PNG-A"}},
      {"http://site.test/dir/b1.png", {"image/png", "PNG-B1"}},
      {"http://site.test/dir/lazy.png", {"image/png", "PNG-LAZY"}},
      {"http://site.test/dir/pic.webp", {"image/webp", "WEBP"}},
      {"http://site.test/dir/poster.jpg", {"image/jpeg", "JPEG"}},
      {"http://site.test/favicon.ico", {"image/x-icon", "ICO"}},
      {"http://site.test/dir/bg.png", {"image/png", "PNG-BG"}},
      {"http://site.test/css/main.css",
       {"text/css", "@import \"more.css\"; body{background:url(../img/tile.png)}"}},
      {"http://site.test/css/more.css", {"text/css", "@font-face{src:url(f.woff)}"}},
      {"http://site.test/img/tile.png", {"image/png", "TILE"}},
      {"http://site.test/css/f.woff", {"font/woff", "WOFF"}},
  };
  const std::string page =
      "<html><head><link rel=\"shortcut icon\" href=\"/favicon.ico\">"
      "<link rel=stylesheet href=\"/css/main.css\" integrity=\"sha384-x\"></head>"
      "<body><img src=a.png><img srcset=\"b2.png 2x, b1.png 1x\">"
      "<img src=\"data:image/gif;base64,R0lG\" data-src=lazy.png>"
      "<picture><source srcset=\"pic.webp\"></picture><video poster=poster.jpg></video>"
      "<div style=\"background:url(bg.png)\"></div><a href=a.png>a</a></body></html>";
  const CopyRun run = Copy(page, site);
  EXPECT_EQ(run.asked, (std::vector<std::string>{
                           "http://site.test/favicon.ico", "http://site.test/css/main.css",
                           "http://site.test/dir/a.png", "http://site.test/dir/b1.png",
                           "http://site.test/dir/lazy.png", "http://site.test/dir/pic.webp",
                           "http://site.test/dir/poster.jpg", "http://site.test/dir/bg.png",
                           "http://site.test/css/more.css", "http://site.test/img/tile.png",
                           "http://site.test/css/f.woff"}));
  const std::string more =
      "data:text/css;base64," +
      Base64("@font-face{src:url(\"data:font/woff;base64," + Base64("WOFF") + "\")}");
  const std::string main =
      "data:text/css;base64," +
      Base64("@import \"" + more + "\"; body{background:url(\"data:image/png;base64," +
             Base64("TILE") + "\")}");
  const std::string png_a = "data:image/png;base64," + Base64("PNG-A");
  EXPECT_EQ(
      run.page,
      "<html><head>" + kPolicy + "<link rel=\"shortcut icon\" href=\"data:image/x-icon;base64," +
          Base64("ICO") + "\"><link rel=stylesheet href=\"" + main + "\" ></head><body>" +
          "<img src=\"" + png_a + "\"><img srcset=\"data:image/png;base64," + Base64("PNG-B1") +
          "\"><img src=\"data:image/png;base64," + Base64("PNG-LAZY") +
          "\" ><picture><source srcset=\"data:image/webp;base64," + Base64("WEBP") +
          "\"></picture><video poster=\"data:image/jpeg;base64," + Base64("JPEG") +
          "\"></video><div style=\"background:url(&quot;data:image/png;base64," + Base64("PNG-BG") +
          "&quot;)\"></div><a href=\"http://site.test/dir/a.png\">a</a></body></html>");
  EXPECT_TRUE(run.left_out.empty());
  EXPECT_EQ(run.summary, "11 requisites embedded, 0 left out");
}

TEST(SinglePage, RemovesWhatWouldRunOrReachTheNetwork) {
  const std::string page =
      "<head><meta charset=utf-8><meta http-equiv=refresh content=\"0;url=x\">"
      "<base href=\"/other/\"><script src=j.js></script><script>alert(1)</script></head>"
      "<body onload=\"go()\"><a href=x onclick='y()'>x</a><noscript>n</noscript>";
  const CopyRun run = Copy(page, {});
  EXPECT_EQ(run.page,
            "<head><meta charset=utf-8>" + kPolicy +
                "</head><body ><a href=\"http://site.test/other/x\" >x</a><noscript>n</noscript>");
  EXPECT_TRUE(run.asked.empty());
  EXPECT_EQ(run.summary, "0 requisites embedded, 0 left out");
}

TEST(SinglePage, LeavesOutWhatFailsOrExceedsTheLimitsAndStoresThePage) {
  const std::map<std::string, Served> site = {
      {"http://site.test/dir/big.png", {"image/png", std::string(2000, 'B')}},
      {"http://site.test/dir/ok.png", {"image/png", "OK"}},
      {"http://site.test/dir/late.png", {"image/png", std::string(700, 'L')}},
  };
  SinglePageLimits limits;
  limits.max_requisite_bytes = 1000;
  limits.max_page_bytes = 2000;
  const std::string page =
      "<img src=big.png><img src=gone.png><img src=ok.png><img srcset=\"late.png 1x\">"
      "<img src=late.png>";
  const CopyRun run = Copy(page, site, limits);
  ASSERT_EQ(run.left_out.size(), 3u);
  EXPECT_EQ(run.left_out[0].address, "http://site.test/dir/big.png");
  EXPECT_EQ(run.left_out[0].reason, "Larger than 1000 bytes");
  EXPECT_EQ(run.left_out[1].address, "http://site.test/dir/gone.png");
  EXPECT_EQ(run.left_out[1].reason, "Failed to connect");
  // The second use of late.png would take the page over its limit.
  EXPECT_EQ(run.left_out[2].address, "http://site.test/dir/late.png");
  EXPECT_EQ(run.left_out[2].reason, "Would make the page larger than 2000 bytes");
  EXPECT_NE(run.page.find("<img src=\"http://site.test/dir/big.png\">"), std::string::npos);
  EXPECT_NE(run.page.find("<img src=\"data:image/png;base64,T0s=\">"), std::string::npos);
  EXPECT_NE(run.page.find("<img srcset=\"data:image/png;base64,"), std::string::npos);
  EXPECT_NE(run.page.find("<img src=\"http://site.test/dir/late.png\">"), std::string::npos);
  EXPECT_EQ(run.summary, "2 requisites embedded, 3 left out");
}

TEST(SinglePage, WhatWasNotFetchedWhenTheFetcherStoppedIsLeftOut) {
  const std::map<std::string, Served> site = {{"http://site.test/dir/1.png", {"image/png", "1"}}};
  const CopyRun run =
      Copy("<img src=1.png><img src=2.png><img srcset=\"3.png 480w\">", site, {}, 1);
  EXPECT_EQ(run.asked.size(), 1u);
  ASSERT_EQ(run.left_out.size(), 2u);
  EXPECT_EQ(run.left_out[0].reason, "Not fetched");
  // A srcset whose image is missing goes, so that the browser takes src.
  EXPECT_NE(run.page.find("<img >"), std::string::npos) << run.page;
  EXPECT_EQ(run.summary, "1 requisite embedded, 2 left out");
}

// The look-ahead holds no more than it is asked for, names nothing itself,
// and learns a sheet's own requisites once the sheet is delivered.
TEST(SinglePage, LooksAheadWithoutNaming) {
  const LinkContext context = ContextFor("http://site.test/dir/page.htm");
  SinglePage copy("<link rel=stylesheet href=s.css><img src=1.png><img src=2.png>", context, {});
  const auto addresses = [](const std::vector<Requisite>& requisites) {
    std::vector<std::string> out;
    for (const Requisite& requisite : requisites) out.push_back(requisite.address);
    return out;
  };
  const std::string dir = "http://site.test/dir/";
  EXPECT_EQ(addresses(copy.Upcoming(2)), (std::vector<std::string>{dir + "s.css", dir + "1.png"}));
  EXPECT_EQ(addresses(copy.Upcoming(2)), addresses(copy.Upcoming(2)));
  ASSERT_EQ(copy.Next()->address, dir + "s.css");
  EXPECT_EQ(copy.Upcoming(8).size(), 2u);
  FetchedRequisite sheet{true, "a{background:url(3.png)}", "text/css", ""};
  copy.Deliver(std::move(sheet));
  const std::vector<Requisite> after = copy.Upcoming(8);
  EXPECT_EQ(addresses(after),
            (std::vector<std::string>{dir + "1.png", dir + "2.png", dir + "3.png"}));
  EXPECT_EQ(after.back().kind, RequisiteKind::kStyleFile);
  EXPECT_TRUE(copy.Upcoming(0).empty());
}

TEST(SinglePage, ImportLoopsAndDepthAreBounded) {
  const std::map<std::string, Served> site = {
      {"http://site.test/a.css", {"text/css; charset=ISO-8859-2", "@import 'b.css'; a{}"}},
      {"http://site.test/b.css", {"text/css", "@import 'a.css'; b{}"}},
  };
  const CopyRun run = Copy("<link rel=stylesheet href=/a.css>", site);
  EXPECT_EQ(run.asked.size(), 2u);
  const std::string b = "data:text/css;base64," + Base64("@import \"http://site.test/a.css\"; b{}");
  EXPECT_NE(run.page.find("href=\"data:text/css;charset=ISO-8859-2;base64," +
                          Base64("@import \"" + b + "\"; a{}") + "\""),
            std::string::npos)
      << run.page;

  std::map<std::string, Served> chain;
  for (int i = 0; i < 12; ++i) {
    chain["http://site.test/" + std::to_string(i) + ".css"] = {
        "text/css", "@import '" + std::to_string(i + 1) + ".css';"};
  }
  const CopyRun deep = Copy("<style>@import '/0.css';</style>", chain);
  EXPECT_EQ(deep.asked.size(), 8u);
  ASSERT_EQ(deep.left_out.size(), 1u);
  EXPECT_EQ(deep.left_out[0].reason, "Imported more than 8 deep");
}

// The fixture set: a page whose look depends on every kind of requisite,
// served from its folder as http://site.test/dir/.
TEST(SinglePage, EmbedsTheWholeFixtureSet) {
  const std::string folder = std::string(VOK_SOURCE_DIR) + "/tests/offline/fixtures/";
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string page = read(folder + "page.htm");
  ASSERT_FALSE(page.empty());
  const LinkContext context = ContextFor("http://site.test/dir/page.htm");
  SinglePage copy(page, context, {});
  std::vector<std::string> asked;
  while (const auto requisite = copy.Next()) {
    const std::string prefix = "http://site.test/dir/";
    ASSERT_TRUE(requisite->address.starts_with(prefix)) << requisite->address;
    const std::string path = requisite->address.substr(prefix.size());
    asked.push_back(path);
    FetchedRequisite fetched;
    fetched.bytes = read(folder + path);
    fetched.ok = !fetched.bytes.empty();
    fetched.content_type = path.ends_with(".css")   ? "text/css"
                           : path.ends_with(".ttf") ? "font/ttf"
                                                    : "image/svg+xml";
    copy.Deliver(std::move(fetched));
  }
  const std::string single = copy.Finish();
  EXPECT_EQ(asked, (std::vector<std::string>{"icon.svg", "css/main.css", "img/stripe.svg",
                                             "img/red.svg", "img/green.svg", "img/blue.svg",
                                             "img/yellow.svg", "img/poster.svg", "css/more.css",
                                             "img/tile.svg", "font/squares.ttf"}));
  EXPECT_TRUE(copy.left_out().empty());
  EXPECT_EQ(copy.Summary(), "11 requisites embedded, 0 left out");
  // Nothing of the site is named any more but the link to the other page
  // and the img src values a browser never loads (a srcset, a picture's
  // source takes their place).
  std::size_t at = 0;
  std::size_t named = 0;
  while ((at = single.find("http://site.test/", at)) != std::string::npos) {
    ++named;
    ++at;
  }
  EXPECT_EQ(named, 3u) << single;
  EXPECT_NE(single.find("<a href=\"http://site.test/dir/other.htm\">"), std::string::npos);
  EXPECT_EQ(single.find("blue.svg"), std::string::npos);
}

}  // namespace
}  // namespace vok::offline
