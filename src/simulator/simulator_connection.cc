#include "simulator/simulator_connection.h"

#include <sys/socket.h>

namespace vok::simulator {
namespace {

// Bytes handed to the socket at a time, and the most left waiting in its
// buffer before the next chunk: a peer that reads slowly or not at all holds
// up the answer instead of growing the buffer.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr qint64 kHighWater = 2 * kChunkBytes;
// After the part of the body sent before a reset, so that the peer has read
// it before the reset arrives and drops what is unread.
constexpr int kResetDelayMs = 100;

}  // namespace

SimulatorConnection::SimulatorConnection(QTcpSocket* socket, const RequestRouter& router,
                                         const SimulatorOptions& options,
                                         const RequestObserver& observer, QObject* parent)
    : QObject(parent),
      socket_(socket),
      router_(router),
      options_(options),
      observer_(observer),
      peer_(socket->peerAddress()) {
  socket_->setParent(this);
  timer_.setSingleShot(false);
  idle_.setSingleShot(true);
  // A peer that has stopped sending and reading is dropped at once, with
  // whatever it has not taken.
  connect(&idle_, &QTimer::timeout, this, [this] { Reset(); });
  Moved();
  connect(socket_, &QTcpSocket::readyRead, this, [this] {
    Moved();
    OnReadyRead();
  });
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
    Moved();
    Pump();
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { Finish(); });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this] { Finish(); });
  // A client the server held back while it was full may have sent its
  // request, or gone, before anyone listened to its socket.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (socket_->bytesAvailable() > 0) OnReadyRead();
        if (socket_->state() == QAbstractSocket::UnconnectedState) Finish();
      },
      Qt::QueuedConnection);
}

void SimulatorConnection::OnReadyRead() {
  if (started_) {
    socket_->readAll();  // whatever follows the request is dropped
    return;
  }
  const QByteArray bytes = socket_->readAll();
  request_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t end = request_.find("\r\n\r\n");
  if (end == std::string::npos) end = request_.find("\n\n");
  if (end == std::string::npos && request_.size() <= options_.max_request_bytes) return;

  const std::size_t line_end = request_.find_first_of("\r\n");
  const std::string line = request_.substr(0, std::min(line_end, options_.max_request_bytes));
  if (observer_) observer_(line);
  if (end == std::string::npos) {
    Plan plan;
    plan.source = StringSource(HttpHeader("400 Bad Request"));
    Start(std::move(plan));
  } else {
    Start(router_.Route(line));
  }
}

void SimulatorConnection::Start(Plan plan) {
  started_ = true;
  request_.clear();
  plan_ = std::move(plan);
  using D = Plan::Delivery;
  switch (plan_.delivery) {
    case D::kStream:
    case D::kReset:
      Pump();
      break;
    case D::kDrip:
      connect(&timer_, &QTimer::timeout, this, [this] { DripOne(); });
      timer_.start(options_.slow_ms);
      break;
    case D::kStall:
      break;
    case D::kAbort:
      Reset();
      break;
    case D::kClose:
      socket_->disconnectFromHost();
      break;
  }
}

void SimulatorConnection::Pump() {
  if (finished_ || !plan_.source) return;
  using D = Plan::Delivery;
  if (plan_.delivery != D::kStream && plan_.delivery != D::kReset) return;
  while (!source_done_ && socket_->bytesToWrite() < kHighWater) {
    if (finished_ || socket_->state() != QAbstractSocket::ConnectedState) return;
    if (!plan_.source->Next(kChunkBytes, &chunk_)) {
      source_done_ = true;
      break;
    }
    if (socket_->write(chunk_.data(), static_cast<qint64>(chunk_.size())) < 0) return;
  }
  if (!source_done_) return;
  if (plan_.delivery == D::kStream) {
    socket_->disconnectFromHost();  // sends what is buffered, then closes
  } else if (socket_->bytesToWrite() == 0 && !timer_.isActive()) {
    connect(&timer_, &QTimer::timeout, this, [this] { Reset(); });
    timer_.start(kResetDelayMs);
  }
}

void SimulatorConnection::DripOne() {
  if (finished_) return;
  if (!plan_.source->Next(1, &chunk_)) {
    timer_.stop();
    socket_->disconnectFromHost();
    return;
  }
  socket_->write(chunk_.data(), static_cast<qint64>(chunk_.size()));
}

void SimulatorConnection::Reset() {
  if (finished_) return;
  timer_.stop();
  // A zero linger time makes the close send a reset and drop unsent bytes.
  const linger no_linger{1, 0};
  const auto fd = socket_->socketDescriptor();
  if (fd >= 0)
    setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &no_linger, sizeof no_linger);
  socket_->abort();
  Finish();
}

void SimulatorConnection::Moved() {
  moved_.start();
  if (options_.idle_ms > 0 && !finished_) idle_.start(options_.idle_ms);
}

void SimulatorConnection::Finish() {
  if (finished_) return;
  finished_ = true;
  timer_.stop();
  idle_.stop();
  deleteLater();
}

}  // namespace vok::simulator
