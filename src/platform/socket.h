#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "platform/error_record.h"
#include "platform/web_ports.h"

namespace vok::platform {

// The texts every socket gives for the failures that are its own rather
// than the system's (the plain socket, a layer over it, the tests' scripted
// one, and the transport's refusal after a Stop), so that the run's
// messages read the same whichever carries them.
inline constexpr const char* kSocketCancelledText = "Operation cancelled";
inline constexpr const char* kSocketTimedOutText = "Operation timed out";
inline constexpr const char* kSocketNotConnectedText = "Socket is not connected";
inline constexpr const char* kSocketBusyText = "Another operation is in progress";
inline constexpr const char* kSocketNoTlsText = "TLS is not available";
// A TLS stream whose TCP connection ended without the close_notify that ends
// it in order: what came may have been cut off by anyone on the way. A reader
// whose answer's own framing (its Content-Length) says it came whole may
// take it as the close; one that reads to the close must fail.
inline constexpr const char* kTlsTruncatedText = "TLS connection ended without close_notify";
inline constexpr int kTlsTruncatedNumber = EBADMSG;

// The port argument of Connect that stands for the socket's configured port
// (the one every connection takes that names none).
inline constexpr int kConfiguredPort = 0;

// The error number of a connect whose every address the socket's
// AddressCheck refused.
inline constexpr int kAddressRefusedNumber = EACCES;

// Plain and encrypted connections. The plain socket, FdSocket
// (platform/qt/fd_socket.h), owns everything about reaching a host: the
// name lookup with the resolve table, the connect, the time-outs, Cancel,
// and, through a proxy, the CONNECT exchange that opens the tunnel. TLS is a
// layer over it that takes over the connected descriptor
// (QSslSocket::setSocketDescriptor) for the handshake and the encrypted
// stream, under the same time-out and cancel contract. Trap for the layer:
// Qt's socket layer reports a reset by the far end as an orderly close, so
// it must tell the two apart itself (a duplicate of the descriptor keeps
// the connection's state), or a cut-off answer passes for a whole one.
//
// A single TCP stream connection, one blocking operation at a time.
// Every call returns when it has succeeded, failed, timed out or been
// cancelled; while it waits, the caller's event loop keeps running, so a
// Stop or Skip handler may call Cancel() from inside the wait. A handler
// running inside a wait must not start another operation on the same socket.
class Socket {
 public:
  virtual ~Socket() = default;

  // Opens a connection to host (a name or a literal address) on port, 1 to
  // 65535, or on the socket's configured port for kConfiguredPort. On
  // failure returns false with the socket layer's error in *error and leaves
  // nothing open.
  virtual bool Connect(const std::string& host, int port, int timeout_ms, ErrorRecord* error) = 0;

  // Opens a TLS connection to host on port (443 for kConfiguredPort), whose
  // certificate must be valid for host, within one timeout for the
  // connection and the handshake together; through a proxy, in a tunnel.
  // On failure returns false with the reason in *error (a certificate
  // that is not trusted names why) and leaves nothing open. A socket
  // without TLS fails with kSocketNoTlsText.
  virtual bool ConnectSecure(const std::string& host, int port, int timeout_ms,
                             ErrorRecord* error) {
    (void)host, (void)port, (void)timeout_ms;
    error->Set(kSocketNoTlsText, EPROTONOSUPPORT);
    return false;
  }

  // True while the open connection goes to an HTTP proxy that fetches what
  // it is asked for, which then wants the whole address in the request line
  // ("GET http://host/path HTTP/1.0"); false for a direct connection and for
  // a tunnel.
  virtual bool Proxied() const { return false; }

  // The port a Connect with kConfiguredPort connects to.
  virtual int ConfiguredPort() const { return kHttpPort; }

  // Sends all of bytes on the open connection. On failure returns false with
  // the reason in *error.
  virtual bool Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) = 0;

  // Waits until data has arrived, the far end has closed, the timeout has run
  // out or the wait was cancelled. Replaces *block with at most max_bytes of
  // the data that has arrived; an empty block with true means the far end has
  // closed the connection. Time-out and cancel are failures.
  virtual bool Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
                       ErrorRecord* error) = 0;

  // Receive, with the data written to destination, which has room for
  // max_bytes (at least 1), and its length in *received; 0 with true means
  // the far end has closed the connection. For a reader that keeps
  // everything in memory of its own, which then needs no block to copy
  // through.
  virtual bool ReceiveInto(char* destination, std::size_t max_bytes, std::size_t* received,
                           int timeout_ms, ErrorRecord* error) {
    *received = 0;
    std::string block;
    if (!Receive(&block, max_bytes, timeout_ms, error)) return false;
    std::memcpy(destination, block.data(), block.size());
    *received = block.size();
    return true;
  }

  // Closes the connection; harmless when none is open.
  virtual void Close() = 0;

  // Makes the operation in progress fail at once with an error of its own.
  // Does nothing when no operation is in progress.
  virtual void Cancel() = 0;

  // True while an operation is waiting.
  virtual bool Busy() const = 0;

  // True while a connection is open.
  virtual bool Connected() const = 0;

  // A call made each time an operation is about to wait for the network,
  // never when what it needs is already there; none when empty. For a reader
  // that hands on what it received in batches: it has then handed on
  // everything whenever the program waits.
  virtual void SetBeforeWait(std::function<void()> hook) { before_wait_ = std::move(hook); }

  // Judges every address a connection to a host is about to be made to,
  // once the host's name has been resolved, so that what is judged is the
  // address connected to, whatever the name said before: true lets the
  // connect go ahead; false, with a one-line reason in *reason, refuses
  // that address (the host's next one is tried, and a connect that tried
  // none else fails with the reason and kAddressRefusedNumber). The
  // connection to a proxy is not judged; neither is the host a proxy is
  // asked for, whose address only the proxy knows. None when empty.
  using AddressCheck = std::function<bool(const std::string& address, std::string* reason)>;
  virtual void SetAddressCheck(AddressCheck check) { address_check_ = std::move(check); }

 protected:
  void BeforeWait() const {
    if (before_wait_) before_wait_();
  }

 private:
  std::function<void()> before_wait_;

 protected:
  AddressCheck address_check_;
};

}  // namespace vok::platform
