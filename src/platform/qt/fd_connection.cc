#include "platform/qt/fd_connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QSslSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/proxy_rules.h"
#include "net/tunnel.h"
#include "platform/byte_text.h"
#include "platform/qt/stream_descriptor.h"
#include "platform/qt/tunnel_answer.h"
#include "platform/socket.h"

namespace vok::platform {
namespace {

#if !defined(MSG_NOSIGNAL)
#define MSG_NOSIGNAL 0  // where it is missing, SO_NOSIGPIPE is set on the socket
#endif

ErrorRecord SystemError(int number) { return {std::strerror(number), number}; }

// Ends the dispatcher's current round once a handler reached through a
// queued call (the resolver's answer, a failure told later, some of the TLS
// socket's signals) has returned: such a call is delivered at the start of
// a round, which would then sleep until the next event although the owner's
// state has changed, and the pump that waits on it would not look.
void WakeRound() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
}

}  // namespace

FdConnection::FdConnection(SocketOptions options, TlsOptions tls_options)
    : options_(std::move(options)),
      tls_options_(std::move(tls_options)),
      lookup_([this] {
        Resolved();
        WakeRound();
      }),
      readable_(QSocketNotifier::Read),
      writable_(QSocketNotifier::Write) {
  readable_.setEnabled(false);
  writable_.setEnabled(false);
  QObject::connect(&readable_, &QSocketNotifier::activated, &context_, [this] { OnReadable(); });
  QObject::connect(&writable_, &QSocketNotifier::activated, &context_, [this] { OnWritable(); });
}

FdConnection::~FdConnection() { Release(); }

void FdConnection::Connect(const std::string& host, int port, bool tls) {
  Release();
  host_ = host;
  tls_ = tls;
  port_ = port != kConfiguredPort ? port : (tls ? kHttpsPort : options_.port);
  const net::ProxyServer& proxy = tls ? options_.tunnel_proxy : options_.http_proxy;
  through_proxy_ = !proxy.empty() && !net::BypassesProxy(options_.no_proxy, host, port_);
  proxied_ = through_proxy_ && !tls;
  proxy_prefix_ =
      through_proxy_ ? "Proxy " + proxy.host + ":" + std::to_string(proxy.port) + ": " : "";
  reach_ = through_proxy_ ? proxy.host : host;
  reach_port_ = through_proxy_ ? proxy.port : port_;
  stage_ = Stage::kResolving;
  addresses_.clear();
  next_address_ = 0;
  last_failure_ = {};
  if (lookup_.Start(options_, reach_, &addresses_)) {
    TryNextAddress();
    return;
  }
  // The answer comes through the event loop: Resolved().
}

void FdConnection::Resolved() {
  if (stage_ != Stage::kResolving || !lookup_.done()) return;
  ErrorRecord error;
  const bool found = lookup_.Take(&addresses_, &error);
  if (options_.on_lookup) options_.on_lookup(reach_, found);
  if (!found) {
    error.text = proxy_prefix_ + error.text;
    Fail(error);
    return;
  }
  TryNextAddress();
}

void FdConnection::TryNextAddress() {
  while (next_address_ < addresses_.size()) {
    const QHostAddress& address = addresses_[next_address_++];
    // As FdSocket judges them: the host's own addresses, never a proxy's.
    std::string reason;
    if (!through_proxy_ && address_check_ &&
        !address_check_(ToBytes(address.toString()), &reason)) {
      last_failure_ = {reason, kAddressRefusedNumber};
      continue;
    }
    sockaddr_storage storage;
    socklen_t length = 0;
    if (!ToSockAddr(address, reach_port_, &storage, &length)) {
      last_failure_ = SystemError(EAFNOSUPPORT);
      continue;
    }
    fd_ = OpenStream(storage.ss_family);
    if (fd_ < 0) {
      last_failure_ = SystemError(errno);
      continue;
    }
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&storage), length) == 0 ||
        errno == EINPROGRESS || errno == EINTR) {
      // Made or on its way: the descriptor turns writable either way, and
      // SO_ERROR then tells.
      stage_ = Stage::kConnecting;
      readable_.setSocket(fd_);
      writable_.setSocket(fd_);
      writable_.setEnabled(true);
      return;
    }
    last_failure_ = SystemError(errno);
    ::close(fd_);
    fd_ = -1;
  }
  ErrorRecord error = last_failure_.text.empty() ? SystemError(EHOSTUNREACH) : last_failure_;
  error.text = proxy_prefix_ + error.text;
  // Inside Connect when the address was literal and refused at once.
  PostFail(error);
}

void FdConnection::OnWritable() {
  if (stage_ == Stage::kConnecting) {
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
    writable_.setEnabled(false);
    if (failure != 0) {
      // A refusal: the next address, as FdSocket tries them.
      last_failure_ = SystemError(failure);
      readable_.setEnabled(false);
      ::close(fd_);
      fd_ = -1;
      stage_ = Stage::kResolving;
      TryNextAddress();
      return;
    }
    Reached();
    return;
  }
  Flush();
}

void FdConnection::Reached() {
  if (through_proxy_ && tls_) {
    stage_ = Stage::kTunnel;
    tunnel_head_.clear();
    out_ = net::TunnelRequest(host_, port_);
    readable_.setEnabled(true);
    Flush();
    return;
  }
  if (tls_) {
    StartTls();
    return;
  }
  readable_.setEnabled(true);
  Opened();
}

void FdConnection::Opened() {
  stage_ = Stage::kOpen;
  if (events_) events_->OnConnected();
}

void FdConnection::Flush() {
  while (!out_.empty() && fd_ >= 0) {
    const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      writable_.setEnabled(true);
      return;
    }
    PostFail(SystemError(errno));
    return;
  }
  if (fd_ >= 0) writable_.setEnabled(false);
}

void FdConnection::Send(std::string_view bytes) {
  if (stage_ != Stage::kOpen) {
    PostFail({kSocketNotConnectedText, kNotConnectedNumber});
    return;
  }
  if (tls_socket_) {
    tls_socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    return;
  }
  out_.append(bytes);
  Flush();
}

void FdConnection::OnReadable() {
  if (stage_ == Stage::kTunnel) {
    int failure = 0;
    const TunnelRead read = ReadTunnelAnswer(fd_, &tunnel_head_, &failure);
    if (read == TunnelRead::kMore) return;
    ErrorRecord error;
    if (!TunnelOpened(read, tunnel_head_, failure, host_, port_, &error)) {
      Fail(error);
      return;
    }
    readable_.setEnabled(false);
    StartTls();
    return;
  }
  if (stage_ != Stage::kOpen) return;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadSize);
  // One read per readiness: the notifier comes again while more is there,
  // and the other connections of the loop get their turn in between.
  ssize_t n;
  do {
    n = ::recv(fd_, buffer_.get(), kReadSize, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n < 0) {
    Fail(SystemError(errno));  // a reset is "Connection reset by peer"
    return;
  }
  if (n == 0) {
    Release();
    if (events_) events_->OnClosed();
    return;
  }
  if (events_) events_->OnData(std::string_view(buffer_.get(), static_cast<std::size_t>(n)));
}

void FdConnection::StartTls() {
  stage_ = Stage::kHandshake;
  ErrorRecord error;
  if (!QSslSocket::supportsSsl()) {
    Fail({std::string(kSocketNoTlsText) + ": Qt found no TLS library", EPROTONOSUPPORT});
    return;
  }
  if (!tls_configuration_) {
    QSslConfiguration configuration;
    if (!MakeTlsConfiguration(tls_options_, &configuration, &error)) {
      Fail(error);
      return;
    }
    tls_configuration_ = configuration;
  }
  const int descriptor = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    Fail(SystemError(errno));
    return;
  }
  tls_socket_ = std::make_unique<QSslSocket>();
  tls_socket_->setSslConfiguration(*tls_configuration_);
  tls_socket_->setReadBufferSize(static_cast<qint64>(kReadSize));
  ssl_errors_.clear();
  close_notified_ = false;
  QSslSocket* tls = tls_socket_.get();
  QObject::connect(tls, &QSslSocket::sslErrors, &context_,
                   [this](const QList<QSslError>& errors) { ssl_errors_ = errors; });
  QObject::connect(tls, &QSslSocket::encrypted, &context_, [this] {
    Opened();
    WakeRound();
  });
  QObject::connect(tls, &QIODevice::readyRead, &context_, [this] {
    OnTlsReadable();
    WakeRound();
  });
  QObject::connect(tls, &QAbstractSocket::errorOccurred, &context_,
                   [this](QAbstractSocket::SocketError socket_error) {
                     if (socket_error == QAbstractSocket::RemoteHostClosedError &&
                         ReportsCloseNotify(*tls_socket_))
                       close_notified_ = true;
                     OnTlsEnded(socket_error != QAbstractSocket::RemoteHostClosedError);
                     WakeRound();
                   });
  QObject::connect(tls, &QAbstractSocket::disconnected, &context_, [this] {
    OnTlsEnded(false);
    WakeRound();
  });
  if (!tls->setSocketDescriptor(descriptor)) {
    ::close(descriptor);
    Fail({"TLS handshake failed: " + tls->errorString().toUtf8().toStdString(), kTlsFailedNumber});
    return;
  }
  tls->setPeerVerifyName(QString::fromUtf8(host_.data(), static_cast<qsizetype>(host_.size())));
  tls->startClientEncryption();
}

void FdConnection::OnTlsReadable() {
  if (stage_ != Stage::kOpen || !tls_socket_) return;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadSize);
  const unsigned generation = generation_;
  while (Current(generation) && tls_socket_ && tls_socket_->bytesAvailable() > 0) {
    const qint64 got = tls_socket_->read(buffer_.get(), static_cast<qint64>(kReadSize));
    if (got <= 0) break;
    if (events_) events_->OnData(std::string_view(buffer_.get(), static_cast<std::size_t>(got)));
  }
}

void FdConnection::OnTlsEnded(bool failed) {
  if (!tls_socket_) return;
  if (stage_ == Stage::kHandshake) {
    ErrorRecord error;
    SetHandshakeError(ssl_errors_, *tls_socket_, &error);
    Fail(error);
    return;
  }
  if (stage_ != Stage::kOpen) return;
  // What arrived before the end is handed on before the end is told.
  const unsigned generation = generation_;
  OnTlsReadable();
  if (!Current(generation) || stage_ != Stage::kOpen) return;
  if (StreamResetByPeer(fd_)) {
    Fail(SystemError(ECONNRESET));
    return;
  }
  if (failed) {
    Fail({tls_socket_->errorString().toUtf8().toStdString(), kTlsFailedNumber});
    return;
  }
  // Only the far end's close_notify ends the stream in order.
  if (!close_notified_) {
    Fail({kTlsTruncatedText, kTlsTruncatedNumber});
    return;
  }
  Release();
  if (events_) events_->OnClosed();
}

void FdConnection::Fail(ErrorRecord error) {
  Release();
  if (events_) events_->OnFailed(error);
}

void FdConnection::PostFail(ErrorRecord error) {
  const unsigned generation = generation_;
  QMetaObject::invokeMethod(
      &context_,
      [this, generation, error] {
        if (Current(generation)) Fail(error);
        WakeRound();
      },
      Qt::QueuedConnection);
}

void FdConnection::Release() {
  ++generation_;
  stage_ = Stage::kIdle;
  lookup_.Abandon();
  out_.clear();
  if (tls_socket_) {
    QObject::disconnect(tls_socket_.get(), nullptr, &context_, nullptr);
    // Closes Qt's duplicate of the descriptor at once; the object goes
    // later, as this may run inside one of its signals.
    tls_socket_->abort();
    tls_socket_.release()->deleteLater();
  }
  if (fd_ >= 0) {
    // Off first: the dispatcher must not watch a descriptor number that is
    // closed, and soon someone else's.
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
  }
}

void FdConnection::Close() { Release(); }

}  // namespace vok::platform
