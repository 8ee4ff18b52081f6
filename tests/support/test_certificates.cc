/*
 * Runs a script to fill a temporary folder with certificates, then loads a server's certificate
 * and key from there at each request. The constructor stops at the first step that fails, leaving
 * ok_ false and the reason in error_, so callers check ok() first.
 */
#include "test_certificates.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

#include "platform/qt/tls_listener.h"

namespace vok::testing {

const TestCertificates& TestCertificates::Get() {
  // Constructed once, even when several threads call; its destruction at program exit removes the
  // folder.
  static const TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() {
  if (!dir_.isValid()) {
    error_ = "no temporary folder for the certificates";
    return;
  }
  QProcess make;
  make.start(QStringLiteral(VOK_SOURCE_DIR "/script/make-test-certs"), {dir_.path()});
  // Waits up to 60 seconds; the exit status and code are looked at only once the script has
  // finished.
  if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit ||
      make.exitCode() != 0) {
    error_ = "script/make-test-certs failed: " + make.readAllStandardError().toStdString();
    return;
  }
  // Checks the signed pair only, not the self-signed one.
  ok_ = !Server().localCertificate().isNull() && !Server().privateKey().isNull();
  if (!ok_) error_ = "script/make-test-certs made no usable certificate";
}

std::string TestCertificates::File(const std::string& name) const {
  return dir_.path().toStdString() + "/" + name;
}

std::string TestCertificates::cert_file(bool trusted) const {
  return File(trusted ? "server.crt" : "untrusted.crt");
}

std::string TestCertificates::key_file(bool trusted) const {
  return File(trusted ? "server.key" : "untrusted.key");
}

QSslConfiguration TestCertificates::Server(bool trusted) const {
  QSslConfiguration configuration;
  std::string unused;
  platform::LoadServerIdentity(cert_file(trusted), key_file(trusted), &configuration, &unused);
  return configuration;
}

}  // namespace vok::testing
