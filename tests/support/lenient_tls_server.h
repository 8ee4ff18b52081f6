#pragma once

// A TLS server on 127.0.0.1 that serves a certificate the program must
// refuse, which a server of Qt's own would not even load: openssl s_server
// (Debian's openssl, which script/install-deps installs) in a child
// process, under a configuration of security level 0 that applies to it
// alone. It answers one connection and ends, and is killed with the object
// or after deadline_ms.
//
//   LenientTlsServer server(certs.File("weak-key.crt"), certs.File("weak-key.key"));
//   ASSERT_TRUE(server.ok()) << server.error();
//   ... connect to 127.0.0.1:server.port() ...

#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace vok::testing {

class LenientTlsServer {
 public:
  LenientTlsServer(const std::string& cert_file, const std::string& key_file,
                   int deadline_ms = 20000);
  ~LenientTlsServer();

  LenientTlsServer(const LenientTlsServer&) = delete;
  LenientTlsServer& operator=(const LenientTlsServer&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  int port_ = 0;
  std::string error_;
};

}  // namespace vok::testing
