#include "simulator/simulator_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTcpSocket>

#include "simulator/simulator_connection.h"

namespace vok::simulator {
namespace {

constexpr int kRecheckMs = 1000;

bool IsLoopback(const QHostAddress& address) { return address.isLoopback(); }

// Whether the process can still open a few descriptors. At the limit, the
// listening socket stays ready while every accept fails, and a server that
// keeps trying spins without serving anyone: it must stop asking first. A
// few are kept free for what else the process opens (a log, Qt's own).
constexpr int kSpareDescriptors = 4;

bool DescriptorsLeft(qintptr listening) {
  int spares[kSpareDescriptors];
  int taken = 0;
  while (taken < kSpareDescriptors) {
    spares[taken] = ::fcntl(static_cast<int>(listening), F_DUPFD_CLOEXEC, 0);
    if (spares[taken] < 0) break;
    ++taken;
  }
  for (int i = 0; i < taken; ++i) ::close(spares[i]);
  return taken == kSpareDescriptors;
}

}  // namespace

SimulatorServer::SimulatorServer(const Corpus& corpus, SimulatorOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), router_(corpus, options_) {
  // Clients are taken from the system's queue one at a time, so that none
  // waits inside the server while the limit is reached.
  server_.setMaxPendingConnections(1);
  connect(&server_, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
  connect(&recheck_, &QTimer::timeout, this, [this] { UpdateAccepting(); });
}

SimulatorServer::~SimulatorServer() {
  server_.close();
  // Ended while the server is still whole: each tells it so.
  qDeleteAll(findChildren<SimulatorConnection*>(Qt::FindDirectChildrenOnly));
}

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
  recheck_.start(kRecheckMs);
  return true;
}

// A client is taken only while there is room for it. One that is not stays
// queued inside the server, which then accepts no further one by itself:
// it keeps at most one waiting client (see the constructor).
void SimulatorServer::OnNewConnection() {
  while (server_.hasPendingConnections() && RoomNow() == Room::kYes) {
    QTcpSocket* socket = server_.nextPendingConnection();
    auto* connection = new SimulatorConnection(socket, router_, options_, observer_, this);
    ++open_;
    connect(connection, &QObject::destroyed, this, [this] { OnConnectionEnded(); });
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
  UpdateAccepting();
}

void SimulatorServer::OnConnectionEnded() {
  --open_;
  UpdateAccepting();
}

SimulatorServer::Room SimulatorServer::RoomNow() const {
  if (open_ >= options_.max_connections) return Room::kLimitReached;
  if (!DescriptorsLeft(server_.socketDescriptor())) return Room::kNoDescriptor;
  return Room::kYes;
}

void SimulatorServer::UpdateAccepting() {
  if (!server_.isListening()) return;
  const std::string open = std::to_string(open_);
  switch (RoomNow()) {
    case Room::kLimitReached:
      if (paused_) return;
      Pause("connection limit of " + std::to_string(options_.max_connections) +
            " reached: new clients wait until a connection ends");
      return;
    case Room::kNoDescriptor:
      if (paused_) return;
      Pause("no file descriptor left with " + open +
            " connections open: new clients wait until one is free");
      return;
    case Room::kYes:
      if (!paused_) return;
      paused_ = false;
      Notice("taking new clients again with " + open + " open");
      server_.resumeAccepting();
      // The one client the server may hold was announced once already.
      if (server_.hasPendingConnections())
        QMetaObject::invokeMethod(
            this, [this] { OnNewConnection(); }, Qt::QueuedConnection);
      return;
  }
}

void SimulatorServer::Pause(const std::string& notice) {
  server_.pauseAccepting();
  paused_ = true;
  Notice(notice);
}

void SimulatorServer::Notice(const std::string& text) const {
  if (notice_) notice_(text);
}

}  // namespace vok::simulator
