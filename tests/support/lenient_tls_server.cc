/*
 * Runs openssl s_server as a child process under an OPENSSL_CONF of its own and learns the port
 * from what the child prints. The constructor writes the configuration into the temporary
 * directory, starts the process and runs the event loop until the port line is complete, the child
 * has ended or the deadline passes. A failure leaves port_ at 0 and a text in error_.
 */
#include "support/lenient_tls_server.h"

#include <QFile>
#include <QTimer>
#include <cstdlib>

#include "support/loopback_server.h"

namespace vok::testing {

LenientTlsServer::LenientTlsServer(const std::string& cert_file, const std::string& key_file,
                                   int deadline_ms) {
  // Security level 0 lets the server load a 1024-bit key and a SHA-1
  // signature; the program under test keeps the system's level.
  const QString config = dir_.filePath(QStringLiteral("lenient.cnf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write("openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\nsystem_default = level\n"
                 "[level]\nCipherString = DEFAULT@SECLEVEL=0\n") < 0) {
    error_ = "cannot write the server's configuration";
    return;
  }
  // The child opens the configuration by its path, so QFile's buffer has to be written out before
  // process_.start().
  file.close();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OPENSSL_CONF"), config);
  process_.setProcessEnvironment(environment);
  process_.setProgram(QStringLiteral("openssl"));
  process_.setArguments({QStringLiteral("s_server"), QStringLiteral("-accept"),
                         QStringLiteral("127.0.0.1:0"), QStringLiteral("-naccept"),
                         QStringLiteral("1"), QStringLiteral("-www"), QStringLiteral("-cert"),
                         QString::fromStdString(cert_file), QStringLiteral("-key"),
                         QString::fromStdString(key_file)});
  process_.start();
  // process_ is the timer's context object: when it is destroyed before deadline_ms, the kill is
  // dropped with it and never touches a dead object.
  QTimer::singleShot(deadline_ms, &process_, [this] { process_.kill(); });
  // s_server names the port it was given: "ACCEPT 127.0.0.1:PORT".
  std::string out;
  const std::string prefix = "ACCEPT 127.0.0.1:";
  LoopbackServer::WaitUntil(
      [&] {
        out += process_.readAllStandardOutput().toStdString();
        const std::size_t at = out.find(prefix);
        return (at != std::string::npos && out.find('\n', at) != std::string::npos) ||
               process_.state() == QProcess::NotRunning;
      },
      deadline_ms);
  const std::size_t at = out.find(prefix);
  if (at != std::string::npos) port_ = std::atoi(out.c_str() + at + prefix.size());
  if (port_ <= 0)
    error_ =
        "openssl s_server did not start: " + out + process_.readAllStandardError().toStdString();
}

LenientTlsServer::~LenientTlsServer() {
  process_.kill();
  process_.waitForFinished(5000);
}

}  // namespace vok::testing
