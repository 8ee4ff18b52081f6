#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vok::testing {

// A program the check starts. It is killed when the object goes, and by the
// system as soon as the check's own process ends, however that happens, so
// that no X server or window outlives a failed or killed check.
class ChildProcess {
 public:
  ChildProcess(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started_; }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 pid() const { return process_.processId(); }
  QProcess& process() { return process_; }
  // Kills the program and waits (at most a few seconds) until it has gone.
  void Kill();

 private:
  QProcess process_;
  bool started_ = false;
};

// An image of a window, 0xRRGGBB per pixel, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The place of a top-level window on the screen: its own window's and that
// of the frame the window manager put round it (the same where there is
// none).
struct WindowPlace {
  QRect client;
  QRect frame;
};

// An X server of the check's own, Xvfb on a display number it chooses for
// itself, with the openbox window manager running on it.
class XSession {
 public:
  // The programs the session needs that are not installed, by package; empty
  // when all are there.
  static std::vector<std::string> MissingPackages();

  XSession() = default;
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server (1280 x 1024 pixels) and the window manager and waits
  // until both are ready. False, with the reason in *error, when either
  // fails; what was started is stopped again.
  bool Start(const QString& dir, std::string* error);
  void Stop();

  const QString& display() const { return display_; }
  QRect screen() const { return QRect(0, 0, 1280, 1024); }
  // The environment of a program that is to run on the session's display.
  QProcessEnvironment Environment() const;

  // Runs program (xdotool, xwininfo, xwd) on the display to its end, at
  // most ten seconds. True when it exited with status 0; its standard output
  // goes to *out when given.
  bool Run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) const;

  // The visible top-level window of process pid whose title begins with
  // title, as xdotool names it; empty when there is none (yet).
  QString FindWindow(qint64 pid, const QString& title) const;
  std::optional<WindowPlace> PlaceOf(const QString& window) const;
  // What window shows now, its frame left out.
  std::optional<Picture> Grab(const QString& window) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> window_manager_;
  QString display_;
};

}  // namespace vok::testing
