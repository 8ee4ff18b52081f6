#include "platform/qt/qt_socket.h"

#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vok::platform {
namespace {

constexpr int kCancelledNumber = QAbstractSocket::OperationError;
constexpr int kTimedOutNumber = QAbstractSocket::SocketTimeoutError;

std::string ToBytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

// What the far end closing looks like to the socket layer: not an error for
// a reader, whose receive then reports the end of the data.
bool IsPeerClose(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::RemoteHostClosedError;
}

}  // namespace

QtSocket::QtSocket(SocketOptions options)
    : options_(std::move(options)),
      lookup_([this] { Wake(); }) {
  timer_.setSingleShot(true);
  // The socket layer would otherwise take in everything the far end sends
  // while the reader is busy writing a page: memory would grow with the
  // page. Past this much it leaves the rest with the system until read.
  socket_.setReadBufferSize(kReadBufferBytes);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
    timed_out_ = true;
    Wake();
  });
  // Every socket event wakes the wait in progress, which then looks at its
  // own condition; the signals stay connected for the socket's lifetime so
  // that an operation costs no connect/disconnect.
  const auto wake = [this] { Wake(); };
  QObject::connect(&socket_, &QTcpSocket::connected, &context_, wake);
  QObject::connect(&socket_, &QTcpSocket::disconnected, &context_, wake);
  QObject::connect(&socket_, &QTcpSocket::readyRead, &context_, wake);
  QObject::connect(&socket_, &QTcpSocket::bytesWritten, &context_, wake);
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, &context_, wake);
}

QtSocket::~QtSocket() {
  QObject::disconnect(&socket_, nullptr, &context_, nullptr);
  socket_.abort();
}

void QtSocket::Wake() {
  if (loop_) loop_->quit();
}

template <typename Done>
QtSocket::Outcome QtSocket::Wait(int timeout_ms, Done done) {
  cancelled_ = false;
  timed_out_ = false;
  if (done()) return Outcome::kDone;
  BeforeWait();
  QEventLoop loop;
  loop_ = &loop;
  if (timeout_ms > 0) timer_.start(timeout_ms);
  while (!done() && !cancelled_ && !timed_out_) {
    // exec() returns at once with a non-zero code while the application is
    // quitting; treat that as a cancel rather than spinning.
    if (loop.exec() != 0) cancelled_ = true;
  }
  timer_.stop();
  loop_ = nullptr;
  // A cancel wins over whatever else happened in the same turn of the loop:
  // a Stop must never be taken for a clean end of the data.
  if (cancelled_) return Outcome::kCancelled;
  return done() ? Outcome::kDone : Outcome::kTimedOut;
}

void QtSocket::SetWaitError(Outcome outcome, ErrorRecord* error) {
  if (outcome == Outcome::kCancelled)
    error->Set(kCancelledText, kCancelledNumber);
  else
    error->Set(kTimedOutText, kTimedOutNumber);
}

bool QtSocket::CheckIdle(ErrorRecord* error) const {
  if (!Busy()) return true;
  // A handler running inside a wait tried to start a second operation.
  error->Set(kBusyText, QAbstractSocket::UnfinishedSocketOperationError);
  return false;
}

bool QtSocket::Resolve(const std::string& host, int timeout_ms,
                       std::vector<QHostAddress>* addresses, ErrorRecord* error) {
  if (lookup_.Start(options_, host, addresses)) return true;
  const Outcome outcome = Wait(timeout_ms, [this] { return lookup_.done(); });
  if (outcome != Outcome::kDone) {
    lookup_.Abandon();
    SetWaitError(outcome, error);
    return false;
  }
  return lookup_.Take(addresses, error, QAbstractSocket::HostNotFoundError);
}

bool QtSocket::ConnectTo(const QHostAddress& address, int timeout_ms, ErrorRecord* error) {
  socket_.connectToHost(address, static_cast<quint16>(options_.port));
  const Outcome outcome = Wait(timeout_ms, [this] {
    const auto state = socket_.state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
  });
  if (outcome == Outcome::kDone && socket_.state() == QAbstractSocket::ConnectedState) return true;
  if (outcome == Outcome::kDone)
    error->Set(ToBytes(socket_.errorString()), socket_.error());
  else
    SetWaitError(outcome, error);
  socket_.abort();
  return false;
}

bool QtSocket::Connect(const std::string& host, int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  Close();
  const bool connected = ConnectInTurn(
      timeout_ms, error,
      [this, &host](int budget_ms, std::vector<QHostAddress>* addresses, ErrorRecord* failure) {
        return Resolve(host, budget_ms, addresses, failure);
      },
      [this](const QHostAddress& address, int budget_ms, ErrorRecord* failure) {
        return ConnectTo(address, budget_ms, failure);
      },
      [](const ErrorRecord& failure) {
        return failure.number == kCancelledNumber || failure.number == kTimedOutNumber;
      });
  if (!connected) return false;
  open_ = true;
  end_.Watch(socket_.socketDescriptor());
  return true;
}

bool QtSocket::Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  if (!open_ || socket_.state() != QAbstractSocket::ConnectedState) {
    error->Set(kNotConnectedText, QAbstractSocket::OperationError);
    return false;
  }
  if (socket_.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
    error->Set(ToBytes(socket_.errorString()), socket_.error());
    return false;
  }
  // Hand the bytes to the system now; wait only if it cannot take them all.
  socket_.flush();
  const Outcome outcome = Wait(timeout_ms, [this] {
    return socket_.bytesToWrite() == 0 || socket_.state() != QAbstractSocket::ConnectedState;
  });
  if (outcome != Outcome::kDone) {
    SetWaitError(outcome, error);
    return false;
  }
  if (socket_.bytesToWrite() > 0) {
    error->Set(ToBytes(socket_.errorString()), socket_.error());
    return false;
  }
  return true;
}

bool QtSocket::Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
                       ErrorRecord* error) {
  block->clear();
  if (!CheckIdle(error)) return false;
  if (!open_) {
    error->Set(kNotConnectedText, QAbstractSocket::OperationError);
    return false;
  }
  const Outcome outcome = Wait(timeout_ms, [this] {
    return socket_.bytesAvailable() > 0 || socket_.state() != QAbstractSocket::ConnectedState;
  });
  if (outcome != Outcome::kDone) {
    SetWaitError(outcome, error);
    return false;
  }
  if (socket_.bytesAvailable() > 0) {
    // Data the far end sent before closing stays readable after the close.
    const auto wanted = std::min<qint64>(socket_.bytesAvailable(), static_cast<qint64>(max_bytes));
    block->resize(static_cast<std::size_t>(wanted));
    const qint64 got = socket_.read(block->data(), wanted);
    block->resize(static_cast<std::size_t>(std::max<qint64>(got, 0)));
    return true;
  }
  if (socket_.error() == QAbstractSocket::UnknownSocketError || IsPeerClose(socket_.error())) {
    // The socket layer takes a reset for a close; an answer cut off by one
    // must not pass for a whole answer.
    if (end_.WasReset()) {
      error->Set(std::strerror(ECONNRESET), QAbstractSocket::RemoteHostClosedError);
      return false;
    }
    return true;  // closed by the far end, everything read
  }
  error->Set(ToBytes(socket_.errorString()), socket_.error());
  return false;
}

void QtSocket::Close() {
  // A close from inside a wait ends that wait as a cancel, so that the
  // aborted connection is not taken for the far end's clean close.
  if (loop_) {
    cancelled_ = true;
    Wake();
  }
  open_ = false;
  end_.Release();
  // abort() drops what is buffered in either direction: a request that was
  // sent is already with the system, and an answer nobody reads is not wanted.
  socket_.abort();
}

void QtSocket::Cancel() {
  if (!loop_) return;
  cancelled_ = true;
  Wake();
}

bool QtSocket::Busy() const { return loop_ != nullptr; }

bool QtSocket::Connected() const {
  return open_ && socket_.state() == QAbstractSocket::ConnectedState;
}

}  // namespace vok::platform

