// The page fetcher over a scripted socket: the request it makes, directly
// and through a proxy, the redirects it follows, the deadline its hops
// share and the ways it fails.
#include "run/page_fetch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "net/browser_headers.h"
#include "support/fake_clock.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/scripted_socket.h"

namespace vok::run {
namespace {

using testing::HttpAnswer;
using testing::ScriptedSocket;
using Lines = std::vector<std::string>;
using Read = PageFetch::Read;
using Outcome = PageFetch::Outcome;

constexpr int kTimeoutMs = 20000;
const std::string kUserAgent =
    std::string("User-Agent: Vok/") + VOK_VERSION + "\r\n" + std::string(net::kBrowserHeaderLines);

std::string Modern(const std::string& line_target, const std::string& host) {
  return "GET " + line_target + " HTTP/1.0\r\nHost: " + host + "\r\n" + kUserAgent + "\r\n\r\n";
}

std::string Redirect(const std::string& status, const std::string& location) {
  return "HTTP/1.0 " + status + "\r\nLocation: " + location + "\r\n\r\nmoved";
}

struct Fixture {
  ScriptedSocket socket;
  Transport transport{socket};
  testing::RecordingLog log;
  PageFetch fetch{transport, log};
  Lines redirects;

  PageFetch::Rules Rules(bool modern, Read read) {
    PageFetch::Rules rules;
    rules.modern = modern;
    rules.timeout_ms = kTimeoutMs;
    rules.read = read;
    rules.on_redirect = [this](const std::string& address) { redirects.push_back(address); };
    return rules;
  }
  // Fetches the absolute address given.
  Outcome Fetch(const std::string& address, bool modern, Read read,
                platform::AnswerBuffer* answer) {
    net::RequestTarget target;
    platform::ErrorRecord error;
    EXPECT_TRUE(LinkTarget(address, modern, log, &target, &error)) << error.text;
    return fetch.Fetch(target, address, Rules(modern, read), answer);
  }
};

// Redirects of a modern request are followed, whichever way the answer is
// read: relative ones against where the request went, to another host and
// scheme, at most five of them, and never to a place no request can go.
TEST(PageFetch, FollowsTheRedirectsOfAModernRequest) {
  struct Case {
    const char* name;
    std::string address;
    bool modern;
    std::vector<std::pair<std::string, std::string>> answers;  // host, answer
    Outcome outcome;
    Lines sent;
    Lines redirects;
    std::string final_address;
    int final_status;
    std::string error;  // of a failure
  };
  std::vector<std::pair<std::string, std::string>> six;
  Lines six_sent;
  Lines five_redirects;
  for (int i = 1; i <= 6; ++i) {
    six.push_back({"secure.test", Redirect("307 Temporary Redirect", "/hop" + std::to_string(i))});
    six_sent.push_back(Modern(i == 1 ? "/start" : "/hop" + std::to_string(i - 1), "secure.test"));
    if (i <= 5) five_redirects.push_back("https://secure.test/hop" + std::to_string(i));
  }
  std::vector<std::pair<std::string, std::string>> five(six.begin(), six.end() - 1);
  five.push_back({"secure.test", HttpAnswer("end")});
  Lines five_sent = six_sent;
  const Case cases[] = {
      {"relative, then to another host and scheme",
       "https://secure.test/a.htm#top",
       true,
       {{"secure.test", Redirect("301 Moved Permanently", "b.htm?x=1")},
        {"secure.test", Redirect("302 Found", "http://pages.test/c")},
        {"pages.test", HttpAnswer("arrived")}},
       Outcome::kDone,
       {Modern("/a.htm", "secure.test"), Modern("/b.htm?x=1", "secure.test"),
        Modern("/c", "pages.test")},
       {"https://secure.test/b.htm?x=1", "http://pages.test/c"},
       "http://pages.test/c",
       200,
       ""},
      {"five redirects are followed", "https://secure.test/start", true, five, Outcome::kDone,
       five_sent, five_redirects, "https://secure.test/hop5", 200, ""},
      {"the sixth fails", "https://secure.test/start", true, six, Outcome::kRequestFailed, six_sent,
       five_redirects, "https://secure.test/hop5", 307, "More than 5 redirects"},
      {"a redirect to another scheme fails",
       "http://pages.test/a",
       true,
       {{"pages.test", Redirect("303 See Other", "ftp://files.test/a")}},
       Outcome::kRequestFailed,
       {Modern("/a", "pages.test")},
       {},
       "http://pages.test/a",
       303,
       "A redirect to \"ftp://files.test/a\", which is no http:// or https:// address"},
      {"a redirect to a port kept for another protocol fails",
       "http://pages.test/a",
       true,
       {{"pages.test", Redirect("308 Permanent Redirect", "http://pages.test:25/")}},
       Outcome::kRequestFailed,
       {Modern("/a", "pages.test")},
       {},
       "http://pages.test/a",
       308,
       "Port 25 is kept for smtp: browsers never fetch from it"},
      {"a redirect without a location is the page",
       "http://pages.test/a",
       true,
       {{"pages.test", "HTTP/1.0 302 Found\r\nContent-Type: text/plain\r\n\r\nstay"}},
       Outcome::kDone,
       {Modern("/a", "pages.test")},
       {},
       "http://pages.test/a",
       302,
       ""},
      // Its head is read all the same: the page file is named for its type.
      {"a classic request follows no redirect",
       "http://pages.test/a",
       false,
       {{"pages.test", Redirect("301 Moved", "/b")}},
       Outcome::kDone,
       {"GET /a HTTP/1.0\r\n\r\n"},
       {},
       "http://pages.test/a",
       301,
       ""},
  };
  for (const Read read : {Read::kWhole, Read::kHead}) {
    for (const auto& c : cases) {
      Fixture f;
      for (const auto& [host, answer] : c.answers)
        f.socket.Script(host, ScriptedSocket::Answer(answer));
      platform::AnswerBuffer answer;
      EXPECT_EQ(f.Fetch(c.address, c.modern, read, &answer), c.outcome) << c.name;
      EXPECT_EQ(f.socket.sent(), c.sent) << c.name;
      EXPECT_EQ(f.redirects, c.redirects) << c.name;
      EXPECT_EQ(f.fetch.address(), c.final_address) << c.name;
      EXPECT_EQ(f.fetch.head().status, c.final_status) << c.name;
      EXPECT_EQ(f.transport.LastError().text, c.error) << c.name;
      EXPECT_EQ(f.socket.unused(), 0u) << c.name;
      if (c.outcome == Outcome::kDone && read == Read::kWhole) {
        EXPECT_EQ(answer.view(), c.answers.back().second) << c.name;
      }
      if (c.outcome == Outcome::kDone && c.modern) {
        const std::string& last = c.sent.back();
        EXPECT_EQ(f.fetch.target().path, last.substr(4, last.find(' ', 4) - 4)) << c.name;
      }
    }
  }
}

// What the last answer's head said is kept; the body stays in the
// transport for the caller.
TEST(PageFetch, KeepsTheHeadOfTheAnswerAndLeavesTheBodyToTheCaller) {
  Fixture f;
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 7\r\n\r\n%PDF-1.";
  f.socket.Script("secure.test", ScriptedSocket::Answer(answer));
  ASSERT_EQ(f.Fetch("https://secure.test/doc.pdf", true, Read::kHead, nullptr), Outcome::kDone);
  EXPECT_EQ(f.fetch.head().content_type, "application/pdf");
  EXPECT_EQ(f.fetch.head().content_length, 7u);
  EXPECT_TRUE(f.socket.Connected());
  std::string all;
  std::string block;
  platform::ErrorRecord error;
  f.transport.SetTimeout(kTimeoutMs);
  while (f.transport.ReceiveBlock(&block, &error) && !block.empty()) all += block;
  EXPECT_EQ(all, answer);
}

// A connection to a proxy asks for the whole address, a redirected request
// too; a TLS connection goes through its tunnel and asks as it would
// directly.
TEST(PageFetch, AsksAProxyForTheWholeAddress) {
  const struct {
    std::string address;
    bool modern;
    std::string redirect;  // the first answer's Location, if any
    Lines sent;
  } cases[] = {
      {"http://pages.test/a.htm", false, "", {"GET http://pages.test/a.htm HTTP/1.0\r\n\r\n"}},
      {"http://pages.test:8080/a", false, "", {"GET http://pages.test:8080/a HTTP/1.0\r\n\r\n"}},
      {"http://pages.test/a",
       true,
       "/b",
       {Modern("http://pages.test/a", "pages.test"), Modern("http://pages.test/b", "pages.test")}},
      {"https://pages.test/s?q=1", true, "", {Modern("/s?q=1", "pages.test")}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.socket.set_proxied(true);
    if (!c.redirect.empty())
      f.socket.Script("pages.test", ScriptedSocket::Answer(Redirect("302 Found", c.redirect)));
    f.socket.Script("pages.test", ScriptedSocket::Answer(HttpAnswer("page")));
    platform::AnswerBuffer answer;
    EXPECT_EQ(f.Fetch(c.address, c.modern, Read::kWhole, &answer), Outcome::kDone) << c.address;
    EXPECT_EQ(f.socket.sent(), c.sent) << c.address;
  }
}

// The hops of a redirected request are one exchange: the deadline that
// began at the first connect bounds the last hop too.
TEST(PageFetch, TheHopsOfARedirectShareOneDeadline) {
  Fixture f;
  // Every reading of the clock is 300 ms after the one before.
  std::vector<std::int64_t> readings;
  for (std::int64_t ms = 0; ms <= 6000; ms += 300) readings.push_back(ms);
  testing::FakeClock clock(readings);
  f.transport.SetDeadline(1000, clock);
  f.socket.Script("secure.test", ScriptedSocket::Answer(Redirect("301 Moved", "/b")));
  f.socket.Script("secure.test", ScriptedSocket::Answer(HttpAnswer("late")));
  EXPECT_EQ(f.Fetch("https://secure.test/a", true, Read::kHead, nullptr), Outcome::kConnectFailed);
  EXPECT_EQ(f.transport.LastError().text, "Deadline of 1 second passed");
  EXPECT_EQ(f.transport.LastError().number, platform::kTimedOutNumber);
  // Each step of the first hop waited only for what was left.
  EXPECT_EQ(f.socket.calls(),
            (Lines{"connect-tls secure.test 700", "send 400", "receive 100", "close"}));
  EXPECT_EQ(f.socket.unused(), 1u);
}

TEST(PageFetch, TellsAFailedConnectionFromAFailedRequest) {
  const struct {
    const char* name;
    ScriptedSocket::Exchange exchange;
    Outcome outcome;
    std::string error;
  } cases[] = {
      {"refused",
       [] {
         ScriptedSocket::Exchange e;
         e.connect_error = "Connection refused";
         return e;
       }(),
       Outcome::kConnectFailed, "Connection refused"},
      {"send fails",
       [] {
         ScriptedSocket::Exchange e;
         e.send_error = "Broken pipe";
         return e;
       }(),
       Outcome::kRequestFailed, "Broken pipe"},
      {"answer cut by a reset",
       [] {
         ScriptedSocket::Exchange e = ScriptedSocket::Answer("HTTP/1.0 200 OK\r\n\r\npart");
         e.receive_error = "Connection reset by peer";
         return e;
       }(),
       Outcome::kRequestFailed, "Connection reset by peer"},
      {"answer past the bound", ScriptedSocket::Answer(HttpAnswer(std::string(200, 'x'))),
       Outcome::kRequestFailed, "Answer larger than 100 bytes"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.transport.set_max_answer_bytes(100);
    f.socket.Script("pages.test", c.exchange);
    platform::AnswerBuffer answer;
    EXPECT_EQ(f.Fetch("http://pages.test/", false, Read::kWhole, &answer), c.outcome) << c.name;
    EXPECT_EQ(f.transport.LastError().text, c.error) << c.name;
  }
}

// The settings should never give a result page without a host; one that
// has none reaches no socket and leaves the last error alone.
TEST(PageFetch, ATargetWithoutAHostReachesNoSocket) {
  Fixture f;
  f.transport.LastError().Set("earlier", 7);
  bool connected = false;
  PageFetch::Rules rules = f.Rules(false, Read::kWhole);
  rules.on_connected = [&] { connected = true; };
  platform::AnswerBuffer answer;
  EXPECT_EQ(f.fetch.Fetch(net::RequestTarget{}, "http:///", rules, &answer),
            Outcome::kConnectFailed);
  EXPECT_EQ(f.log.lines(), (Lines{"Internal error - hostname is null"}));
  EXPECT_TRUE(f.socket.calls().empty());
  EXPECT_EQ(f.transport.LastError().text, "earlier");
  EXPECT_FALSE(connected);
}

// A link's target: a modern one from its whole address, a classic one from
// the host part at its seventh byte and the rest as its path.
TEST(LinkTarget, ReadsALinkAsItsRequestWillAskForIt) {
  const struct {
    std::string link;
    bool modern;
    bool tls;
    std::string host;
    int port;
    std::string path;
  } cases[] = {
      {"http://pages.test/a?b#c", false, false, "pages.test", 0, "/a?b#c"},
      {"http://pages.test/a?b#c", true, false, "pages.test", 0, "/a?b"},
      {"http://[::1]:8080", false, false, "::1", 8080, "/"},
      {"https://secure.test:8443/s", true, true, "secure.test", 8443, "/s"},
      {"xxxx://pages.test/a", false, false, "pages.test", 0, "/a"},
  };
  for (const auto& c : cases) {
    testing::RecordingLog log;
    net::RequestTarget target;
    platform::ErrorRecord error;
    ASSERT_TRUE(LinkTarget(c.link, c.modern, log, &target, &error)) << c.link << error.text;
    EXPECT_EQ(target.tls, c.tls) << c.link;
    EXPECT_EQ(target.host, c.host) << c.link;
    EXPECT_EQ(target.port, c.port) << c.link;
    EXPECT_EQ(target.path, c.path) << c.link;
  }
  const std::pair<std::string, std::string> refused[] = {
      {"http:///a", "The link names no host"},
      {"http://pages.test:22/", "Port 22 is kept for ssh: browsers never fetch from it"},
  };
  for (const auto& [link, reason] : refused) {
    for (const bool modern : {false, true}) {
      testing::RecordingLog log;
      net::RequestTarget target;
      platform::ErrorRecord error;
      EXPECT_FALSE(LinkTarget(link, modern, log, &target, &error)) << link;
      EXPECT_EQ(error.text, reason) << link;
    }
  }
}

}  // namespace
}  // namespace vok::run
