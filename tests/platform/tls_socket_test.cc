/*
 * Runs TlsSocket against servers on loopback, from a full encrypted exchange to the ways a
 * connection can fail. ConnectSecure connects, shakes hands and verifies the certificate in one
 * call, so a certificate it rejects means that no request is ever sent. Send and Receive then work
 * as on a plain socket, each with its own time-out and an ErrorRecord for the reason. Sockets
 * pairs the TLS socket with the plain one beneath it, and the fixture supplies the certificates.
 */
#include "platform/qt/tls_socket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt/certificate_weakness.h"
#include "support/lenient_tls_server.h"
#include "support/loopback_server.h"
#include "support/socket_reads.h"
#include "support/test_certificates.h"

namespace vok::platform {
namespace {

using testing::AllByteValues;
using testing::LenientTlsServer;
using testing::LoopbackServer;
using testing::ReceiveToEnd;
using testing::Reply;
using testing::TestCertificates;

// For waits that should end long before it; the cancel tests rely on it being far above their 5000
// ms bound.
constexpr int kLongMs = 30000;
// A name the test certificates are valid for, and one they are not; both
// lead to the test's server.
constexpr char kSecureHost[] = "secure.vok.test";
constexpr char kOtherHost[] = "elsewhere.example";

// A TLS socket over a plain one that reaches the two names at 127.0.0.1
// and trusts the tests' authority unless told otherwise.
struct Sockets {
  // The list ca_files counts only when trust_test_ca is false; otherwise the tests' authority is
  // used and the list is ignored.
  explicit Sockets(bool trust_test_ca = true, std::vector<std::string> ca_files = {})
      : plain(Options()),
        tls(plain,
            TlsOptions{trust_test_ca ? std::vector<std::string>{TestCertificates::Get().ca_file()}
                                     : std::move(ca_files)}) {}
  static SocketOptions Options() {
    SocketOptions options;
    // The names are mapped here, so the tests need no name server, while the certificate is still
    // checked against the name.
    options.resolve = {{kSecureHost, "127.0.0.1"}, {kOtherHost, "127.0.0.1"}};
    return options;
  }
  // Declared before tls, which is constructed over it and destroyed first.
  FdSocket plain;
  TlsSocket tls;
};

class TlsSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without certificates each test would fail for a reason that has nothing to do with the
    // socket, so it stops here with the cause.
    ASSERT_TRUE(TestCertificates::Get().ok()) << TestCertificates::Get().error();
  }
  const TestCertificates& certs = TestCertificates::Get();
};

TEST_F(TlsSocketTest, CarriesTheExchangeEncryptedByteForByte) {
  // Several times what Qt holds decrypted between two receives.
  const std::string answer = AllByteValues(4 * 1024 * 1024);
  LoopbackServer server(Reply::Answer(answer));
  server.ServeTls(certs.Server());
  Sockets sockets;
  ErrorRecord error;
  ASSERT_TRUE(sockets.tls.ConnectSecure(kSecureHost, server.port(), kLongMs, &error)) << error.text;
  EXPECT_TRUE(sockets.tls.Secure());
  EXPECT_TRUE(sockets.tls.Connected());
  ASSERT_TRUE(sockets.tls.Send("GET /a HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  std::string all;
  ASSERT_TRUE(ReceiveToEnd(sockets.tls, &all, &error)) << error.text;
  EXPECT_EQ(all, answer);
  // The server read the request in clear, so it was decrypted properly on that side too.
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /a HTTP/1.0"}));
  sockets.tls.Close();
  EXPECT_FALSE(sockets.tls.Connected());

  // The same socket makes a plain connection afterwards.
  LoopbackServer plain(Reply::Answer("plain"));
  // Secure() must follow the connection now open and not remember the earlier one.
  ASSERT_TRUE(sockets.tls.Connect("127.0.0.1", plain.port(), kLongMs, &error)) << error.text;
  EXPECT_FALSE(sockets.tls.Secure());
  ASSERT_TRUE(sockets.tls.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  all.clear();
  ASSERT_TRUE(ReceiveToEnd(sockets.tls, &all, &error)) << error.text;
  EXPECT_EQ(all, "plain");
}

TEST_F(TlsSocketTest, ACertificateThatCannotBeTrustedFailsTheConnectWithItsReason) {
  // Each case spoils one condition and keeps the other two: the certificate, the trusted
  // authority, or the host name. Where Qt reports several errors, as in the second case, the
  // reasons are joined with "; ".
  const struct {
    bool trusted_cert;
    bool trust_test_ca;
    std::string host;
    std::string reason;
  } cases[] = {
      {false, true, kSecureHost,
       "certificate not trusted: The certificate is self-signed, and untrusted"},
      {true, false, kSecureHost,
       "certificate not trusted: The issuer certificate of a locally looked up certificate could "
       "not be found; No certificates could be verified"},
      {true, true, kOtherHost,
       "certificate not trusted: The host name did not match any of the valid hosts for this "
       "certificate"},
  };
  for (const auto& c : cases) {
    LoopbackServer server(Reply::Answer("never sent"));
    server.ServeTls(certs.Server(c.trusted_cert));
    Sockets sockets(c.trust_test_ca);
    ErrorRecord error;
    EXPECT_FALSE(sockets.tls.ConnectSecure(c.host, server.port(), kLongMs, &error)) << c.reason;
    EXPECT_EQ(error.text, c.reason);
    EXPECT_FALSE(sockets.tls.Connected());
    EXPECT_FALSE(sockets.tls.Secure());
    // The client can return before the server has noticed the failure, so the count is waited for
    // and not read at once.
    ASSERT_TRUE(LoopbackServer::WaitUntil([&] { return server.failed_handshakes() == 1; }));
    // Nothing the caller wanted to send may go to a server that was not verified.
    EXPECT_TRUE(server.requests().empty());
  }
}

// Certificates the authority signed that are too weak to be trusted fail
// with the reason named, not with an unknown error.
TEST_F(TlsSocketTest, AWeakCertificateFailsWithItsWeakness) {
  // Each stem names both a certificate file and its key file.
  const std::pair<std::string, std::string> cases[] = {
      {"weak-key", "certificate not trusted: key too weak (a 1024-bit RSA key)"},
      {"sha1", "certificate not trusted: signature digest too weak (SHA-1)"},
  };
  for (const auto& [stem, reason] : cases) {
    LenientTlsServer server(certs.File(stem + ".crt"), certs.File(stem + ".key"));
    ASSERT_TRUE(server.ok()) << server.error();
    Sockets sockets;
    ErrorRecord error;
    EXPECT_FALSE(sockets.tls.ConnectSecure(kSecureHost, server.port(), kLongMs, &error)) << stem;
    EXPECT_EQ(error.text, reason);
    EXPECT_FALSE(sockets.tls.Connected());
  }
}

// The weakness is read from the certificate itself; a root's signature
// over itself is not judged.
TEST_F(TlsSocketTest, TheWeaknessOfACertificateIsReadFromItsKeyAndItsSignature) {
  // An empty text means that no weakness was found, as for a server certificate that is merely
  // untrusted: trust is judged elsewhere.
  const std::pair<std::string, std::string> cases[] = {
      {"server.crt", ""},
      {"untrusted.crt", ""},
      {"ca.crt", ""},
      {"weak-key.crt", "key too weak (a 1024-bit RSA key)"},
      {"sha1.crt", "signature digest too weak (SHA-1)"},
  };
  for (const auto& [file, weakness] : cases) {
    const QList<QSslCertificate> found =
        QSslCertificate::fromPath(QString::fromStdString(certs.File(file)));
    // An unreadable file gives an empty list, on which front() below would be undefined, so the
    // test must stop here.
    ASSERT_EQ(found.size(), 1) << file;
    EXPECT_EQ(CertificateWeakness(found.front()), weakness) << file;
  }
  // A null certificate, and below it bytes that do not form a complete one, have no key or
  // signature to judge and must give an empty text.
  EXPECT_EQ(CertificateWeakness(QSslCertificate()), "");
  EXPECT_EQ(CertificateWeakness(QSslCertificate(QByteArray("\x30\x82\xff"), QSsl::Der)), "");
}

TEST_F(TlsSocketTest, AServerThatSpeaksNoTlsFailsTheHandshake) {
  LoopbackServer server(Reply::Answer("HTTP/1.0 200 OK\r\n\r\nplain text"));
  // The server speaks first and in plain text, so these bytes arrive where the client expects the
  // handshake.
  server.SetAcceptReply(Reply::Answer("HTTP/1.0 400 Bad Request\r\n\r\n"));
  Sockets sockets;
  ErrorRecord error;
  EXPECT_FALSE(sockets.tls.ConnectSecure(kSecureHost, server.port(), kLongMs, &error));
  // Only the beginning is compared, since the rest is the TLS library's own wording.
  EXPECT_EQ(error.text.rfind("TLS handshake failed: ", 0), 0u) << error.text;
  EXPECT_FALSE(sockets.tls.Connected());
}

TEST_F(TlsSocketTest, AnAuthorityFileThatCannotBeReadFailsEveryConnectWithItsName) {
  LoopbackServer server(Reply::Answer("never sent"));
  server.ServeTls(certs.Server());
  // The first argument is false, so the missing file is the list of authorities that is used.
  Sockets sockets(false, {certs.ca_file() + ".missing"});
  ErrorRecord error;
  EXPECT_FALSE(sockets.tls.ConnectSecure(kSecureHost, server.port(), kLongMs, &error));
  EXPECT_EQ(error.text, "Cannot read the CA file \"" + certs.ca_file() + ".missing\"");
  // The file is checked before any connection is made, so the server is never contacted.
  EXPECT_EQ(server.connections(), 0);
}

// The handshake, and every wait after it, ends at its time-out or at once
// on Cancel, never later.
TEST_F(TlsSocketTest, EveryWaitEndsAtItsTimeoutOrOnCancel) {
  LoopbackServer silent(Reply::Stall());
  // The TCP connection succeeds but the handshake gets no answer, so the time-out is tested inside
  // the handshake.
  silent.SetAcceptReply(Reply::Stall());
  Sockets sockets;
  ErrorRecord error;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(sockets.tls.ConnectSecure(kSecureHost, silent.port(), 300, &error));
  EXPECT_EQ(error.text, kSocketTimedOutText);
  // Slightly under the 300 ms asked for, since a timer may fire a little early.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_LT(clock.elapsed(), 5000);

  // Runs inside the wait of the next call, which handles events; it is set up first because that
  // call blocks.
  QTimer::singleShot(100, [&] { sockets.tls.Cancel(); });
  clock.restart();
  EXPECT_FALSE(sockets.tls.ConnectSecure(kSecureHost, silent.port(), kLongMs, &error));
  EXPECT_EQ(error.text, kSocketCancelledText);
  EXPECT_LT(clock.elapsed(), 5000);

  // This server completes the handshake and then never answers, which moves the wait into Receive.
  LoopbackServer stalling(Reply::Stall());
  stalling.ServeTls(certs.Server());
  ASSERT_TRUE(sockets.tls.ConnectSecure(kSecureHost, stalling.port(), kLongMs, &error))
      << error.text;
  ASSERT_TRUE(sockets.tls.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
  std::string block;
  clock.restart();
  EXPECT_FALSE(sockets.tls.Receive(&block, 4096, 300, &error));
  EXPECT_EQ(error.text, kSocketTimedOutText);
  EXPECT_GE(clock.elapsed(), 250);

  // A Stop handler closes the connection from inside the wait.
  QTimer::singleShot(100, [&] {
    // Busy() is true because the timer fires while Receive is still on the stack. Close must end
    // that wait, and Receive then reports a cancel, not a time-out.
    EXPECT_TRUE(sockets.tls.Busy());
    sockets.tls.Close();
  });
  clock.restart();
  EXPECT_FALSE(sockets.tls.Receive(&block, 4096, kLongMs, &error));
  EXPECT_EQ(error.text, kSocketCancelledText);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(sockets.tls.Connected());
  // The wait has to clear its busy mark even when it was ended by a close.
  EXPECT_FALSE(sockets.tls.Busy());
}

// Qt reports all three as the remote host's close: a reset, and a TCP end
// without TLS's close_notify (which an attacker can forge), must not pass for
// the end of the answer.
TEST_F(TlsSocketTest, OnlyACloseNotifyEndsTheAnswerAfterTheDataSentBeforeTheEnd) {
  // The header gives no length, so only the way the connection ends tells a whole answer from a
  // cut one.
  const std::string head = "HTTP/1.0 200 OK\r\n\r\nhalf a pa";
  const struct {
    Reply reply;
    std::string error;  // empty: the answer ends whole
  } cases[] = {
      {Reply::Answer(head), ""},
      {Reply::Reset(head, 100), "Connection reset by peer"},
      {Reply::Cut(head), kTlsTruncatedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    LoopbackServer server(c.reply);
    server.ServeTls(certs.Server());
    Sockets sockets;
    ErrorRecord error;
    ASSERT_TRUE(sockets.tls.ConnectSecure(kSecureHost, server.port(), kLongMs, &error))
        << error.text;
    ASSERT_TRUE(sockets.tls.Send("GET / HTTP/1.0\r\n\r\n", kLongMs, &error)) << error.text;
    std::string all;
    // ReceiveToEnd must succeed only in the case without an error text, the one that ends with a
    // close_notify.
    EXPECT_EQ(ReceiveToEnd(sockets.tls, &all, &error), c.error.empty()) << error.text;
    // What came before the end is handed over in each case, also when the end itself is an error.
    EXPECT_EQ(all, head);
    EXPECT_EQ(error.text, c.error);
  }
}

}  // namespace
}  // namespace vok::platform
