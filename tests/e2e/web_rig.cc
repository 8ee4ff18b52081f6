/*
 * Builds a small loopback web, points the run machinery at it and composes the log lines that a
 * run over it is expected to write. The scripted service answers from the routes a test has
 * registered, while the simulator has its pages from the start. Both use one port number, so the
 * name map alone decides which of them a host reaches. Network settings copy that port and map
 * from the web, so the web has to be up before they are made.
 */
#include "web_rig.h"

#include <QHostAddress>

#include "support/result_pages.h"

namespace vok::testing {

std::string OkPageBody() {
  return "<html><head><title>Ok</title></head>\n<body>\n<p>A vok page that is fine.</p>\n"
         "</body></html>\n";
}

std::string SimLink(const std::string& path) {
  return "http://" + std::string(kPagesHostName) + "/" + path;
}

std::string FaultLink(const std::string& mode) { return SimLink("fault/" + mode + "/ok.htm"); }

namespace {

simulator::SimulatorOptions WebOptions(int port) {
  simulator::SimulatorOptions options;
  options.address = QHostAddress(QString::fromLatin1(kSimulatorAddress));
  options.port = static_cast<quint16>(port);
  options.pages_host = kPagesHostName;
  options.own_domain = TestServiceSettings().altavista_own_domain;
  options.refuse_host = kRefusedHost;
  options.slow_ms = 2;
  return options;
}

simulator::testing::PageFiles WebPages() {
  return {{"ok.htm", OkPageBody()},
          {"second.htm", "<html><body><p>The second vok page.</p></body></html>\n"}};
}

}  // namespace

frontend::NetworkSettings SmallWebNetwork(const SmallWeb& web, bool service_on_simulator) {
  frontend::NetworkSettings network;
  network.services = TestServiceSettings();
  network.port = web.port();
  network.resolve = web.Names(service_on_simulator);
  return network;
}

// The service comes first because the simulator's options need its port. After 20 failed tries the
// constructor returns without a word, so a test has to check ok() before it uses either server.
SmallWeb::SmallWeb() {
  constexpr int kTries = 20;
  for (int tries = 0; tries < kTries && !ok(); ++tries) {
    simulator_.reset();
    // The routes are looked up at each request, so one added after construction is served too. The
    // handler holds this, so the object must stay where it was built.
    service_ = std::make_unique<LoopbackServer>([this](const std::string& request) {
      const auto found = routes_.find(LoopbackServer::PathOf(request));
      return found != routes_.end() ? found->second
                                    : Reply::Answer(HttpAnswer("none", "404 Not Found"));
    });
    if (service_->Listening())
      simulator_ =
          std::make_unique<simulator::testing::RunningSimulator>(WebPages(), WebOptions(port()));
  }
}

bool SmallWeb::ok() const {
  return service_ && service_->Listening() && simulator_ && simulator_->ok();
}

void SmallWeb::ServeResults(const Lines& links) {
  Route(kFirstQueryPath, Reply::Answer(HttpAnswer(ResultPageBody("Alta Vista", links))));
}

std::map<std::string, std::string> SmallWeb::Names(bool service_on_simulator) const {
  return {{kServiceHost, service_on_simulator ? kSimulatorAddress : kServiceAddress},
          {kPagesHostName, kSimulatorAddress},
          {kPagesHost, kServiceAddress},
          {kRefusedHost, kNobodyAddress}};
}

RunRig::RunRig(SmallWeb& web, bool service_on_simulator)
    : RunRig(web, SmallWebNetwork(web, service_on_simulator)) {}

// The controller is the last member declared, so the directory, log, core, view, counter and clock
// it is given are already built.
RunRig::RunRig(SmallWeb&, const frontend::NetworkSettings& network)
    : core(network),
      controller(run::RunEnvironment{transport, log, view, core.table, page_counter, clock,
                                     core.events, platform::PathStyle::kPosix,
                                     platform::PathContext{dir.path(), dir.path()}, core.saving}) {
  // The term has to stay "vok", or the first request no longer matches the route that ServeResults
  // sets. Stored relies on the prefix: page 3 is prefix3.htm.
  view.fields.search_text = "vok";
  view.fields.page_prefix = "prefix";
  view.fields.page_dir_text = dir.path();
  view.fields.database_name = "Alta Vista";
  view.fields.database_timeout_text = "10";
  view.fields.page_timeout_text = "10";
  view.fields.max_links = 10;
}

std::string RunRig::Header() const {
  return HeaderBlock(view.fields.database_name, view.fields.search_text, FakeClock::kDateTimeText);
}

Lines RunRig::Stored(const std::string& link, int n) const {
  return {"", "    Connecting with " + link,
          "    Page written to file: " + Out("prefix" + std::to_string(n) + ".htm")};
}

Lines RunRig::Failed(const std::string& link, const std::string& message) {
  return {"", "    Connecting with " + link, "    " + message};
}

Lines RunRig::Finished() const {
  return {"", "Query finished", "Output is in " + Out("fetched.htm")};
}

Lines RunRig::ResultPage() {
  return {"", "Connecting with " + std::string(kServiceHost), "Connected"};
}

std::string ReceivedBody(const std::string& page_file, const std::string& url) {
  std::string text = ReadFile(page_file);
  // A file without the expected bottom link is returned whole, so a comparison with the sent body
  // shows the difference.
  const std::string bottom = BottomLink(url);
  if (text.size() >= bottom.size() &&
      text.compare(text.size() - bottom.size(), bottom.size(), bottom) == 0)
    text.resize(text.size() - bottom.size());
  return text;
}

}  // namespace vok::testing
