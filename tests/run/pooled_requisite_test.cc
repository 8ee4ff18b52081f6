// A requisite fetched through the links' pool against the same requisite
// fetched over the transport, on the same answers from a loopback server:
// the bytes, the type and every reason must be the same, for a page made one
// file comes out the same either way.
#include "run/pooled_requisite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "program/program_core.h"
#include "run/requisite_fetch.h"
#include "support/encoded_bodies.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/result_pages.h"
#include "support/routed_site.h"

namespace vok::run {
namespace {

using testing::LoopbackServer;
using testing::PageLink;
using testing::Reply;

// Fetches the address of a table row twice, first with FetchRequisite over the core's transport
// and then with a PooledRequisite through a FetchPool, and compares the two results. Both go to
// the same RoutedSite, whose routes are filled before the loop starts. The expected column is
// checked against the transport's result alone; the comparison of the two results carries it over
// to the pool. The cap of 64 bytes is small enough for a short body to pass it.
constexpr std::size_t kMaxBytes = 64;

settings::NetworkSettings Network(int port) {
  settings::NetworkSettings network;
  network.services = testing::TestServiceSettings();
  network.port = port;
  network.resolve = {{testing::kPagesHost, "127.0.0.1"}, {"closed.test", "127.0.0.2"}};
  network.connections = 4;
  network.connections_per_host = 4;
  return network;
}

// Derives Content-Length from the body, so "later" is announced as 5 bytes. The headers argument
// must be empty or end in its own line break, since the length line follows it directly.
std::string Answer(const std::string& status, const std::string& headers, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Case {
  const char* name;
  std::string address;
  bool ok;
  std::string bytes_or_reason;  // the body when ok, else the reason
};

TEST(PooledRequisite, AnswersAsTheTransportDoes) {
  testing::RoutedSite site;
  ASSERT_TRUE(site.server.Listening());
  // Holds a carriage return, line feeds and a byte outside ASCII, so a path that treated the body
  // as text would change it.
  const std::string body = "\x89PNG\r\n\x1a\n";
  // 84 bytes, 20 past the cap: a result of 65 bytes then shows that the fetch stopped at the cap
  // and not at the end of the body.
  const std::string large(kMaxBytes + 20, 'L');
  // Names no length, so the end of the connection is what ends this body.
  site.routes["/plain.png"] =
      Reply::Answer("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + body);
  site.routes["/gzip.css"] = Reply::Answer(Answer(
      "200 OK", "Content-Type: text/css\r\nContent-Encoding: gzip\r\n", testing::Gzip("a{}")));
  site.routes["/chunked.png"] = Reply::Answer(
      "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  site.routes["/moved.png"] =
      Reply::Answer(Answer("302 Found", "Location: /plain.png\r\n", "see there"));
  site.routes["/loop.png"] = Reply::Answer(Answer("302 Found", "Location: /loop.png\r\n", ""));
  // The target behind the user name and password is a route that answers, so the failure can come
  // from nothing but the refusal to send them.
  site.routes["/secret.png"] =
      Reply::Answer(Answer("301 Moved", "Location: http://who:pw@pages.test/plain.png\r\n", ""));
  site.routes["/cut.png"] =
      Reply::Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nshort");
  site.routes["/large.png"] = Reply::Answer(Answer("200 OK", "", large));
  // The cap has to count the bytes after decompression: these 100000 bytes shrink to a small body,
  // and 65 of them are expected back.
  site.routes["/bomb.css"] = Reply::Answer(
      Answer("200 OK", "Content-Encoding: gzip\r\n", testing::Gzip(std::string(100000, 'b'))));
  site.routes["/coded.png"] = Reply::Answer(Answer("200 OK", "Content-Encoding: zz\r\n", "zz"));
  site.routes["/busy.png"] = Reply::Answer(Answer("500 Busy", "", "later"));
  const Case cases[] = {
      {"plain", PageLink("plain.png"), true, body},
      {"gzip", PageLink("gzip.css"), true, "a{}"},
      {"chunked", PageLink("chunked.png"), true, "abcde"},
      {"redirect", PageLink("moved.png"), true, body},
      {"missing", PageLink("none.png"), false, "Answered HTTP/1.0 404 Not Found"},
      {"status", PageLink("busy.png"), false, "Answered HTTP/1.1 500 Busy"},
      {"redirect loop", PageLink("loop.png"), false, "Failed to get it: More than 5 redirects"},
      {"user info", PageLink("secret.png"), false,
       "Failed to connect: A user name and password in a link are not sent"},
      {"cut short", PageLink("cut.png"), false, "Cut short: 5 of 10 bytes came"},
      {"over the cap", PageLink("large.png"), true, large.substr(0, kMaxBytes + 1)},
      {"compressed over the cap", PageLink("bomb.css"), true, std::string(kMaxBytes + 1, 'b')},
      {"unknown coding", PageLink("coded.png"), false, "Unknown content coding \"zz\""},
      {"refused", "http://closed.test/x.png", false, "Failed to connect: Connection refused"},
      {"no port", "http://pages.test:99999/x.png", false,
       "The port \"99999\" in the link is not a number from 1 to 65535"},
  };
  program::ProgramCore core(Network(site.server.port()));
  FetchPool pool(core.parallel.make_connection, core.clock, core.timers, FetchLimits{4, 4, 5000});
  testing::RecordingLog log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const offline::FetchedRequisite over_transport =
        FetchRequisite(core.transport, log, c.address, RequisiteRules{true, 5000, {}}, kMaxBytes);
    PooledRequisite pooled(pool, core.clock, core.timers, log);
    std::optional<offline::FetchedRequisite> through_pool;
    // Start returns before the answer is in. The callback copies what it is handed into the
    // optional, whose having a value is the sign that the fetch has ended.
    pooled.Start(c.address, PooledRequisite::Rules{5000, 0, "", kMaxBytes},
                 [&](offline::FetchedRequisite& fetched) { through_pool = fetched; });
    // An assertion that ends the test, because the lines below read through the optional and must
    // not do so while it is empty.
    ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return through_pool.has_value(); }));
    EXPECT_EQ(through_pool->ok, over_transport.ok);
    EXPECT_EQ(through_pool->reason, over_transport.reason);
    EXPECT_EQ(through_pool->bytes, over_transport.bytes);
    EXPECT_EQ(through_pool->content_type, over_transport.content_type);
    EXPECT_EQ(over_transport.ok, c.ok) << over_transport.reason;
    EXPECT_EQ(c.ok ? over_transport.bytes : over_transport.reason, c.bytes_or_reason);
  }
  // Neither way may write to the log, not even for the rows that fail: the reason travels in the
  // result.
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vok::run
