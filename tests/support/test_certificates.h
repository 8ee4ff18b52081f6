#pragma once

// A certificate authority of the tests' own, made when a test program first
// asks for it (script/make-test-certs, in a folder removed at the program's
// end), with a server certificate it signed and a self-signed one (and
// signed ones too weak to trust, File), all for
// localhost, 127.0.0.1 and every name under vok.test. Nothing leaves the
// machine: the servers that use them listen on loopback.
//
//   const auto& certs = vok::testing::TestCertificates::Get();
//   ASSERT_TRUE(certs.ok()) << certs.error();
//   server.ServeTls(certs.Server());        // trusted with certs.ca_file()
//   other.ServeTls(certs.Server(false));    // trusted by nobody

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <string>

namespace vok::testing {

class TestCertificates {
 public:
  // The one set of the test program, made at the first call.
  static const TestCertificates& Get();

  bool ok() const { return ok_; }
  // Why the set could not be made.
  const std::string& error() const { return error_; }

  // The authority's certificate, for --ca-file.
  std::string ca_file() const { return File("ca.crt"); }
  // The server certificate and key that the authority signed, or the
  // self-signed ones.
  std::string cert_file(bool trusted = true) const;
  std::string key_file(bool trusted = true) const;

  // A server's TLS configuration with that certificate and key.
  QSslConfiguration Server(bool trusted = true) const;
  // A file script/make-test-certs made ("weak-key.crt", "sha1.key").
  std::string File(const std::string& name) const;

 private:
  TestCertificates();

  QTemporaryDir dir_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace vok::testing
