// Result pages that carry line breaks, tabs and markup inside their links:
// every request still reaches the server as exactly one request line and the
// empty line after it, and no markup of a link reaches the index or the
// bad-links file.
#include <gtest/gtest.h>

#include <string>

#include "support/result_pages.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

TEST(RequestSafety, LineBreaksInLinksNeverSplitARequestAndMarkupNeverReachesTheFiles) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  // The line break is dropped and the rest stays in the path, space included:
  // "a.htm\r\nX-Injected: 1" is asked for as "/a.htmX-Injected: 1".
  const std::string injected = PageLink("a.htm\r\nX-Injected: 1");
  const std::string tabbed = PageLink("b\t.htm");
  const std::string second_request = PageLink("c.htm\n\nGET /evil HTTP/1.0");
  const std::string script = PageLink("<script>alert(1)</script>.htm");
  // Fails at the connect, so its markup reaches the bad-links file by the failure message, while
  // skipped_script gets there by the skip message.
  const std::string refused_script = "http://" + std::string(kRefusedHost) + "/<script>x</script>";
  const std::string skipped_script = PageLink("<script>skip</script>");
  const std::string next = "/next\r\nX-Next: 1";
  web.Route(
      kFirstQueryPath,
      Reply::Answer(HttpAnswer(ResultPageBody(
          "Alta Vista", {injected, tabbed, second_request, script, refused_script, skipped_script},
          next))));
  // Keyed by the next link as it is requested, without its line break. The page behind it lists no
  // links.
  web.Route("/nextX-Next: 1", Reply::Answer(HttpAnswer(ResultPageBody("Alta Vista", {}))));
  RunRig rig(web);
  // Links count from 1, so the range 6 to 6 leaves out just skipped_script.
  rig.view.fields.skip_from_text = "6";
  rig.view.fields.skip_to_text = "6";
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());

  // Seven addresses are on offer besides the query, but the refused and the skipped link send
  // nothing to the service, which leaves six lines.
  const Lines lines = {"GET /cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok HTTP/1.0",
                       "GET /a.htmX-Injected: 1 HTTP/1.0",
                       "GET /b.htm HTTP/1.0",
                       "GET /c.htmGET /evil HTTP/1.0 HTTP/1.0",
                       "GET /<script>alert(1)</script>.htm HTTP/1.0",
                       "GET /nextX-Next: 1 HTTP/1.0"};
  // Each request has its own connection, so a matching count lets the loop pair connection i with
  // line i.
  ASSERT_EQ(web.service().connections(), static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(web.service().received(static_cast<int>(i)), lines[i] + "\r\n\r\n") << i;

  // The escaped form must be present too, or a file that lost the link would pass.
  for (const char* file : {"fetched.htm", "badlinks.htm"}) {
    const std::string text = ReadFile(rig.Out(file));
    EXPECT_EQ(text.find("<script"), std::string::npos) << file;
    EXPECT_NE(text.find("&lt;script&gt;"), std::string::npos) << file;
  }
  EXPECT_EQ(
      ReadFile(rig.Out("badlinks.htm")),
      rig.Header() +
          "Failed to connect with: http://refused.vok.test/&lt;script&gt;x&lt;/script&gt;<br>\r\n" +
          "Skipped: http://pages.test/&lt;script&gt;skip&lt;/script&gt;<br>\r\n");
}

}  // namespace
}  // namespace vok::testing
