/*
 * Each setter stores its value before calling on_change_, so a callback that reads the view back
 * sees the new state; without a callback the value is just kept.
 */
#include "cli/cli_view.h"

namespace vok::cli {

void CliView::SetStateLight(platform::Colour colour, bool clickable) {
  light_ = colour;
  clickable_ = clickable;
  Changed();
}

void CliView::ShowLinksFollowed(const std::string& text) {
  links_followed_ = text;
  Changed();
}

void CliView::ShowPagesFetched(const std::string& text) {
  pages_fetched_ = text;
  Changed();
}

void CliView::SetRunning(bool running) {
  running_ = running;
  Changed();
}

void CliView::Changed() {
  if (on_change_) on_change_();
}

}  // namespace vok::cli
