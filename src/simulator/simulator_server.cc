#include "simulator/simulator_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTcpSocket>
#include <algorithm>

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

// A client is taken only while a descriptor is left for it. One that is not
// stays queued inside the server, which then accepts no further one by
// itself: it keeps at most one waiting client (see the constructor).
void SimulatorServer::OnNewConnection() {
  while (server_.hasPendingConnections() && DescriptorsLeftNow()) {
    QTcpSocket* socket = server_.nextPendingConnection();
    const QHostAddress peer = socket->peerAddress();
    MakeRoomFor(peer);
    auto* connection = new SimulatorConnection(socket, router_, options_, observer_, this);
    open_.push_back(connection);
    ++accepted_;
    connect(connection, &QObject::destroyed, this,
            [this, connection, peer] { OnConnectionEnded(connection, peer); });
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

void SimulatorServer::MakeRoomFor(const QHostAddress& peer) {
  const int per_client = options_.max_connections_per_client;
  if (per_client > 0 && OpenFrom(peer) >= per_client) {
    if (!crowded_told_.contains(peer)) {
      crowded_told_.insert(peer);
      Notice("connection limit of " + std::to_string(per_client) + " per client reached by " +
             peer.toString().toStdString() +
             ": its new connections take the place of its idle ones");
    }
    EvictLongestIdle(peer);
  }
  if (static_cast<int>(open_.size()) >= options_.max_connections) {
    if (!full_told_) {
      full_told_ = true;
      Notice("connection limit of " + std::to_string(options_.max_connections) +
             " reached: new clients take the place of idle connections");
    }
    EvictLongestIdle(QHostAddress());
  }
}

void SimulatorServer::EvictLongestIdle(const QHostAddress& peer) {
  auto longest = open_.end();
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (!peer.isNull() && (*it)->peer() != peer) continue;
    if (longest == open_.end() || (*it)->IdleNs() > (*longest)->IdleNs()) longest = it;
  }
  if (longest == open_.end()) return;
  SimulatorConnection* const evicted = *longest;
  // It no longer counts from now on; it is deleted a little later.
  open_.erase(longest);
  evicted->Evict();
}

int SimulatorServer::OpenFrom(const QHostAddress& peer) const {
  int count = 0;
  for (const SimulatorConnection* connection : open_) count += connection->peer() == peer;
  return count;
}

void SimulatorServer::OnConnectionEnded(SimulatorConnection* connection, const QHostAddress& peer) {
  // An evicted connection was taken off the list when it was evicted.
  const auto it = std::find(open_.begin(), open_.end(), connection);
  if (it != open_.end()) open_.erase(it);
  if (static_cast<int>(open_.size()) < options_.max_connections) full_told_ = false;
  if (crowded_told_.contains(peer) && OpenFrom(peer) < options_.max_connections_per_client)
    crowded_told_.remove(peer);
  UpdateAccepting();
}

bool SimulatorServer::DescriptorsLeftNow() const {
  return DescriptorsLeft(server_.socketDescriptor());
}

void SimulatorServer::UpdateAccepting() {
  if (!server_.isListening()) return;
  if (!DescriptorsLeftNow()) {
    if (paused_) return;
    Pause("no file descriptor left with " + std::to_string(open_.size()) +
          " connections open: new clients wait until one is free");
    return;
  }
  if (!paused_) return;
  paused_ = false;
  Notice("taking new clients again with " + std::to_string(open_.size()) + " open");
  server_.resumeAccepting();
  // The one client the server may hold was announced once already.
  if (server_.hasPendingConnections())
    QMetaObject::invokeMethod(
        this, [this] { OnNewConnection(); }, Qt::QueuedConnection);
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
