/*
 * Keeps a status line at the bottom of a terminal while log messages pass through to another log.
 * Changes and log messages both lead to Changed(), which draws at once or leaves it to a timer,
 * and Draw() asks the status callback for the text at that moment. Finish() ends all drawing.
 */
#include "cli/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/control_bytes.h"
#include "platform/display_width.h"

namespace vok::cli {
namespace {

// Carriage return, then "erase to the end of the line".
constexpr const char kEraseLine[] = "\r\033[K";

// The width of the terminal behind stream; 0 when it is none.
int TerminalColumns(std::FILE* stream) {
  winsize size{};
  const int fd = ::fileno(stream);
  // A stream without a descriptor and one that is no terminal both count as width unknown.
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

ProgressDisplay::ProgressDisplay(platform::MessageLog& inner, std::FILE* terminal,
                                 bool log_on_terminal, std::function<std::string()> status,
                                 std::function<int()> columns)
    : inner_(inner),
      terminal_(terminal),
      log_on_terminal_(log_on_terminal),
      status_(std::move(status)),
      columns_(columns ? std::move(columns) : [terminal] { return TerminalColumns(terminal); }) {
  pending_.setSingleShot(true);
  QObject::connect(&pending_, &QTimer::timeout, &pending_, [this] { Draw(); });
  QObject::connect(&width_check_, &QTimer::timeout, &width_check_, [this] {
    // Only a width that differs from the last draw's causes a redraw, without regard to
    // kIntervalMs.
    if (shown_ && columns_() != drawn_columns_) Draw();
  });
  width_check_.start(kWidthCheckMs);
}

ProgressDisplay::~ProgressDisplay() { Finish(); }

void ProgressDisplay::LogMessage(const std::string& text) {
  // Erase() clears shown_, so of several messages in a row only the first erases, until the line
  // is drawn again.
  if (shown_ && log_on_terminal_) Erase();
  inner_.LogMessage(text);
  Changed();
}

void ProgressDisplay::Changed() {
  if (finished_) return;
  // The timer is invalid until the first draw, which therefore happens at once. A change 30 ms
  // after a draw waits the remaining 70 ms, and further changes meanwhile share that one draw.
  if (!since_draw_.isValid() || since_draw_.elapsed() >= kIntervalMs) {
    Draw();
  } else if (!pending_.isActive()) {
    pending_.start(static_cast<int>(kIntervalMs - since_draw_.elapsed()));
  }
}

void ProgressDisplay::Finish() {
  if (finished_) return;
  // Set first, so that later calls draw nothing; log messages still reach the inner log.
  finished_ = true;
  pending_.stop();
  width_check_.stop();
  if (shown_) Erase();
}

void ProgressDisplay::Draw() {
  if (finished_) return;
  pending_.stop();
  // The status holds texts of the run's (the service's name): no byte of
  // them may drive the terminal. It is cut by the columns its characters
  // take, never inside one.
  std::string text = platform::EscapeForTerminal(status_());
  drawn_columns_ = columns_();
  // At 80 columns the text gets 79; at 1 it gets none.
  if (drawn_columns_ > 0)
    text.resize(platform::BytesWithinColumns(text, static_cast<std::size_t>(drawn_columns_ - 1)));
  const std::string line = kEraseLine + text;
  std::fwrite(line.data(), 1, line.size(), terminal_);
  std::fflush(terminal_);
  shown_ = true;
  since_draw_.start();
}

void ProgressDisplay::Erase() {
  std::fputs(kEraseLine, terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

std::string ProgressLine(const CliView& view) {
  const FieldValues& values = view.values();
  const std::string links = view.links_followed().empty() ? "0" : view.links_followed();
  const std::string pages = view.pages_fetched().empty() ? "0" : view.pages_fetched();
  std::string doing = "waiting";
  // Until the run has started the light is not consulted; afterwards a light neither red nor blue
  // reads as "waiting".
  if (!view.running())
    doing = "starting";
  else if (view.light() == platform::kRed)
    doing = "asking the service";
  else if (view.light() == platform::kBlue)
    doing = "fetching a page";
  return values.fields.database_name + ": " + links + " of " +
         std::to_string(values.fields.max_links) + " links, " + pages + " pages, " + doing;
}

}  // namespace vok::cli
