/*
 * Provides a private X display for window checks and reads back what is on it. Start launches
 * Xvfb, learns the display number from its output and then starts openbox on that display; the
 * number is kept in display_, from which Environment builds the settings for later processes, so
 * Start has to succeed before the queries are used. Those go through Run, which starts a
 * command-line tool and collects its output for parsing. FindWindow gives the window id that
 * PlaceOf and Grab take.
 */
#include "x_session.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <bit>

#include "support/loopback_server.h"

namespace vok::testing {
namespace {

constexpr int kStartMs = 20000;
constexpr int kToolMs = 10000;

bool WaitUntil(const std::function<bool()>& condition, int max_ms) {
  return LoopbackServer::WaitUntil(condition, max_ms);
}

// The number after "label" on a line of xwininfo's report, e.g.
// "  Absolute upper-left X:  374".
std::optional<long long> Field(const QByteArray& report, const char* label, int base = 10) {
  for (const QByteArray& line : report.split('\n')) {
    const qsizetype at = line.indexOf(label);
    if (at < 0) continue;
    // Text may follow the number, as in "0x4e (the root window)", so the value is cut at the first
    // space; base 16 accepts the 0x prefix.
    QByteArray value = line.mid(at + qstrlen(label)).trimmed();
    value = value.left(value.indexOf(' ') < 0 ? value.size() : value.indexOf(' '));
    bool ok = false;
    const long long number = value.toLongLong(&ok, base);
    // A line that has the label but no number after it is passed over and the search goes on.
    if (ok) return number;
  }
  return std::nullopt;
}

std::uint32_t Card32(const QByteArray& bytes, qsizetype at, bool big_endian) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // The most significant byte is taken first: bytes 01 02 03 04 give 0x01020304 in big-endian
    // order and 0x04030201 otherwise. The caller must make sure that four bytes exist at this
    // offset.
    const auto byte = static_cast<std::uint8_t>(bytes[at + (big_endian ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// One colour channel of pixel under mask, as 0 to 255.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // An empty mask would give a shift of 32 and a division by zero below.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t value = (pixel & mask) >> shift;
  // Narrow channels are stretched to the full range: under mask 0xF800, five bits wide, 31 becomes
  // 255 and 16 becomes 131. Wider ones lose their low bits.
  return bits >= 8 ? value >> (bits - 8) : value * 255 / ((1u << bits) - 1);
}

// A window dump as xwd writes it: a header of big-endian 32-bit fields, the
// window's name, the colour map, then the pixels in the server's order.
std::optional<Picture> ReadXwd(const QByteArray& bytes) {
  // 100 bytes are 25 header fields; the highest index read below is 19.
  if (bytes.size() < 100) return std::nullopt;
  const auto field = [&](int index) { return Card32(bytes, index * 4, true); };
  const std::uint32_t header_size = field(0);
  const std::uint32_t format = field(2);
  const std::uint32_t width = field(4);
  const std::uint32_t height = field(5);
  const bool big_endian_pixels = field(7) == 1;
  const std::uint32_t bits_per_pixel = field(11);
  const std::uint32_t bytes_per_line = field(12);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  const std::uint32_t colours = field(19);
  // Only the direct colours of a 24-bit screen, four bytes a pixel.
  if (format != 2 || bits_per_pixel != 32 || width == 0 || height == 0) return std::nullopt;
  // A colour map entry takes 12 bytes, so 256 colours put the pixels 3072 bytes after the header.
  const qsizetype start = static_cast<qsizetype>(header_size) + 12 * colours;
  // A dump cut short is refused before any pixel is read.
  if (bytes.size() < start + static_cast<qsizetype>(bytes_per_line) * height) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are bytes_per_line apart, which can be more than 4 * width when they are padded.
      const std::uint32_t pixel = Card32(
          bytes, start + static_cast<qsizetype>(y) * bytes_per_line + 4 * x, big_endian_pixels);
      // Packed as 0xRRGGBB, whatever the server's own masks are.
      picture.pixels.push_back(Channel(pixel, masks[0]) << 16 | Channel(pixel, masks[1]) << 8 |
                               Channel(pixel, masks[2]));
    }
  }
  return picture;
}

}  // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
  process_.setProgram(program);
  process_.setArguments(arguments);
  process_.setProcessEnvironment(environment);
  // The system kills the child when the check's process ends.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // The modifier runs in the child before the program is executed, so it has to be set before this
  // call.
  process_.start();
  WaitUntil([&] { return process_.state() != QProcess::Starting; }, kStartMs);
  // False when the program could not be started, and also when it has already ended.
  started_ = process_.state() == QProcess::Running;
}

ChildProcess::~ChildProcess() { Kill(); }

void ChildProcess::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  // Waiting lets the process be reaped before process_ is destroyed; a second call returns at the
  // first line.
  WaitUntil([&] { return process_.state() == QProcess::NotRunning; }, kToolMs);
}

// Returns the packages to install rather than the programs: without xwininfo the list holds
// "x11-utils". It is empty when all are found.
std::vector<std::string> XSession::MissingPackages() {
  const std::pair<const char*, const char*> programs[] = {
      {"Xvfb", "xvfb"},          {"openbox", "openbox"}, {"xdotool", "xdotool"},
      {"xwininfo", "x11-utils"}, {"xwd", "x11-apps"},
  };
  std::vector<std::string> missing;
  for (const auto& [program, package] : programs) {
    if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
      missing.push_back(package);
  }
  return missing;
}

XSession::~XSession() { Stop(); }

// On failure the reason goes to *error, which must not be null, and whatever was started is
// stopped again.
bool XSession::Start(const QString& dir, std::string* error) {
  QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
  // The server writes the number of the display it chose to descriptor 1,
  // its standard output, once it accepts clients.
  server_ = std::make_unique<ChildProcess>(
      QStringLiteral("Xvfb"),
      QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")},
      plain);
  QByteArray number;
  WaitUntil(
      [&] {
        // Output can arrive in pieces, and "9" may be the start of "99", so only the newline shows
        // that the number is complete. A server that has ended stops the wait early.
        number += server_->process().readAllStandardOutput();
        return number.contains('\n') || !server_->Running();
      },
      kStartMs);
  if (!number.contains('\n')) {
    *error = "Xvfb did not start: " + server_->process().readAllStandardError().toStdString();
    Stop();
    return false;
  }
  display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

  // The window manager says it is ready by creating a file, with a settings
  // folder of the check's own.
  const QString ready = dir + QStringLiteral("/window-manager-ready");
  QDir(dir).mkpath(QStringLiteral("xdg"));
  // Environment reads display_, so this has to come after the server's number is known.
  QProcessEnvironment environment = Environment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/xdg"));
  window_manager_ = std::make_unique<ChildProcess>(
      QStringLiteral("openbox"),
      QStringList{QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                  QStringLiteral("touch ") + ready},
      environment);
  // The wait also succeeds when openbox ends, hence the second look for the file.
  if (!WaitUntil([&] { return QFile::exists(ready) || !window_manager_->Running(); }, kStartMs) ||
      !QFile::exists(ready)) {
    *error =
        "openbox did not start: " + window_manager_->process().readAllStandardError().toStdString();
    Stop();
    return false;
  }
  return true;
}

void XSession::Stop() {
  // The window manager is a client of the server, so it goes first. Resetting an empty pointer
  // does nothing, which allows repeated calls.
  window_manager_.reset();
  server_.reset();
}

QProcessEnvironment XSession::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  // With xcb chosen and WAYLAND_DISPLAY removed, a Qt program opens on this display and not on the
  // user's desktop.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return environment;
}

// True only for a normal exit with code 0. *out is filled even when the tool fails by its exit
// code, but is left alone when it runs out of time.
bool XSession::Run(const QString& program, const QStringList& arguments, QByteArray* out) const {
  QProcess tool;
  tool.setProcessEnvironment(Environment());
  tool.start(program, arguments);
  QByteArray output;
  const bool ended = WaitUntil(
      [&] {
        output += tool.readAllStandardOutput();
        return tool.state() == QProcess::NotRunning;
      },
      kToolMs);
  if (!ended) {
    tool.kill();
    WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, kToolMs);
    return false;
  }
  // Collects what arrived between the last read and the end of the tool.
  output += tool.readAllStandardOutput();
  if (out != nullptr) *out = output;
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The title is matched as a pattern anchored at its start, so special characters in it count as
// such. Of several matches the first is returned; a failed search gives an empty string.
QString XSession::FindWindow(qint64 pid, const QString& title) const {
  QByteArray found;
  if (!Run(QStringLiteral("xdotool"),
           {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid), QStringLiteral("--name"), QLatin1Char('^') + title},
           &found))
    return QString();
  return QString::fromLatin1(found.split('\n').front().trimmed());
}

std::optional<WindowPlace> XSession::PlaceOf(const QString& window) const {
  const auto rectangle = [&](const QString& id) -> std::optional<QRect> {
    QByteArray report;
    if (!Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &report)) return std::nullopt;
    const auto x = Field(report, "Absolute upper-left X:");
    const auto y = Field(report, "Absolute upper-left Y:");
    const auto width = Field(report, "Width:");
    const auto height = Field(report, "Height:");
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*width),
                 static_cast<int>(*height));
  };
  WindowPlace place;
  const std::optional<QRect> client = rectangle(window);
  if (!client) return std::nullopt;
  place.client = *client;
  // The frame is the window's ancestor right below the root.
  QString frame = window;
  // Climbs parent by parent until the parent is the root. A window without a frame stops at once,
  // and its frame then equals its client rectangle. The limit of 16 keeps the climb finite.
  for (int depth = 0; depth < 16; ++depth) {
    QByteArray tree;
    if (!Run(QStringLiteral("xwininfo"),
             {QStringLiteral("-children"), QStringLiteral("-id"), frame}, &tree))
      return std::nullopt;
    const auto root = Field(tree, "Root window id:", 16);
    const auto parent = Field(tree, "Parent window id:", 16);
    if (!root || !parent) return std::nullopt;
    if (*parent == *root) break;
    // Field returned the id as a number, so it is written back in hexadecimal: 30 becomes "0x1e".
    frame = QStringLiteral("0x") + QString::number(*parent, 16);
  }
  const std::optional<QRect> outer = rectangle(frame);
  if (!outer) return std::nullopt;
  place.frame = *outer;
  return place;
}

std::optional<Picture> XSession::Grab(const QString& window) const {
  QByteArray dump;
  if (!Run(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window},
           &dump))
    return std::nullopt;
  // Also empty when the dump is not in the direct-colour, 32-bit layout that ReadXwd accepts.
  return ReadXwd(dump);
}

}  // namespace vok::testing
