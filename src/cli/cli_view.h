#pragma once

#include <functional>
#include <string>

#include "cli/cli_options.h"
#include "platform/colour.h"
#include "run/run_view.h"

namespace vok::cli {

// The run's view without a window: the fields come from the command line,
// and the light, the counters and the running state are kept so that the
// signal handlers and the progress display can read them. Focus and the
// busy pointer have no counterpart and are ignored.
class CliView : public run::RunView {
 public:
  explicit CliView(FieldValues values) : values_(std::move(values)) {}

  // Called after every change of the light, the counters or the state.
  void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  run::RunFields ReadFields() override { return values_.fields; }
  std::string ByteLimitText() override { return values_.byte_limit_text; }
  int LinkPlacement() override { return values_.link_placement; }

  void SetStateLight(platform::Colour colour, bool clickable) override;
  void ShowLinksFollowed(const std::string& text) override;
  void ShowPagesFetched(const std::string& text) override;
  void SetRunning(bool running) override;
  void SetBusyPointer(bool) override {}
  void Focus(run::Field) override {}

  const FieldValues& values() const { return values_; }
  platform::Colour light() const { return light_; }
  // True while a click on the light would be a Skip.
  bool light_clickable() const { return clickable_; }
  const std::string& links_followed() const { return links_followed_; }
  const std::string& pages_fetched() const { return pages_fetched_; }
  bool running() const { return running_; }

 private:
  void Changed();

  FieldValues values_;
  platform::Colour light_ = platform::kGreen;
  bool clickable_ = false;
  std::string links_followed_;
  std::string pages_fetched_;
  bool running_ = false;
  std::function<void()> on_change_;
};

}  // namespace vok::cli
