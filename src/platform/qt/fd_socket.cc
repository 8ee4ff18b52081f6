#include "platform/qt/fd_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/tunnel.h"
#include "platform/byte_text.h"
#include "platform/qt/stream_descriptor.h"
#include "platform/qt/tunnel_answer.h"

namespace vok::platform {
namespace {

void SetSystemError(int number, ErrorRecord* error) { error->Set(std::strerror(number), number); }

#if !defined(MSG_NOSIGNAL)
#define MSG_NOSIGNAL 0  // where it is missing, SO_NOSIGPIPE is set on the socket
#endif

}  // namespace

FdSocket::FdSocket(SocketOptions options)
    : options_(std::move(options)),
      readable_(QSocketNotifier::Read),
      writable_(QSocketNotifier::Write),
      lookup_([this] {
        Wake(true);
        WakeDispatcher();
      }) {
  readable_.setEnabled(false);
  writable_.setEnabled(false);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
    timed_out_ = true;
    Wake(false);
  });
  // The notifiers and the timer are made once and stay connected for the
  // socket's lifetime, so that a connection costs no set-up of its own.
  QObject::connect(&readable_, &QSocketNotifier::activated, &context_, [this] { Wake(true); });
  QObject::connect(&writable_, &QSocketNotifier::activated, &context_, [this] { Wake(true); });
}

FdSocket::~FdSocket() { Release(); }

void FdSocket::Wake(bool ready) {
  if (!waiting_) return;
  ready_ = ready_ || ready;
}

void FdSocket::WakeDispatcher() {
  // A notifier's or a timer's event ends the dispatcher's round by itself;
  // a queued call (the resolver's answer, a handler posted from elsewhere)
  // is delivered at the start of a round, which would then sleep until the
  // next event, at worst the time-out.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
}

bool FdSocket::ReadyNow(const QSocketNotifier& notifier) const {
  pollfd state{fd_, static_cast<short>(notifier.type() == QSocketNotifier::Read ? POLLIN : POLLOUT),
               0};
  // An error or a hang-up counts as ready: the next attempt reports it.
  return ::poll(&state, 1, 0) > 0 && state.revents != 0;
}

template <typename Attempt>
FdSocket::Outcome FdSocket::Wait(QSocketNotifier* notifier, int timeout_ms, Attempt attempt) {
  cancelled_ = false;
  timed_out_ = false;
  if (attempt()) return Outcome::kDone;
  // What was not ready a moment ago may be by now (an answer on the same
  // machine); a look costs less than a round of the dispatcher.
  if (notifier && ReadyNow(*notifier) && attempt()) return Outcome::kDone;
  QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
  // Without a dispatcher nothing could ever end the wait.
  if (!dispatcher) return Outcome::kCancelled;
  BeforeWait();
  waiting_ = true;
  ready_ = false;
  if (notifier) notifier->setEnabled(true);
  if (timeout_ms > 0) timer_.start(timeout_ms);
  // Whatever ends the wait (the notifier, the timer, a Stop handler's
  // Cancel) is an event of some round. A Close inside the wait is a cancel
  // too, and has taken the descriptor away.
  const Outcome outcome = RunWaitRounds(*dispatcher, cancelled_, timed_out_, [&] {
    if (!ready_) return false;
    ready_ = false;
    return attempt();
  });
  timer_.stop();
  if (notifier && fd_ >= 0) notifier->setEnabled(false);
  waiting_ = false;
  return outcome;
}

bool FdSocket::CheckIdle(ErrorRecord* error) const {
  if (!Busy()) return true;
  // A handler running inside a wait tried to start a second operation.
  error->Set(kSocketBusyText, kBusyNumber);
  return false;
}

bool FdSocket::CheckOpen(ErrorRecord* error) const {
  if (fd_ >= 0) return true;
  error->Set(kSocketNotConnectedText, kNotConnectedNumber);
  return false;
}

bool FdSocket::Resolve(const std::string& host, int timeout_ms,
                       std::vector<QHostAddress>* addresses, ErrorRecord* error) {
  if (lookup_.Start(options_, host, addresses)) return true;
  const Outcome outcome = Wait(nullptr, timeout_ms, [this] { return lookup_.done(); });
  if (outcome != Outcome::kDone) {
    lookup_.Abandon();
    SetWaitError(outcome, error);
    if (outcome == Outcome::kTimedOut && options_.on_lookup) options_.on_lookup(host, false);
    return false;
  }
  const bool found = lookup_.Take(addresses, error);
  if (options_.on_lookup) options_.on_lookup(host, found);
  return found;
}

bool FdSocket::ConnectTo(const QHostAddress& address, int port, int timeout_ms,
                         ErrorRecord* error) {
  sockaddr_storage storage;
  socklen_t length = 0;
  if (!ToSockAddr(address, port, &storage, &length)) {
    SetSystemError(EAFNOSUPPORT, error);
    return false;
  }
  fd_ = OpenStream(storage.ss_family);
  if (fd_ < 0) {
    SetSystemError(errno, error);
    return false;
  }
#if defined(SO_NOSIGPIPE)
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  readable_.setSocket(fd_);
  writable_.setSocket(fd_);

  int failure = 0;
  bool started = false;
  const Outcome outcome = Wait(&writable_, timeout_ms, [&] {
    const auto* to = reinterpret_cast<const sockaddr*>(&storage);
    if (!started) {
      started = true;
      if (::connect(fd_, to, length) == 0) return true;
      if (errno != EINPROGRESS && errno != EINTR) {
        failure = errno;
        return true;
      }
      // On the same machine the connection is mostly made by the time the
      // call has returned. A second connect tells in one call whether it
      // stands (0, or EISCONN on some systems), is still on its way, or has
      // failed (with the reason).
      if (::connect(fd_, to, length) == 0 || errno == EISCONN) return true;
      if (errno == EALREADY || errno == EINPROGRESS || errno == EINTR) return false;
      failure = errno;
      return true;
    }
    // Writable: the connection stands or has failed, as SO_ERROR tells.
    socklen_t size = sizeof failure;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
    return true;
  });
  if (outcome == Outcome::kDone && failure == 0) return true;
  if (outcome == Outcome::kDone)
    SetSystemError(failure, error);
  else
    SetWaitError(outcome, error);
  Release();
  return false;
}

bool FdSocket::Connect(const std::string& host, int port, int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  Close();
  if (port == kConfiguredPort) port = options_.port;
  if (options_.http_proxy.empty() || net::BypassesProxy(options_.no_proxy, host, port))
    return ConnectDirect(host, port, timeout_ms, error);
  if (!ConnectProxy(options_.http_proxy, timeout_ms, error)) return false;
  proxied_ = true;
  return true;
}

bool FdSocket::ConnectTunnel(const std::string& host, int port, int timeout_ms,
                             ErrorRecord* error) {
  if (!CheckIdle(error)) return false;
  Close();
  if (port == kConfiguredPort) port = options_.port;
  if (options_.tunnel_proxy.empty() || net::BypassesProxy(options_.no_proxy, host, port))
    return ConnectDirect(host, port, timeout_ms, error);
  QElapsedTimer clock;
  clock.start();
  if (!ConnectProxy(options_.tunnel_proxy, timeout_ms, error)) return false;
  const int left =
      timeout_ms <= 0 ? 0 : std::max(1, timeout_ms - static_cast<int>(clock.elapsed()));
  if (OpenTunnel(host, port, left, error)) return true;
  Release();
  return false;
}

bool FdSocket::ConnectProxy(const net::ProxyServer& proxy, int timeout_ms, ErrorRecord* error) {
  if (ConnectDirect(proxy.host, proxy.port, timeout_ms, error, false)) return true;
  // "Connection refused" alone would blame the host the run asked for.
  if (error->number != kCancelledNumber)
    error->text = "Proxy " + proxy.host + ":" + std::to_string(proxy.port) + ": " + error->text;
  return false;
}

bool FdSocket::OpenTunnel(const std::string& host, int port, int timeout_ms, ErrorRecord* error) {
  QElapsedTimer clock;
  clock.start();
  if (!Send(net::TunnelRequest(host, port), timeout_ms, error)) return false;
  std::string head;
  int failure = 0;
  TunnelRead read = TunnelRead::kMore;
  const int left =
      timeout_ms <= 0 ? 0 : std::max(1, timeout_ms - static_cast<int>(clock.elapsed()));
  const Outcome outcome = Wait(&readable_, left, [&] {
    read = ReadTunnelAnswer(fd_, &head, &failure);
    return read != TunnelRead::kMore;
  });
  if (outcome != Outcome::kDone) {
    SetWaitError(outcome, error);
    return false;
  }
  return TunnelOpened(read, head, failure, host, port, error);
}

bool FdSocket::ConnectDirect(const std::string& host, int port, int timeout_ms, ErrorRecord* error,
                             bool judged) {
  return ConnectInTurn(
      timeout_ms, error,
      [this, &host](int budget_ms, std::vector<QHostAddress>* addresses, ErrorRecord* failure) {
        return Resolve(host, budget_ms, addresses, failure);
      },
      [this, port, judged](const QHostAddress& address, int budget_ms, ErrorRecord* failure) {
        std::string reason;
        if (judged && address_check_ && !address_check_(ToBytes(address.toString()), &reason)) {
          failure->Set(reason, kAddressRefusedNumber);
          return false;
        }
        return ConnectTo(address, port, budget_ms, failure);
      },
      [](const ErrorRecord& failure) {
        return failure.number == kCancelledNumber || failure.number == kTimedOutNumber;
      });
}

bool FdSocket::Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error) || !CheckOpen(error)) return false;
  std::size_t sent = 0;
  int failure = 0;
  const Outcome outcome = Wait(&writable_, timeout_ms, [&] {
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n >= 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      failure = errno;
      return true;
    }
    return true;
  });
  if (outcome != Outcome::kDone) {
    SetWaitError(outcome, error);
    return false;
  }
  if (failure != 0) {
    SetSystemError(failure, error);
    return false;
  }
  return true;
}

bool FdSocket::Read(char* destination, std::size_t size, std::size_t* got, int timeout_ms,
                    ErrorRecord* error) {
  *got = 0;
  ssize_t n = 0;
  int failure = 0;
  const Outcome outcome = Wait(&readable_, timeout_ms, [&] {
    for (;;) {
      n = ::recv(fd_, destination, size, 0);
      if (n >= 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      failure = errno;
      return true;
    }
  });
  if (outcome != Outcome::kDone) {
    SetWaitError(outcome, error);
    return false;
  }
  if (failure != 0) {
    SetSystemError(failure, error);  // a reset is "Connection reset by peer"
    return false;
  }
  // Data the far end sent before closing is read before its close, which
  // is a read of nothing.
  *got = static_cast<std::size_t>(n);
  return true;
}

bool FdSocket::Fill(int timeout_ms, ErrorRecord* error) {
  if (!CheckIdle(error) || !CheckOpen(error)) return false;
  if (taken_ < filled_) return true;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadSize);
  taken_ = filled_ = 0;
  return Read(buffer_.get(), kReadSize, &filled_, timeout_ms, error);
}

bool FdSocket::Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
                       ErrorRecord* error) {
  block->clear();
  if (!Fill(timeout_ms, error)) return false;
  const std::size_t size = std::min(max_bytes, filled_ - taken_);
  block->assign(buffer_.get() + taken_, size);
  taken_ += size;
  return true;
}

bool FdSocket::ReceiveInto(char* destination, std::size_t max_bytes, std::size_t* received,
                           int timeout_ms, ErrorRecord* error) {
  *received = 0;
  if (!CheckIdle(error) || !CheckOpen(error)) return false;
  if (taken_ == filled_) return Read(destination, max_bytes, received, timeout_ms, error);
  // What an earlier Receive left in the buffer comes first.
  const std::size_t size = std::min(max_bytes, filled_ - taken_);
  std::memcpy(destination, buffer_.get() + taken_, size);
  taken_ += size;
  *received = size;
  return true;
}

bool FdSocket::ResetByPeer() const { return fd_ >= 0 && StreamResetByPeer(fd_); }

void FdSocket::Release() {
  proxied_ = false;
  if (fd_ < 0) return;
  // Off first: the dispatcher must not watch a descriptor number that is
  // closed, and soon someone else's.
  readable_.setEnabled(false);
  writable_.setEnabled(false);
  ::close(fd_);
  fd_ = -1;
  taken_ = filled_ = 0;
}

void FdSocket::Close() {
  // A close from inside a wait ends that wait as a cancel, so that the
  // closed connection is not taken for the far end's clean close.
  if (waiting_) cancelled_ = true;
  Release();
}

void FdSocket::Cancel() {
  if (!waiting_) return;
  cancelled_ = true;
  WakeDispatcher();
}

bool FdSocket::Busy() const { return waiting_; }

bool FdSocket::Connected() const {
  if (fd_ < 0) return false;
#if defined(POLLRDHUP)
  // Open until the far end has closed or reset it; what it sent before that
  // stays readable all the same.
  pollfd state{fd_, POLLRDHUP, 0};
  if (::poll(&state, 1, 0) < 0) return true;
  return (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
#else
  return true;
#endif
}

}  // namespace vok::platform
