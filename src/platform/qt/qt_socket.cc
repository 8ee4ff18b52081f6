#include "platform/qt/qt_socket.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

namespace vok::platform {
namespace {

constexpr int kCancelledNumber = QAbstractSocket::OperationError;
constexpr int kTimedOutNumber = QAbstractSocket::SocketTimeoutError;

std::string ToBytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString FromBytes(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// What the far end closing looks like to the socket layer: not an error for
// a reader, whose receive then reports the end of the data.
bool IsPeerClose(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::RemoteHostClosedError;
}

}  // namespace

// Takes the resolver's answers for one QtSocket.
class LookupReceiver : public QObject {
  Q_OBJECT

 public:
  explicit LookupReceiver(std::function<void(const QHostInfo&)> on_result)
      : on_result_(std::move(on_result)) {}

 public Q_SLOTS:
  void Result(const QHostInfo& info) { on_result_(info); }

 private:
  std::function<void(const QHostInfo&)> on_result_;
};

QtSocket::QtSocket(SocketOptions options)
    : options_(std::move(options)),
      lookup_receiver_(std::make_unique<LookupReceiver>([this](const QHostInfo& result) {
        if (result.lookupId() != lookup_id_) return;
        lookup_ = result;
        lookup_done_ = true;
        Wake();
      })) {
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

const std::string& QtSocket::Override(const std::string& host) const {
  const auto exact = options_.resolve.find(host);
  if (exact != options_.resolve.end()) return exact->second;
  // Host names do not depend on letter case.
  const auto same = [&](const std::string& name) {
    return std::equal(name.begin(), name.end(), host.begin(), host.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (const auto& [name, target] : options_.resolve)
    if (same(name)) return target;
  return host;
}

bool QtSocket::Resolve(const std::string& host, int timeout_ms,
                       std::vector<QHostAddress>* addresses, ErrorRecord* error) {
  const QString name = FromBytes(Override(host));

  QHostAddress literal;
  if (literal.setAddress(name)) {
    addresses->assign(1, literal);
    return true;
  }

  // The lookup runs on Qt's resolver threads (which also cache answers for a
  // while); the wait can be cancelled or time out while it is going on. An
  // abandoned lookup is left to finish on its thread and its late answer is
  // ignored by its id. The answer comes to a named slot: a functor would be
  // leaked by Qt when the lookup is abandoned.
  lookup_done_ = false;
  lookup_id_ = QHostInfo::lookupHost(name, lookup_receiver_.get(), SLOT(Result(QHostInfo)));
  const Outcome outcome = Wait(timeout_ms, [this] { return lookup_done_; });
  if (outcome != Outcome::kDone) {
    lookup_id_ = -1;
    SetWaitError(outcome, error);
    return false;
  }
  lookup_id_ = -1;
  const QHostInfo info = std::move(lookup_);
  lookup_ = QHostInfo();
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
    error->Set(ToBytes(info.errorString()), QAbstractSocket::HostNotFoundError);
    return false;
  }
  addresses->assign(info.addresses().begin(), info.addresses().end());
  std::stable_partition(addresses->begin(), addresses->end(), [](const QHostAddress& a) {
    return a.protocol() == QAbstractSocket::IPv4Protocol;
  });
  return true;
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
  // One time budget for the lookup and every address tried.
  QElapsedTimer clock;
  clock.start();
  const auto remaining = [&] {
    if (timeout_ms <= 0) return 0;
    return std::max(1, timeout_ms - static_cast<int>(clock.elapsed()));
  };

  std::vector<QHostAddress> addresses;
  if (!Resolve(host, timeout_ms, &addresses, error)) return false;
  for (const QHostAddress& address : addresses) {
    if (ConnectTo(address, remaining(), error)) {
      open_ = true;
      end_.Watch(socket_.socketDescriptor());
      return true;
    }
    // A time-out or a cancel ends the attempt; a refusal tries the next address.
    if (error->number == kCancelledNumber || error->number == kTimedOutNumber) break;
  }
  return false;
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

#include "qt_socket.moc"
