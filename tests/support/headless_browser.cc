#include "support/headless_browser.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "support/loopback_server.h"

namespace vok::testing {
namespace {

// What the browser wrote, cut to its last lines for an error message.
std::string Tail(const QByteArray& bytes) {
  constexpr qsizetype kTail = 1500;
  return bytes.size() <= kTail ? bytes.toStdString() : bytes.right(kTail).toStdString();
}

// The switches of every render. The browser's own requests (component
// updates, sync, safe browsing lists, the first-run pages) are switched
// off: on a closed machine they fail, many at a time, and they must never
// leave it anyway.
QStringList CommonArguments() {
  QStringList arguments = {
      QStringLiteral("--headless"),
      QStringLiteral("--disable-gpu"),
      QStringLiteral("--disable-quic"),
      QStringLiteral("--no-first-run"),
      QStringLiteral("--no-default-browser-check"),
      QStringLiteral("--disable-background-networking"),
      QStringLiteral("--disable-component-update"),
      QStringLiteral("--disable-sync"),
      QStringLiteral("--disable-extensions"),
      QStringLiteral("--disable-default-apps"),
      QStringLiteral("--disable-breakpad"),
      QStringLiteral("--mute-audio"),
      QStringLiteral("--hide-scrollbars"),
      QStringLiteral("--force-device-scale-factor=1"),
      QStringLiteral("--lang=en-US"),
      QStringLiteral("--run-all-compositor-stages-before-draw"),
  };
  // The browser refuses to start as root with its sandbox; users are not
  // root, and keep it.
  if (geteuid() == 0) arguments << QStringLiteral("--no-sandbox");
  return arguments;
}

// The switches that close the network. Every host name is unresolvable
// (loopback's address too, unless the render may reach it), and every
// request that still has somewhere to go is sent to a proxy on a port
// where nothing listens. The browser reaches loopback without its proxy
// unless "<-loopback>" takes that exception away.
QStringList NetworkArguments(BrowserNetwork network) {
  const QString proxy =
      QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(LoopbackServer::ClosedPort());
  if (network == BrowserNetwork::kLoopbackOnly) {
    return {QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"), proxy,
            QStringLiteral("--proxy-bypass-list=127.0.0.1")};
  }
  return {QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"), proxy,
          QStringLiteral("--proxy-bypass-list=<-loopback>")};
}

// A plain environment whose home and caches lie in profile, so nothing of
// the machine's user reaches the browser and it leaves nothing behind.
QProcessEnvironment BrowserEnvironment(const QString& profile) {
  QProcessEnvironment environment;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PATH"),
                     system.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
  environment.insert(QStringLiteral("HOME"), profile);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  return environment;
}

}  // namespace

std::string HeadlessBrowser::Find(std::string* reason) {
  const QByteArray setting = qgetenv("VOK_CHROMIUM");
  const QString wanted =
      setting.isEmpty() ? QStringLiteral("chromium") : QString::fromLocal8Bit(setting);
  QString found;
  if (wanted.contains(QLatin1Char('/'))) {
    const QFileInfo file(wanted);
    if (file.isFile() && file.isExecutable()) found = file.absoluteFilePath();
  } else {
    found = QStandardPaths::findExecutable(wanted);
  }
  if (found.isEmpty()) {
    *reason = setting.isEmpty()
                  ? "no chromium on PATH to render pages with (Debian: chromium; "
                    "script/install-deps installs it, VOK_CHROMIUM names another)"
                  : "VOK_CHROMIUM names no program that can be run: " + setting.toStdString();
  }
  return found.toStdString();
}

bool HeadlessBrowser::Screenshot(const std::string& address, const std::string& png_path,
                                 BrowserNetwork network, std::string* error) const {
  QTemporaryDir profile;
  if (!profile.isValid()) {
    *error = "no temporary folder for the browser's profile";
    return false;
  }
  QFile::remove(QString::fromStdString(png_path));
  QStringList arguments = CommonArguments();
  arguments << NetworkArguments(network)
            << QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile"))
            << QStringLiteral("--window-size=%1,%2").arg(width_).arg(height_)
            << QStringLiteral("--screenshot=") + QString::fromStdString(png_path)
            << QString::fromStdString(address);

  QProcess process;
  process.setProcessEnvironment(BrowserEnvironment(profile.path()));
  // A process group of its own, so that a browser that has to be killed
  // takes its helper processes with it.
  process.setChildProcessModifier([] { setsid(); });
  process.start(QString::fromStdString(program_), arguments);
  const bool ended = LoopbackServer::WaitUntil(
      [&] { return process.state() == QProcess::NotRunning; }, timeout_ms_);
  const qint64 group = process.processId();
  if (!ended) {
    if (group > 0) ::kill(static_cast<pid_t>(-group), SIGKILL);
    LoopbackServer::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 5000);
    *error = "the browser took longer than " + std::to_string(timeout_ms_ / 1000) +
             " seconds for " + address + "; it wrote: " + Tail(process.readAllStandardError());
    return false;
  }
  // Helpers that outlive the browser go with it.
  if (group > 0) ::kill(static_cast<pid_t>(-group), SIGKILL);
  if (process.error() == QProcess::FailedToStart) {
    *error = "the browser could not be started: " + process.errorString().toStdString();
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
      !QFileInfo(QString::fromStdString(png_path)).isFile()) {
    *error = "the browser left no picture of " + address + " (exit status " +
             std::to_string(process.exitCode()) +
             "); it wrote: " + Tail(process.readAllStandardError());
    return false;
  }
  return true;
}

PictureDifference ComparePictures(const std::string& a_png, const std::string& b_png) {
  PictureDifference difference;
  const QImage a = QImage(QString::fromStdString(a_png)).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(QString::fromStdString(b_png)).convertToFormat(QImage::Format_RGB32);
  if (a.isNull() || b.isNull()) {
    difference.error = "cannot read the picture " + (a.isNull() ? a_png : b_png);
    return difference;
  }
  difference.read = true;
  const int width = std::max(a.width(), b.width());
  const int height = std::max(a.height(), b.height());
  difference.pixels = static_cast<std::int64_t>(width) * height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool in_a = x < a.width() && y < a.height();
      const bool in_b = x < b.width() && y < b.height();
      if (!in_a || !in_b || a.pixel(x, y) != b.pixel(x, y)) ++difference.differing;
    }
  }
  return difference;
}

}  // namespace vok::testing
