#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/fd_socket.h"
#include "platform/qt/tls_setup.h"
#include "platform/qt/wait_rounds.h"
#include "platform/socket.h"

class QSslSocket;

namespace vok::platform {

// The socket of the programs: plain connections are the plain socket's,
// and ConnectSecure lays TLS over it. The plain socket makes the connection
// (with its lookup rules, the resolve table and, through a proxy, the
// tunnel); the TLS layer takes a duplicate of the connected descriptor
// (QSslSocket::setSocketDescriptor), verifies the peer's certificate
// against the system's store and the options' authorities for the host
// asked for, and carries the encrypted stream. Its waits are nested rounds
// of the thread's event dispatcher under the same time-out and Cancel
// contract as the plain socket's.
//
// Qt reports a reset by the far end as an orderly close, and a close with
// or without TLS's own close_notify alike; the plain socket's TCP state
// tells a reset apart, and the text of Qt's report the close_notify, so that
// a cut-off answer never passes for a whole one. A stream whose TCP
// connection ends without close_notify fails the receive that finds the end
// with kTlsTruncatedText: anyone on the way can end a TCP connection, so an
// answer read to the close may have been cut. A reader whose answer's
// Content-Length has come takes that failure as the close.
//
// A certificate that fails verification fails the connect with
// "certificate not trusted: " and the reasons ("The certificate is
// self-signed, and untrusted"); any other handshake failure with "TLS
// handshake failed: " and Qt's text.
//
// Must live and be used on one thread, which must run a Qt event
// dispatcher. plain must outlive it.
class TlsSocket : public Socket {
 public:
  // Decrypted bytes held at most between two receives: Qt stops reading
  // from the system while this much is waiting.
  static constexpr qint64 kReadBufferBytes = 256 * 1024;

  explicit TlsSocket(FdSocket& plain, TlsOptions options = {});
  ~TlsSocket() override;

  TlsSocket(const TlsSocket&) = delete;
  TlsSocket& operator=(const TlsSocket&) = delete;

  bool Connect(const std::string& host, int port, int timeout_ms, ErrorRecord* error) override;
  bool ConnectSecure(const std::string& host, int port, int timeout_ms,
                     ErrorRecord* error) override;
  bool Send(const std::string& bytes, int timeout_ms, ErrorRecord* error) override;
  bool Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
               ErrorRecord* error) override;
  bool ReceiveInto(char* destination, std::size_t max_bytes, std::size_t* received, int timeout_ms,
                   ErrorRecord* error) override;
  void Close() override;
  void Cancel() override;
  bool Busy() const override;
  bool Connected() const override;
  bool Proxied() const override;
  int ConfiguredPort() const override { return plain_.ConfiguredPort(); }
  void SetBeforeWait(std::function<void()> hook) override;
  // The plain socket makes every connection, and judges its addresses.
  void SetAddressCheck(AddressCheck check) override { plain_.SetAddressCheck(std::move(check)); }

  // True while the open connection is a TLS one.
  bool Secure() const { return tls_ != nullptr; }

 private:
  using Outcome = WaitOutcome;

  // Processes the thread's events until done() holds, the timeout runs out
  // or Cancel() is called; done() is asked first and after every round.
  template <typename Done>
  Outcome Wait(int timeout_ms, Done done);
  // The configuration of every connection, made at the first one: the
  // system's authorities and the options'.
  bool Configuration(ErrorRecord* error);
  // Fills *error from what ended the handshake.
  void HandshakeError(ErrorRecord* error) const;
  // Fills *error from a failure of the encrypted stream.
  void StreamError(ErrorRecord* error) const;
  // Waits until decrypted bytes are there or the stream has ended; true
  // with nothing there means the far end has closed in order.
  bool Fill(int timeout_ms, ErrorRecord* error);
  // Reads at most max_bytes of the decrypted bytes at hand into
  // destination; their number.
  std::size_t Take(char* destination, std::size_t max_bytes);
  bool CheckIdle(ErrorRecord* error) const;
  // Fills *error and gives true for a wait that timed out or was cancelled.
  static bool WaitFailed(Outcome outcome, ErrorRecord* error);
  // Ends the TLS connection at once; its object goes when no wait of it is
  // running.
  void Drop();

  FdSocket& plain_;
  TlsOptions options_;
  std::optional<QSslConfiguration> configuration_;
  QObject context_;  // receiver of the TLS socket's and the timer's signals
  std::unique_ptr<QSslSocket> tls_;
  std::unique_ptr<QSslSocket> dropped_;  // closed inside a wait, deleted after it
  QTimer timer_;
  QList<QSslError> ssl_errors_;  // what the handshake's verification found
  bool waiting_ = false;
  bool cancelled_ = false;
  bool timed_out_ = false;
  bool stream_failed_ = false;   // an error other than the far end's close
  bool close_notified_ = false;  // the far end ended the TLS stream in order
};

}  // namespace vok::platform
