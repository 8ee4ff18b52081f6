// Requests to today's web, end to end over real sockets on loopback: https://
// links from a TLS server whose certificate the tests' own authority signed,
// a certificate nobody vouches for, a run through an HTTP proxy that records
// what it is asked, redirects followed and capped, and Stop, Skip, the
// timeouts and the answer bound over TLS and through the proxy.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/browser_headers.h"
#include "platform/socket.h"
#include "support/cli_process.h"
#include "support/loopback_proxy.h"
#include "support/result_pages.h"
#include "support/test_certificates.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

constexpr const char* kSecureHost = "secure.vok.test";
constexpr const char* kSecureAddress = "127.0.0.4";
constexpr const char* kUntrustedHost = "untrusted.vok.test";
constexpr const char* kUntrustedAddress = "127.0.0.5";
const std::string kUserAgent =
    std::string("User-Agent: Vok/") + VOK_VERSION + "\r\n" + std::string(net::kBrowserHeaderLines);

std::string Redirect(const std::string& status, const std::string& location) {
  return "HTTP/1.1 " + status + "\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

// The small web, a TLS server with a certificate of the tests' authority
// for every name under vok.test, one with a self-signed certificate, and
// the programs' settings that trust the authority.
class WebRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certs.ok()) << certs.error();
    ASSERT_TRUE(web.ok() && secure.Listening() && untrusted.Listening());
    secure.ServeTls(certs.Server());
    untrusted.ServeTls(certs.Server(false));
  }

  settings::NetworkSettings Network() const {
    settings::NetworkSettings network = SmallWebNetwork(web);
    network.resolve[kSecureHost] = kSecureAddress;
    network.resolve[kUntrustedHost] = kUntrustedAddress;
    network.ca_files = {certs.ca_file()};
    return network;
  }
  std::string SecureLink(const std::string& path) const {
    return "https://" + std::string(kSecureHost) + ":" + std::to_string(secure.port()) + path;
  }
  std::string SecureHostHeader() const {
    return "Host: " + std::string(kSecureHost) + ":" + std::to_string(secure.port());
  }
  // The secure server's answer for a path; 404 for any other.
  void RouteSecure(const std::string& path, const Reply& reply) { secure_routes[path] = reply; }

  const TestCertificates& certs = TestCertificates::Get();
  SmallWeb web;
  std::map<std::string, Reply> secure_routes;
  LoopbackServer secure{
      [this](const std::string& request) {
        const auto found = secure_routes.find(LoopbackServer::PathOf(request));
        return found != secure_routes.end() ? found->second
                                            : Reply::Answer(HttpAnswer("none", "404 Not Found"));
      },
      LoopbackServer::kDefaultDeadlineMs, QHostAddress(QString::fromLatin1(kSecureAddress))};
  LoopbackServer untrusted{Reply::Answer(HttpAnswer("never sent")),
                           LoopbackServer::kDefaultDeadlineMs,
                           QHostAddress(QString::fromLatin1(kUntrustedAddress))};
};

TEST_F(WebRequestsTest, HttpsLinksComeOverTlsAndAnUntrustedCertificateFailsWithItsReason) {
  const std::string secure_link = SecureLink("/a.htm");
  const std::string untrusted_link =
      "https://" + std::string(kUntrustedHost) + ":" + std::to_string(untrusted.port()) + "/b.htm";
  const std::string plain_link = SimLink("ok.htm");
  RouteSecure("/a.htm", Reply::Answer(HttpAnswer("<p>over TLS</p>")));
  web.ServeResults({secure_link, untrusted_link, plain_link});
  RunRig rig(web, Network());
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());

  EXPECT_EQ(rig.log.lines(),
            Concat({RunRig::ResultPage(), rig.Stored(secure_link, 0),
                    RunRig::Failed(untrusted_link,
                                   "Failed to connect: certificate not trusted: The certificate "
                                   "is self-signed, and untrusted"),
                    rig.Stored(plain_link, 1), rig.Finished()}));
  EXPECT_EQ(ReadFile(rig.Out("prefix0.htm")), "<p>over TLS</p>" + BottomLink(secure_link));
  EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")),
            rig.Header() + "Failed to connect with: " + untrusted_link + "<br>\r\n");
  // The https:// link is asked with a modern request; the service and the
  // http:// link as ever.
  EXPECT_EQ(secure.requests(), (Lines{"GET /a.htm HTTP/1.0\r\n" + SecureHostHeader() + "\r\n" +
                                      kUserAgent + "\r\n\r\n"}));
  EXPECT_EQ(web.simulator().request_lines(), (Lines{"GET /ok.htm HTTP/1.0"}));
  EXPECT_EQ(web.service().received(0), std::string("GET ") + kFirstQueryPath + " HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(untrusted.requests().empty());
  EXPECT_EQ(untrusted.failed_handshakes(), 1);
}

// A page over TLS read to the close is whole only when the server ended
// the TLS stream with its close_notify: a TCP connection ended without it
// may have been cut by anyone on the way, and the page fails. A page whose
// Content-Length came is whole either way.
TEST_F(WebRequestsTest, APageReadToTheCloseOfATlsStreamNeedsItsCloseNotify) {
  const std::string cut = SecureLink("/cut.htm"), whole = SecureLink("/whole.htm"),
                    counted = SecureLink("/counted.htm");
  const std::string unframed = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>part";
  RouteSecure("/cut.htm", Reply::Cut(unframed));
  RouteSecure("/whole.htm", Reply::Answer(unframed));
  RouteSecure("/counted.htm", Reply::Cut("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<p>part"));
  web.ServeResults({cut, whole, counted});
  RunRig rig(web, Network());
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());

  EXPECT_EQ(rig.log.lines(),
            Concat({RunRig::ResultPage(),
                    RunRig::Failed(
                        cut, std::string("Failed to get page: ") + platform::kTlsTruncatedText),
                    rig.Stored(whole, 0), rig.Stored(counted, 1), rig.Finished()}));
  EXPECT_EQ(ReadFile(rig.Out("prefix0.htm")), "<p>part" + BottomLink(whole));
  EXPECT_EQ(ReadFile(rig.Out("prefix1.htm")), "<p>part" + BottomLink(counted));
  EXPECT_FALSE(FileExists(rig.Out("prefix2.htm")));
}

// Five redirects are followed, across hosts and from https:// to http://;
// the sixth fails the link. The index keeps the link as the result page
// gave it, the page's link back names where the page was found.
TEST_F(WebRequestsTest, RedirectsAreFollowedAndCapped) {
  const std::string moved = SecureLink("/moved");
  const std::string looping = SecureLink("/loop0");
  RouteSecure("/moved", Reply::Answer(Redirect("301 Moved Permanently", "/moved-again")));
  RouteSecure(
      "/moved-again",
      Reply::Answer(Redirect("308 Permanent Redirect",
                             "http://pages.vok.test:" + std::to_string(web.port()) + "/ok.htm")));
  for (int i = 0; i <= 5; ++i) {
    RouteSecure("/loop" + std::to_string(i),
                Reply::Answer(Redirect("302 Found", "loop" + std::to_string(i + 1))));
  }
  web.ServeResults({moved, looping});
  RunRig rig(web, Network());
  rig.view.link_placement = 0;
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());

  const std::string arrived = "http://pages.vok.test:" + std::to_string(web.port()) + "/ok.htm";
  Lines looped = {"", "    Connecting with " + looping};
  for (int i = 1; i <= 5; ++i)
    looped.push_back("    Redirected to " + SecureLink("/loop" + std::to_string(i)));
  looped.push_back("    Failed to get page: More than 5 redirects");
  EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(),
                                     {"", "    Connecting with " + moved,
                                      "    Redirected to " + SecureLink("/moved-again"),
                                      "    Redirected to " + arrived,
                                      "    Page written to file: " + rig.Out("prefix0.htm")},
                                     looped,
                                     rig.Finished()}));
  const std::string page = ReadFile(rig.Out("prefix0.htm"));
  EXPECT_EQ(page.rfind("<A HREF=\"" + arrived + "\"><b>Original File</b></A><br><br>\r\n", 0), 0u)
      << page;
  EXPECT_EQ(ReadFile(rig.Out("fetched.htm")), rig.Header() + IndexEntry(0, moved) + "<BR><BR>\r\n");
  EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")),
            rig.Header() + "Query failed: " + looping + "<br>\r\n");
  EXPECT_EQ(secure.connections(), 2 + 6);
}

// The five services' http:// links are asked as ever unless modern
// requests are switched on: then they get the headers and their redirects
// are followed too.
TEST_F(WebRequestsTest, AClassicLinkIsStoredAsItAnswersUnlessModernRequestsAreOn) {
  const std::string link = PageLink("old.htm");
  web.Route("/old.htm", Reply::Answer(Redirect("301 Moved Permanently", SecureLink("/new.htm"))));
  RouteSecure("/new.htm", Reply::Answer(HttpAnswer("new home")));
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern);
    web.ServeResults({link});
    settings::NetworkSettings network = Network();
    network.modern_requests = modern;
    RunRig rig(web, network);
    rig.controller.RunSearch();
    const std::string body =
        ReceivedBody(rig.Out("prefix0.htm"), modern ? SecureLink("/new.htm") : link);
    EXPECT_EQ(body, modern ? "new home" : "") << body;
    const std::string asked = web.service().requests().back();
    EXPECT_EQ(asked.find("User-Agent"), modern ? asked.find(kUserAgent) : std::string::npos);
  }
}

// Through the proxy: the service and the http:// link by their absolute
// addresses, the https:// link in a tunnel, and the program resolves none
// of their names itself.
TEST_F(WebRequestsTest, ARunThroughAProxyAsksForAbsoluteAddressesAndTunnelsTls) {
  LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Listening());
  for (const auto& [name, address] : Network().resolve) proxy.Resolve(name, address);
  const std::string secure_link = SecureLink("/a.htm");
  const std::string plain_link = SimLink("ok.htm");
  RouteSecure("/a.htm", Reply::Answer(HttpAnswer("secret")));
  web.ServeResults({plain_link, secure_link});
  settings::NetworkSettings network = Network();
  network.resolve.clear();
  network.http_proxy = network.tunnel_proxy = {"127.0.0.1", proxy.port()};
  RunRig rig(web, network);
  rig.controller.RunSearch();
  ASSERT_TRUE(rig.controller.finished());

  const std::string port = std::to_string(web.port());
  const std::string tunnel = std::string(kSecureHost) + ":" + std::to_string(secure.port());
  EXPECT_EQ(proxy.RequestLines(),
            (Lines{"GET http://altavista.test:" + port + kFirstQueryPath + " HTTP/1.0",
                   "GET http://pages.vok.test:" + port + "/ok.htm HTTP/1.0",
                   "CONNECT " + tunnel + " HTTP/1.1"}));
  EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(), rig.Stored(plain_link, 0),
                                     rig.Stored(secure_link, 1), rig.Finished()}));
  EXPECT_EQ(ReadFile(rig.Out("prefix1.htm")), "secret" + BottomLink(secure_link));
  EXPECT_EQ(web.service().RequestLines(),
            (Lines{std::string("GET ") + kFirstQueryPath + " HTTP/1.0"}));
}

// A wait of a TLS connection or one through the proxy ends on Skip, on Stop
// or at its time-out like any other; a result page past the bound fails
// over TLS too.
TEST_F(WebRequestsTest, StopSkipTimeoutsAndTheAnswerBoundHoldOverTlsAndThroughTheProxy) {
  RouteSecure("/stall.htm", Reply::Stall());
  const std::string stalled = SecureLink("/stall.htm");

  struct Case {
    const char* name;
    bool through_proxy;
    const char* page_timeout;
    std::function<void(run::RunController&)> press;  // at the stalled wait; none: let it run out
    std::string message;
  };
  const Case cases[] = {
      {"skip over TLS", false, "30", [](run::RunController& c) { c.RequestSkip(); },
       "    Skip button pressed"},
      {"stop over TLS", false, "30", [](run::RunController& c) { c.RequestStop(); },
       "    Stop button pressed"},
      {"time-out over TLS", false, "1", nullptr, "    Failed to get page: Operation timed out"},
      {"skip in a tunnel", true, "30", [](run::RunController& c) { c.RequestSkip(); },
       "    Skip button pressed"},
      {"time-out in a tunnel", true, "1", nullptr, "    Failed to connect: Operation timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackProxy proxy;
    proxy.StallTunnels(true);
    settings::NetworkSettings network = Network();
    if (c.through_proxy) network.tunnel_proxy = {"127.0.0.1", proxy.port()};
    web.ServeResults({stalled, SimLink("ok.htm")});
    RunRig rig(web, network);
    rig.view.fields.page_timeout_text = c.page_timeout;
    const std::size_t asked_before = secure.requests().size();
    QElapsedTimer since_press;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool waiting =
          rig.core.tls.Busy() && (c.through_proxy ? proxy.requests().size() == 1
                                                  : secure.requests().size() > asked_before);
      if (!c.press || since_press.isValid() || !waiting) return;
      since_press.start();
      c.press(rig.controller);
    });
    poll.start(1);
    QElapsedTimer run_time;
    run_time.start();
    rig.controller.RunSearch();
    ASSERT_TRUE(rig.controller.finished());
    const Lines& lines = rig.log.lines();
    const auto at = std::find(lines.begin(), lines.end(), "    Connecting with " + stalled);
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), c.message);
    const bool stopped = c.message == "    Stop button pressed";
    // The run goes on with the next link, but after a Stop.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "    Connecting with " + SimLink("ok.htm")) !=
                  lines.end(),
              !stopped);
    EXPECT_LT(run_time.elapsed(), 10000);
  }

  // A service of the user's own over TLS whose result page is longer than
  // the bound.
  services::OwnService own;
  own.name = "Secure search";
  own.tls = true;
  own.host = kSecureHost;
  own.port = secure.port();
  own.query_path = "/search?q={terms}";
  RouteSecure("/search?q=vok", Reply::Answer(HttpAnswer(std::string(5000, 'x'))));
  settings::NetworkSettings network = Network();
  network.services.own_services = {own};
  network.max_answer_bytes = 1000;
  RunRig rig(web, network);
  rig.view.fields.database_name = own.name;
  rig.controller.RunSearch();
  const Lines& lines = rig.log.lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Failed to get links: Answer larger than 1000 bytes"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Too many errors"), lines.end());
}

// vok-cli through the proxy, with the authority from the command line.
TEST_F(WebRequestsTest, VokCliTakesTheProxyAndTheAuthorityFromItsCommandLine) {
  LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Listening());
  for (const auto& [name, address] : Network().resolve) proxy.Resolve(name, address);
  const std::string secure_link = SecureLink("/a.htm");
  RouteSecure("/a.htm", Reply::Answer(HttpAnswer("from the command line")));
  web.ServeResults({secure_link});
  TempDir home;
  WriteFile(home.File("services.ini"),
            "[altavista]\nhost=" + std::string(kServiceHost) +
                "\nown_domain=" + TestServiceSettings().altavista_own_domain + "\n");
  CliProcess cli({"--services", home.File("services.ini"), "--port", std::to_string(web.port()),
                  "--proxy", "127.0.0.1:" + std::to_string(proxy.port()), "--ca-file",
                  certs.ca_file(), "-o", home.File("out"), "-q", "vok"},
                 home.path());
  ASSERT_TRUE(cli.WaitForExit(30000));
  EXPECT_EQ(cli.exit_code(), 0) << cli.err();
  EXPECT_EQ(proxy.RequestLines().size(), 2u);
  EXPECT_EQ(ReadFile(home.File("out/prefix0.htm")),
            "from the command line" + BottomLink(secure_link));

  CliProcess untrusting(
      {"--services", home.File("services.ini"), "--port", std::to_string(web.port()), "--proxy",
       "127.0.0.1:" + std::to_string(proxy.port()), "-o", home.File("out"), "-q", "vok"},
      home.path());
  ASSERT_TRUE(untrusting.WaitForExit(30000));
  const std::vector<std::string> lines = untrusting.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "    Failed to connect: certificate not trusted: The issuer certificate of a "
                      "locally looked up certificate could not be found; No certificates could be "
                      "verified"),
            lines.end())
      << untrusting.out();

  CliProcess bad_proxy({"--proxy", "socks5://127.0.0.1:1080", "vok"}, home.path());
  ASSERT_TRUE(bad_proxy.WaitForExit(30000));
  EXPECT_EQ(bad_proxy.exit_code(), 2);
  EXPECT_NE(bad_proxy.err().find("is not an HTTP proxy"), std::string::npos) << bad_proxy.err();
}

}  // namespace
}  // namespace vok::testing
