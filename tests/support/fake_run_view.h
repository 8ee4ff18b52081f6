#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/colour.h"
#include "platform/output_defaults.h"
#include "run/run_view.h"

namespace vok::testing {

// A RunView that holds the field texts a test sets and records everything the
// run shows.
class FakeRunView : public run::RunView {
 public:
  using Light = std::pair<platform::Colour, bool>;  // colour, clickable

  run::RunFields fields;
  std::string byte_limit_text = std::to_string(platform::kDefaultPageBytes);
  int link_placement = 1;

  // The fields of a plain search the run tests start from: "vok" on Alta
  // Vista into out/, timeouts of 30 and 20 seconds, ten links.
  static run::RunFields SearchFields() {
    run::RunFields f;
    f.search_text = "vok";
    f.page_prefix = "prefix";
    f.page_dir_text = "out";
    f.database_name = "Alta Vista";
    f.database_timeout_text = "30";
    f.page_timeout_text = "20";
    f.max_links = 10;
    return f;
  }

  run::RunFields ReadFields() override { return fields; }
  std::string ByteLimitText() override { return byte_limit_text; }
  int LinkPlacement() override { return link_placement; }

  void SetStateLight(platform::Colour colour, bool clickable) override {
    lights_.emplace_back(colour, clickable);
  }
  void ShowLinksFollowed(const std::string& text) override { links_followed_.push_back(text); }
  void ShowPagesFetched(const std::string& text) override { pages_fetched_.push_back(text); }
  void SetRunning(bool running) override { running_.push_back(running); }
  void SetBusyPointer(bool busy) override { busy_.push_back(busy); }
  void Focus(run::Field field) override { focus_.push_back(field); }

  const std::vector<Light>& lights() const { return lights_; }
  const std::vector<std::string>& links_followed() const { return links_followed_; }
  const std::vector<std::string>& pages_fetched() const { return pages_fetched_; }
  // Every SetRunning call in order.
  const std::vector<bool>& running() const { return running_; }
  const std::vector<bool>& busy_pointer() const { return busy_; }
  const std::vector<run::Field>& focus() const { return focus_; }
  // The last counter texts shown ("" before any).
  std::string LinksFollowed() const;
  std::string PagesFetched() const;

 private:
  std::vector<Light> lights_;
  std::vector<std::string> links_followed_;
  std::vector<std::string> pages_fetched_;
  std::vector<bool> running_;
  std::vector<bool> busy_;
  std::vector<run::Field> focus_;
};

}  // namespace vok::testing
