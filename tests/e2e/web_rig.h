#pragma once

// One program's worth of run machinery over the real socket, against a small
// web on loopback: a scripted search service on 127.0.0.1 and the simulator,
// which serves the linked pages and misbehaves on request, on 127.0.0.3 at
// the same port. Every host name a run meets is mapped to one of the two or
// to 127.0.0.2, where nothing listens, so nothing is resolved and nothing
// leaves the machine.

#include <map>
#include <string>
#include <vector>

#include "frontend/program_core.h"
#include "output/page_counter.h"
#include "run/run_controller.h"
#include "running_simulator.h"
#include "support/fake_clock.h"
#include "support/fake_run_view.h"
#include "support/loopback_server.h"
#include "support/recording_log.h"
#include "support/temp_dir.h"

namespace vok::testing {

using Lines = std::vector<std::string>;

inline constexpr const char* kServiceHost = "altavista.test";
inline constexpr const char* kPagesHostName = "pages.vok.test";
inline constexpr const char* kRefusedHost = "refused.vok.test";
inline constexpr const char* kServiceAddress = "127.0.0.1";
inline constexpr const char* kSimulatorAddress = "127.0.0.3";
inline constexpr const char* kNobodyAddress = "127.0.0.2";
// The path of the first Alta Vista request for the term "vok".
inline constexpr const char* kFirstQueryPath = "/cgi-bin/query?pg=q&what=web&stq=0&fmt=c&q=vok";

// The body of the corpus page "ok.htm": plain lines ended by LF alone, no CR.
std::string OkPageBody();
// "http://pages.vok.test/" + path (path without its leading slash).
std::string SimLink(const std::string& path);
// The link of a page answered in a fault mode: http://pages.vok.test/fault/MODE/ok.htm
std::string FaultLink(const std::string& mode);

// The two servers of the small web.
class SmallWeb {
 public:
  SmallWeb();
  bool ok() const;
  int port() const { return service_->port(); }

  // Serves the first Alta Vista result page for "vok" with these links.
  void ServeResults(const Lines& links);
  // Answers path on the service with reply.
  void Route(const std::string& path, const Reply& reply) { routes_[path] = reply; }

  LoopbackServer& service() { return *service_; }
  simulator::testing::RunningSimulator& simulator() { return *simulator_; }

  // Host name -> address for every name of the web; the service host leads
  // to the scripted service, or to the simulator when service_on_simulator.
  std::map<std::string, std::string> Names(bool service_on_simulator = false) const;

 private:
  std::map<std::string, Reply> routes_;
  // The service on 127.0.0.1 and the simulator on 127.0.0.3 share one port
  // number, which another program may hold on the second address only: the
  // pair is set up again on another port until both listen.
  std::unique_ptr<LoopbackServer> service_;
  std::unique_ptr<simulator::testing::RunningSimulator> simulator_;
};

// The programs' network settings for the small web: the test services'
// hosts, the web's port and its names.
frontend::NetworkSettings SmallWebNetwork(const SmallWeb& web, bool service_on_simulator = false);

// The run machinery: the programs' core (socket, transport, service table)
// with the web's names, a run controller over it with a fake view and
// clock, and an output directory.
struct RunRig {
  explicit RunRig(SmallWeb& web, bool service_on_simulator = false);
  // Over network settings of the test's own (SmallWebNetwork and more).
  RunRig(SmallWeb& web, const frontend::NetworkSettings& network);

  std::string Out(const std::string& name) const { return dir.File(name); }
  std::string Header() const;
  // The log lines of a link stored into page file number n.
  Lines Stored(const std::string& link, int n) const;
  // The log lines of a link that failed with the indented message.
  static Lines Failed(const std::string& link, const std::string& message);
  // The closing lines of a run that stored a page.
  Lines Finished() const;
  // The opening lines of a result page read from the service.
  static Lines ResultPage();

  TempDir dir;
  RecordingLog log;
  frontend::ProgramCore core;
  // The core's socket and transport, which the tests watch and re-point.
  platform::FdSocket& socket = core.socket;
  run::Transport& transport = core.transport;
  FakeRunView view;
  output::PageCounter page_counter;
  FakeClock clock;
  run::RunController controller;
};

// The page file's body with the bottom link cut off: the bytes received
// after the header.
std::string ReceivedBody(const std::string& page_file, const std::string& url);

}  // namespace vok::testing
