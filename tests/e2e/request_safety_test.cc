// Result pages that carry line breaks, tabs and markup inside their links:
// every request still reaches the server as exactly one request line and the
// empty line after it, and no markup of a link reaches the index or the
// bad-links file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cli_process.h"
#include "support/result_pages.h"
#include "support/temp_dir.h"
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

// A user name and password in a link are never sent, and never written
// anywhere: a link that names them, and a redirect to one, fail before
// anything goes out; the log, standard output and every file of the run
// show the address without them.
TEST(RequestSafety, AUserNameAndPasswordInALinkAreNeitherSentNorWritten) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  const std::string port = std::to_string(web.port());
  const std::string with_secret = "http://me:secret@pages.vok.test/ok.htm";
  // The scripted service under a name that is not its own domain's.
  const std::string moved = "http://moved.vok.test/moved";
  const std::string skipped = "http://skip:secret@pages.vok.test/skipped.htm";
  web.ServeResults({with_secret, moved, skipped, SimLink("ok.htm")});
  web.Route("/moved", Reply::Answer("HTTP/1.1 302 Found\r\nLocation: "
                                    "HTTPS://you:secret@pages.vok.test:" +
                                    port + "/x.htm\r\nContent-Length: 0\r\n\r\n"));
  TempDir home;
  std::string services = "[altavista]\nhost=" + std::string(kServiceHost) +
                         "\nown_domain=" + TestServiceSettings().altavista_own_domain +
                         "\n[resolve]\n";
  for (const auto& [name, address] : web.Names()) services += name + "=" + address + "\n";
  services += "moved.vok.test=" + std::string(kServiceAddress) + "\n";
  WriteFile(home.File("services.ini"), services);
  const std::string out = home.File("out");
  CliProcess cli({"--services", home.File("services.ini"), "--port", port, "--modern", "-o", out,
                  "--skip-from", "3", "--skip-to", "3", "vok"},
                 home.path());
  ASSERT_TRUE(cli.WaitForExit(30000));
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();

  const std::string refused =
      "    Failed to connect: A user name and password in a link are not sent";
  const Lines expected[] = {
      {"    Connecting with http://pages.vok.test/ok.htm", refused},
      {"    Connecting with " + moved,
       "    Redirected to https://pages.vok.test:" + port + "/x.htm", refused},
      {"    Skipping http://pages.vok.test/skipped.htm"},
  };
  const Lines lines = cli.Lines();
  for (const Lines& part : expected)
    EXPECT_NE(std::search(lines.begin(), lines.end(), part.begin(), part.end()), lines.end())
        << part.front() << "\n"
        << cli.out();
  EXPECT_EQ(cli.out().find("secret"), std::string::npos) << cli.out();
  EXPECT_EQ(cli.err().find("secret"), std::string::npos) << cli.err();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    ++files;
    const std::string text = ReadFile(entry.path().string());
    EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path() << "\n" << text;
  }
  EXPECT_EQ(files, 3);  // the page of the one good link, the index, the bad links
  const std::string bad_links = ReadFile(out + "/badlinks.htm");
  for (const std::string& line :
       Lines{"Failed to connect with: http://pages.vok.test/ok.htm<br>\r\n",
             "Failed to connect with: " + moved + "<br>\r\n",
             "Skipped: http://pages.vok.test/skipped.htm<br>\r\n"})
    EXPECT_NE(bad_links.find(line), std::string::npos) << line << bad_links;
  // Only the good link reached the pages' server.
  EXPECT_EQ(web.simulator().request_lines(), (Lines{"GET /ok.htm HTTP/1.0"}));
}

}  // namespace
}  // namespace vok::testing
