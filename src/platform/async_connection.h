#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/error_record.h"
#include "platform/socket.h"

namespace vok::platform {

// What an AsyncConnection tells the one who drives it. Every call comes
// from the thread's event loop, never from inside a call of the
// connection's own; after OnClosed or OnFailed none follows. A handler may
// call Send or Close from inside any of these, and set other events; it
// must not destroy the connection there (retire it and destroy it from a
// later event).
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // The connection stands (for TLS: the handshake is done and the
  // certificate verified); Send may be called.
  virtual void OnConnected() = 0;
  // Bytes have arrived: at most a read's worth, handed on at once, so a
  // connection holds no more than one read in memory.
  virtual void OnData(std::string_view bytes) = 0;
  // The far end has closed the connection in order, after every byte it
  // sent has been handed on.
  virtual void OnClosed() = 0;
  // The connect, the handshake or the stream failed (refused, reset, not
  // trusted, no such host), with the reason in error; nothing is left open.
  virtual void OnFailed(const ErrorRecord& error) = 0;
};

// One TCP connection, plain or TLS, driven by the readiness of its socket
// instead of by waits: every call returns at once, and what the network
// does arrives later through ConnectionEvents. Many of them run on one
// thread under one event loop, so none of them ever runs a loop of its
// own. It keeps no timer: time-outs are its driver's, which ends a
// connection that took too long with Close().
//
// Reaching a host follows the rules of the program's sockets: the resolve
// table, then a literal address, then the resolver; a plain connection
// through the http proxy (Proxied() is then true), a TLS one in a tunnel
// through the tunnel proxy, unless the host bypasses the proxy.
class AsyncConnection {
 public:
  virtual ~AsyncConnection() = default;

  // Where the events go from now on; none when null (they are then dropped).
  virtual void SetEvents(ConnectionEvents* events) = 0;

  // Starts a connection to host on port, 1 to 65535 or kConfiguredPort for
  // the configured one (443 for TLS), over TLS when tls is set, with the
  // certificate checked for host. OnConnected or OnFailed follows. Closes
  // whatever was open before.
  virtual void Connect(const std::string& host, int port, bool tls) = 0;

  // Queues bytes for sending on the open connection; they go out as the
  // socket takes them. A failure arrives through OnFailed.
  virtual void Send(std::string_view bytes) = 0;

  // Closes the connection at once (also in the middle of a connect or a
  // handshake) and drops what is queued; no event follows. Harmless when
  // nothing is open.
  virtual void Close() = 0;

  // True from OnConnected until a close, a failure or Close().
  virtual bool Open() const = 0;

  // True while the open connection goes to an HTTP proxy that fetches what
  // it is asked for, which then wants the whole address in the request line.
  virtual bool Proxied() const = 0;

  // The port a Connect with kConfiguredPort and without TLS goes to.
  virtual int ConfiguredPort() const = 0;

  // Judges every address a connection to a host is about to be made to,
  // once the host's name has been resolved, by the rule of
  // Socket::SetAddressCheck: false, with a one-line reason, refuses that
  // address and the host's next one is tried; a connect that tried none
  // else fails (OnFailed) with the reason and kAddressRefusedNumber. The
  // connection to a proxy is not judged, nor the host a proxy is asked
  // for. Holds from the next Connect on; none when empty.
  virtual void SetAddressCheck(Socket::AddressCheck check) { address_check_ = std::move(check); }

 protected:
  Socket::AddressCheck address_check_;
};

}  // namespace vok::platform
