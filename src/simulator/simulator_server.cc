#include "simulator/simulator_server.h"

#include <QTcpSocket>

#include "simulator/simulator_connection.h"

namespace vok::simulator {
namespace {

bool IsLoopback(const QHostAddress& address) { return address.isLoopback(); }

}  // namespace

SimulatorServer::SimulatorServer(const Corpus& corpus, SimulatorOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), router_(corpus, options_) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
}

SimulatorServer::~SimulatorServer() { server_.close(); }

bool SimulatorServer::Listen(std::string* error, bool allow_remote) {
  if (!allow_remote && !IsLoopback(options_.address)) {
    *error = "refusing to listen on " + options_.address.toString().toLocal8Bit().toStdString() +
             ", which is not a loopback address";
    return false;
  }
  if (!server_.listen(options_.address, options_.port)) {
    *error = server_.errorString().toLocal8Bit().toStdString();
    return false;
  }
  return true;
}

void SimulatorServer::OnNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto* connection = new SimulatorConnection(socket, router_, options_, observer_, this);
    if (options_.accept_fault == FaultMode::kClose) {
      Plan plan;
      plan.delivery = Plan::Delivery::kAbort;
      connection->Start(std::move(plan));
    } else if (options_.accept_fault == FaultMode::kStall) {
      Plan plan;
      plan.delivery = Plan::Delivery::kStall;
      connection->Start(std::move(plan));
    }
  }
}

}  // namespace vok::simulator
