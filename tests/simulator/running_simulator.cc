/*
 * Puts a simulator server inside the test process, fed from pages the test supplies or from a
 * directory it names. Both constructors end in Start, which loads the corpus, builds the server
 * over it and listens; the request observer then fills lines_ as requests arrive. A step that
 * fails shows only as ok() staying false, so tests assert that first.
 */
#include "running_simulator.h"

namespace vok::simulator::testing {

const services::DatabaseTable& ClientTable() {
  // Built once, on the first call, and shared by later ones.
  static const services::DatabaseTable table = [] {
    services::ServiceSettings settings;
    settings.altavista_own_domain = SimulatorOptions().own_domain;
    return services::MakeDatabaseTable(settings);
  }();
  return table;
}

PageFiles FruitPages() {
  PageFiles pages;
  for (int i = 1; i <= 7; ++i) {
    const std::string n = std::to_string(i);
    pages.push_back({"apple" + n + ".htm", "<html><head><title>Apple " + n +
                                               "</title></head>\n<body><p>An APPLE a day, " +
                                               "number " + n + ".</p></body></html>\n"});
  }
  pages.push_back({"banana1.htm", "<html><title>Banana</title><p>banana bread</p></html>\n"});
  pages.push_back({"banana2.html", "<p>Bananas and a banana split</p>\n"});
  pages.push_back({"notes.txt", "apple banana: not a page\n"});
  return pages;
}

RunningSimulator::RunningSimulator(const PageFiles& pages, SimulatorOptions options,
                                   const std::optional<QSslConfiguration>& tls) {
  for (const auto& [name, bytes] : pages) vok::testing::WriteFile(dir_.File(name), bytes);
  Start(dir_.path(), std::move(options), tls);
}

RunningSimulator::RunningSimulator(const std::string& corpus_dir, SimulatorOptions options) {
  Start(corpus_dir, std::move(options));
}

void RunningSimulator::Start(const std::string& corpus_dir, SimulatorOptions options,
                             const std::optional<QSslConfiguration>& tls) {
  std::string error;
  // A failed load leaves server_ null: port() then gives 0 and server() must not be called.
  if (!corpus_.Load(corpus_dir, &error)) return;
  server_ = std::make_unique<SimulatorServer>(corpus_, std::move(options));
  if (tls) server_->ServeTls(*tls);
  // Set before Listen, so that the first request is recorded too.
  server_->SetRequestObserver([this](const std::string& line) { lines_.push_back(line); });
  ok_ = server_->Listen(&error);
}

}  // namespace vok::simulator::testing
