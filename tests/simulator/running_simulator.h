#pragma once

// An in-process simulator on 127.0.0.1 at a free port over a corpus written
// into a temporary directory, recording the request lines it receives.

#include <QSslConfiguration>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/database_table.h"
#include "simulator/corpus.h"
#include "simulator/simulator_server.h"
#include "support/temp_dir.h"

namespace vok::simulator::testing {

using PageFiles = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The client's service table, with Alta Vista's own domain the simulator's.
const services::DatabaseTable& ClientTable();

// Seven pages about apples, two about bananas, one file that is not a page.
PageFiles FruitPages();

class RunningSimulator {
 public:
  // With tls, every connection is served over TLS with that identity.
  explicit RunningSimulator(const PageFiles& pages = FruitPages(),
                            SimulatorOptions options = SimulatorOptions(),
                            const std::optional<QSslConfiguration>& tls = std::nullopt);
  // Over an existing corpus directory.
  RunningSimulator(const std::string& corpus_dir, SimulatorOptions options);

  bool ok() const { return ok_; }
  int port() const { return server_ ? server_->port() : 0; }
  const std::vector<std::string>& request_lines() const { return lines_; }
  const Corpus& corpus() const { return corpus_; }
  const vok::testing::TempDir& dir() const { return dir_; }
  SimulatorServer& server() { return *server_; }

 private:
  void Start(const std::string& corpus_dir, SimulatorOptions options,
             const std::optional<QSslConfiguration>& tls = std::nullopt);

  vok::testing::TempDir dir_;
  Corpus corpus_;
  std::unique_ptr<SimulatorServer> server_;
  std::vector<std::string> lines_;
  bool ok_ = false;
};

}  // namespace vok::simulator::testing
