/*
 * Carries a connection either straight through the plain socket or, after ConnectSecure, through a
 * QSslSocket on a duplicate of its descriptor; whether tls_ is set decides the path of each Send
 * and Receive. The TLS calls start work in Qt and then sit in Wait, which runs event rounds until
 * a condition on Qt's state holds. Signal handlers only record what happened in flags, and the
 * code after the wait turns these into an error. One operation runs at a time, but Close and
 * Cancel may come from a handler inside a wait.
 */
#include "platform/qt/tls_socket.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/byte_text.h"
#include "platform/quoted.h"

namespace vok::platform {
namespace {

// What is left of a time-out that covers several steps. Of 5000 ms with 4200 gone, 800 remain;
// with 6000 gone the result is 1 and not 0, because Wait takes 0 as no limit at all.
int Remaining(int timeout_ms, const QElapsedTimer& clock) {
  if (timeout_ms <= 0) return 0;
  return std::max(1, timeout_ms - static_cast<int>(clock.elapsed()));
}

}  // namespace

TlsSocket::TlsSocket(FdSocket& plain, TlsOptions options)
    : plain_(plain), options_(std::move(options)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { timed_out_ = true; });
}

TlsSocket::~TlsSocket() { Drop(); }

// Flags left by an earlier wait are cleared first, so a Cancel made while nothing was waiting does
// not end this one. When done() holds at once, no event is processed and the hook of SetBeforeWait
// is not called. The timer runs only for a positive timeout_ms. A TLS object that Close set aside
// during the rounds is deleted here, once they have returned.
template <typename Done>
TlsSocket::Outcome TlsSocket::Wait(int timeout_ms, Done done) {
  cancelled_ = false;
  timed_out_ = false;
  if (done()) return Outcome::kDone;
  QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
  // Without a dispatcher nothing could ever end the wait.
  if (!dispatcher) return Outcome::kCancelled;
  BeforeWait();
  waiting_ = true;
  if (timeout_ms > 0) timer_.start(timeout_ms);
  // Qt's TLS socket reads, decrypts and writes in these rounds; what it has
  // done shows in its state afterwards.
  const Outcome outcome = RunWaitRounds(*dispatcher, cancelled_, timed_out_, done);
  timer_.stop();
  waiting_ = false;
  dropped_.reset();
  return outcome;
}

bool TlsSocket::WaitFailed(Outcome outcome, ErrorRecord* error) {
  if (outcome == Outcome::kDone) return false;
  SetWaitError(outcome, error);
  return true;
}

bool TlsSocket::CheckIdle(ErrorRecord* error) const {
  if (!Busy()) return true;
  error->Set(kSocketBusyText, kBusyNumber);
  return false;
}

// Only a success is kept: after a failure the next ConnectSecure reads the files again, while
// later changes to files already loaded go unnoticed.
bool TlsSocket::Configuration(ErrorRecord* error) {
  if (configuration_) return true;
  QSslConfiguration configuration;
  if (!MakeTlsConfiguration(options_, &configuration, error)) return false;
  configuration_ = configuration;
  return true;
}

bool TlsSocket::Connect(const std::string& host, int port, int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  Close();
  return plain_.Connect(host, port, timeout_ms, error);
}

bool TlsSocket::ConnectSecure(const std::string& host, int port, int timeout_ms,
                              ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  Close();
  // Started before the tunnel is made, so that timeout_ms bounds the connection and the handshake
  // together.
  QElapsedTimer clock;
  clock.start();
  if (port == kConfiguredPort) port = kHttpsPort;
  if (!QSslSocket::supportsSsl()) {
    error->Set(std::string(kSocketNoTlsText) + ": Qt found no TLS library", EPROTONOSUPPORT);
    return false;
  }
  if (!Configuration(error)) return false;
  if (!plain_.ConnectTunnel(host, port, timeout_ms, error)) return false;

  // The plain socket keeps its descriptor, and with it the connection's TCP
  // state, which tells a reset from a close after Qt has closed its own.
  const int descriptor = ::fcntl(plain_.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    error->Set(std::strerror(errno), errno);
    plain_.Close();
    return false;
  }
  tls_ = std::make_unique<QSslSocket>();
  tls_->setSslConfiguration(*configuration_);
  tls_->setReadBufferSize(kReadBufferBytes);
  // Traces of the previous connection would otherwise be reported as failures of this one.
  ssl_errors_.clear();
  stream_failed_ = false;
  close_notified_ = false;
  QObject::connect(tls_.get(), &QSslSocket::sslErrors, &context_,
                   [this](const QList<QSslError>& errors) { ssl_errors_ = errors; });
  // An end by the far side is not marked as a failure here, since bytes that came before it may
  // still be unread; Fill judges it once they are gone.
  QObject::connect(tls_.get(), &QAbstractSocket::errorOccurred, &context_,
                   [this](QAbstractSocket::SocketError socket_error) {
                     if (socket_error != QAbstractSocket::RemoteHostClosedError)
                       stream_failed_ = true;
                     else if (ReportsCloseNotify(*tls_))
                       close_notified_ = true;
                   });
  if (!tls_->setSocketDescriptor(descriptor)) {
    ::close(descriptor);
    error->Set(std::string("TLS handshake failed: ") + ToBytes(tls_->errorString()),
               kTlsFailedNumber);
    Close();
    return false;
  }
  // The name checked against the certificate, and sent to the server (SNI)
  // so that it picks the certificate of the host asked for.
  tls_->setPeerVerifyName(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())));
  tls_->startClientEncryption();
  const Outcome outcome = Wait(Remaining(timeout_ms, clock), [this] {
    return tls_->isEncrypted() || stream_failed_ ||
           tls_->state() != QAbstractSocket::ConnectedState;
  });
  // The outcome has to be asked first: a Close during the wait has emptied tls_, and gives
  // kCancelled.
  if (outcome == Outcome::kDone && tls_->isEncrypted()) return true;
  // A wait that ended by itself without encryption is a failed handshake. Its reason is read from
  // tls_, so it must be taken before Close drops the object.
  if (!WaitFailed(outcome, error)) HandshakeError(error);
  Close();
  return false;
}

void TlsSocket::HandshakeError(ErrorRecord* error) const {
  SetHandshakeError(ssl_errors_, *tls_, error);
}

// The reset is asked of the plain socket first, because Qt's own text would not name it.
void TlsSocket::StreamError(ErrorRecord* error) const {
  if (plain_.ResetByPeer()) {
    error->Set(std::strerror(ECONNRESET), ECONNRESET);
    return;
  }
  error->Set(ToBytes(tls_->errorString()), kTlsFailedNumber);
}

bool TlsSocket::Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) {
  if (!tls_) return plain_.Send(bytes, timeout_ms, error);
  if (!CheckIdle(error)) return false;
  if (tls_->state() != QAbstractSocket::ConnectedState) {
    error->Set(kSocketNotConnectedText, kNotConnectedNumber);
    return false;
  }
  // The bytes are only handed to Qt here; they leave during the wait below. Both counters must
  // reach zero, one for bytes not yet encrypted and one for encrypted bytes not yet passed to the
  // system. A send that times out does not take back what is queued.
  tls_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  const Outcome outcome = Wait(timeout_ms, [this] {
    return (tls_->bytesToWrite() == 0 && tls_->encryptedBytesToWrite() == 0) || stream_failed_ ||
           tls_->state() != QAbstractSocket::ConnectedState;
  });
  if (WaitFailed(outcome, error)) return false;
  // done() also holds when the stream breaks, so a finished wait alone does not mean the bytes
  // went out.
  if (stream_failed_ || tls_->state() != QAbstractSocket::ConnectedState) {
    StreamError(error);
    return false;
  }
  return true;
}

bool TlsSocket::Fill(int timeout_ms, ErrorRecord* error) {
  const auto ready = [this] {
    return tls_->bytesAvailable() > 0 || stream_failed_ ||
           tls_->state() != QAbstractSocket::ConnectedState;
  };
  const Outcome outcome = Wait(timeout_ms, ready);
  if (WaitFailed(outcome, error)) return false;
  // What arrived before the end is handed out before the end is told.
  if (tls_->bytesAvailable() > 0) return true;
  // Reached only with nothing left to read, so the stream is over: a failure or reset comes first,
  // then an end without close_notify, and only an announced end gives true.
  if (stream_failed_ || plain_.ResetByPeer()) {
    StreamError(error);
    return false;
  }
  if (!close_notified_) {
    error->Set(kTlsTruncatedText, kTlsTruncatedNumber);
    return false;
  }
  return true;
}

bool TlsSocket::Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
                        ErrorRecord* error) {
  if (!tls_) return plain_.Receive(block, max_bytes, timeout_ms, error);
  block->clear();
  if (!CheckIdle(error) || !Fill(timeout_ms, error)) return false;
  // Sized for what is at hand, then cut to what was really read: with max_bytes 4096 and 1000
  // bytes waiting, the block becomes 1000 long. An empty block with true is the orderly end.
  block->resize(std::min<std::size_t>(max_bytes, static_cast<std::size_t>(tls_->bytesAvailable())));
  block->resize(Take(block->data(), block->size()));
  return true;
}

bool TlsSocket::ReceiveInto(char* destination, std::size_t max_bytes, std::size_t* received,
                            int timeout_ms, ErrorRecord* error) {
  if (!tls_) return plain_.ReceiveInto(destination, max_bytes, received, timeout_ms, error);
  *received = 0;
  if (!CheckIdle(error) || !Fill(timeout_ms, error)) return false;
  *received = Take(destination, max_bytes);
  return true;
}

std::size_t TlsSocket::Take(char* destination, std::size_t max_bytes) {
  const qint64 size = std::min<qint64>(static_cast<qint64>(max_bytes), tls_->bytesAvailable());
  if (size <= 0) return 0;
  // A failed read gives -1, which would turn into a huge count when made unsigned.
  return static_cast<std::size_t>(std::max<qint64>(tls_->read(destination, size), 0));
}

// The handlers are disconnected before abort(), so that ending the connection here sets no flags
// and none of them meets an empty tls_.
void TlsSocket::Drop() {
  if (!tls_) return;
  QObject::disconnect(tls_.get(), nullptr, &context_, nullptr);
  // Closes Qt's duplicate of the descriptor at once; the plain socket
  // closes the connection itself.
  tls_->abort();
  // A Close from a handler inside a wait of this connection: the object may
  // still be on the stack of the round that called it.
  if (waiting_)
    dropped_ = std::move(tls_);
  else
    tls_.reset();
}

// cancelled_ must be set when a wait is running: the rounds check it before done(), whose
// conditions would otherwise use the tls_ that Drop has just emptied.
void TlsSocket::Close() {
  if (waiting_) cancelled_ = true;
  Drop();
  plain_.Close();
}

// Leaves tls_ in place, unlike Close. The plain socket is told too, as the running wait may be its
// own while ConnectSecure opens the tunnel.
void TlsSocket::Cancel() {
  if (waiting_) cancelled_ = true;
  plain_.Cancel();
}

bool TlsSocket::Busy() const { return waiting_ || plain_.Busy(); }

bool TlsSocket::Connected() const {
  if (tls_) return tls_->state() == QAbstractSocket::ConnectedState;
  return plain_.Connected();
}

// Inside a tunnel the proxy only passes encrypted bytes on, so a TLS connection does not count as
// proxied.
bool TlsSocket::Proxied() const { return !tls_ && plain_.Proxied(); }

// Both layers wait on their own, so both need the hook; the copy is given out before the original
// is moved away.
void TlsSocket::SetBeforeWait(std::function<void()> hook) {
  Socket::SetBeforeWait(hook);
  plain_.SetBeforeWait(std::move(hook));
}

}  // namespace vok::platform
