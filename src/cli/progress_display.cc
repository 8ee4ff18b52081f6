#include "cli/progress_display.h"

namespace vok::cli {
namespace {

// Carriage return, then "erase to the end of the line".
constexpr const char kEraseLine[] = "\r\033[K";

}  // namespace

ProgressDisplay::ProgressDisplay(platform::MessageLog& inner, std::FILE* terminal,
                                 bool log_on_terminal, std::function<std::string()> status)
    : inner_(inner),
      terminal_(terminal),
      log_on_terminal_(log_on_terminal),
      status_(std::move(status)) {
  pending_.setSingleShot(true);
  QObject::connect(&pending_, &QTimer::timeout, &pending_, [this] { Draw(); });
}

ProgressDisplay::~ProgressDisplay() { Finish(); }

void ProgressDisplay::LogMessage(const std::string& text) {
  if (shown_ && log_on_terminal_) Erase();
  inner_.LogMessage(text);
  Changed();
}

void ProgressDisplay::Changed() {
  if (finished_) return;
  if (!since_draw_.isValid() || since_draw_.elapsed() >= kIntervalMs) {
    Draw();
  } else if (!pending_.isActive()) {
    pending_.start(static_cast<int>(kIntervalMs - since_draw_.elapsed()));
  }
}

void ProgressDisplay::Finish() {
  if (finished_) return;
  finished_ = true;
  pending_.stop();
  if (shown_) Erase();
}

void ProgressDisplay::Draw() {
  if (finished_) return;
  pending_.stop();
  const std::string line = kEraseLine + status_();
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
