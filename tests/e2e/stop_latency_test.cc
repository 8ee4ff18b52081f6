// Stop in every kind of wait a run makes: the name lookup, the connect, the
// sending of a request, the reception of a result page and of a linked page,
// and the Deja News pause. Each wait is cancelled, not left to run out, so
// the run is back from RunSearch within 100 ms of the request, with the
// messages a Stop gives at that point.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "support/result_pages.h"
#include "web_rig.h"

namespace vok::testing {
namespace {

constexpr qint64 kStopBoundMs = 100;
constexpr const char* kSinkHost = "sink.test";
constexpr const char* kSinkAddress = "127.0.0.4";

// A listener that never accepts: the system completes the handshake of a
// connect to it and takes what is sent until its buffers are full, and then
// the sender waits. Bound to kSinkAddress at the given port.
class NeverReadingListener {
 public:
  explicit NeverReadingListener(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, kSinkAddress, &address.sin_addr);
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(fd_, 4) == 0;
  }
  ~NeverReadingListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// Presses Stop from inside the run's waits as soon as ready() holds, and
// measures from that moment to the run's return.
struct StopMeasure {
  qint64 stop_to_return_ms = -1;
  bool busy_at_stop = false;
};

StopMeasure RunAndStopWhen(RunRig& rig, const std::function<bool()>& ready) {
  StopMeasure measure;
  QElapsedTimer since_stop;
  QTimer poll;
  // Checked at every turn of whichever loop the run waits in.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (since_stop.isValid() || !ready()) return;
    measure.busy_at_stop = rig.socket.Busy();
    since_stop.start();
    rig.controller.RequestStop();
  });
  poll.start(0);
  rig.controller.RunSearch();
  if (since_stop.isValid()) measure.stop_to_return_ms = since_stop.elapsed();
  return measure;
}

bool LastLineStartsWith(const RunRig& rig, const std::string& start) {
  return !rig.log.lines().empty() && rig.log.lines().back().rfind(start, 0) == 0;
}

const Lines kStoppedAtService = {"Stop button pressed", "", "Query finished", "Nothing found"};
const Lines kStoppedInLink = {"    Stop button pressed", "", "Query finished", "Nothing found"};

TEST(StopLatency, StopWhileTheServiceIsLookedUpOrConnectingEndsTheRunAtOnce) {
  struct Case {
    const char* wait;
    const char* address;   // where the service's name leads
    qint64 stop_after_ms;  // how long into the wait Stop comes
  };
  // A name that leads to another name makes the socket ask the resolver;
  // "localhost" is answered from the hosts file, never from the network.
  const Case cases[] = {{"the name lookup", "localhost", 0}, {"the connect", "127.0.0.1", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    FullBacklogListener silent;
    ASSERT_NE(silent.port(), 0);
    SmallWeb web;
    RunRig rig(web);
    rig.socket.set_options(platform::SocketOptions{silent.port(), {{kServiceHost, c.address}}});
    rig.view.fields.database_timeout_text = "30";
    QElapsedTimer waiting;
    const StopMeasure m = RunAndStopWhen(rig, [&] {
      if (!rig.socket.Busy()) return false;
      if (!waiting.isValid()) waiting.start();
      return waiting.elapsed() >= c.stop_after_ms;
    });
    EXPECT_TRUE(m.busy_at_stop);
    EXPECT_LT(m.stop_to_return_ms, kStopBoundMs);
    EXPECT_EQ(rig.log.lines(), Concat({{"", "Connecting with altavista.test"}, kStoppedAtService}));
  }
}

TEST(StopLatency, StopWhileARequestIsBeingSentEndsTheRunAtOnce) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  NeverReadingListener sink(web.port());
  ASSERT_TRUE(sink.ok());
  // A request far larger than what the system buffers for a peer that does
  // not read: the send waits.
  const std::string link = "http://" + std::string(kSinkHost) + "/" + std::string(16 << 20, 'p');
  web.ServeResults({link});
  RunRig rig(web);
  auto names = web.Names();
  names[kSinkHost] = kSinkAddress;
  rig.socket.set_options(platform::SocketOptions{web.port(), names});
  const StopMeasure m = RunAndStopWhen(rig, [&] {
    return LastLineStartsWith(rig, "    Connecting with http://sink.test/") &&
           rig.socket.Connected() && rig.socket.Busy();
  });
  EXPECT_TRUE(m.busy_at_stop);
  EXPECT_LT(m.stop_to_return_ms, kStopBoundMs);
  EXPECT_EQ(rig.log.lines(),
            Concat({RunRig::ResultPage(), {"", "    Connecting with " + link}, kStoppedInLink}));
}

TEST(StopLatency, StopWhileTheResultPageIsAwaitedEndsTheRunAtOnce) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  RunRig rig(web, /*service_on_simulator=*/true);
  rig.view.fields.search_text = "vok fault-stall";
  const StopMeasure m = RunAndStopWhen(
      rig, [&] { return !web.simulator().request_lines().empty() && rig.socket.Busy(); });
  EXPECT_TRUE(m.busy_at_stop);
  EXPECT_LT(m.stop_to_return_ms, kStopBoundMs);
  EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(), kStoppedAtService}));
}

TEST(StopLatency, StopWhileALinkedPageIsAwaitedEndsTheRunAtOnceAndKeepsItsFile) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  web.ServeResults({FaultLink("stall"), SimLink("ok.htm")});
  RunRig rig(web);
  const StopMeasure m = RunAndStopWhen(
      rig, [&] { return web.simulator().request_lines().size() == 1 && rig.socket.Busy(); });
  EXPECT_TRUE(m.busy_at_stop);
  EXPECT_LT(m.stop_to_return_ms, kStopBoundMs);
  EXPECT_EQ(rig.log.lines(), Concat({RunRig::ResultPage(),
                                     {"", "    Connecting with " + FaultLink("stall")},
                                     kStoppedInLink}));
  EXPECT_EQ(ReadFile(rig.Out("prefix0.htm")), "");  // left as it was, without its link back
  EXPECT_EQ(ReadFile(rig.Out("badlinks.htm")), rig.Header());
}

TEST(StopLatency, StopDuringTheDejaNewsPauseEndsTheRunAtOnce) {
  SmallWeb web;
  ASSERT_TRUE(web.ok());
  const std::string ok = SimLink("ok.htm"), second = SimLink("second.htm");
  web.Route("/dnquery.xp?defaultOp=AND&svcclass=dncurrent&maxhits=30&query=vok",
            Reply::Answer(HttpAnswer(ResultPageBody("Deja News", {ok, second}))));
  RunRig rig(web);
  rig.view.fields.database_name = "Deja News";
  auto names = web.Names();
  names["xp1.news.test"] = kServiceAddress;
  rig.socket.set_options(platform::SocketOptions{web.port(), names});
  // Left alone, the pause would last forty of its waits.
  std::vector<std::int64_t> ms(40, 10000);
  ms.push_back(12000);
  rig.clock.SetMonotonicMs(ms);
  const StopMeasure m = RunAndStopWhen(rig, [&] {
    return LastLineStartsWith(rig, "    Page written to file: ") && !rig.socket.Busy();
  });
  EXPECT_FALSE(m.busy_at_stop);
  EXPECT_LT(m.stop_to_return_ms, kStopBoundMs);
  EXPECT_EQ(rig.log.lines(),
            Concat({{"", "Connecting with xp1.news.test", "Connected"},
                    rig.Stored(ok, 0),
                    {"", "    Connecting with " + second, "    Stop button pressed"},
                    rig.Finished()}));
}

}  // namespace
}  // namespace vok::testing
