#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vok::run {

// What the fetch of one link leaves on disk until its turn: the page file
// written under a temporary name in the output directory, which the
// release renames to the page's name; empty when the link left no page.
// What else the link writes (its messages, its index and bad-links lines,
// its counters) is the release call's to know.
struct LinkOutcome {
  std::string temporary_file;
};

// Releases the outcomes of links fetched at once in link order: the outcome
// of link i is handed to the release call only after those of links 0 to
// i - 1, whatever order the fetches end in, so that page numbers, the
// index and bad-links lines, the counters and the log come out as a
// sequential run of the same answers writes them. An outcome that arrives
// early waits here (its page on disk, under its temporary name).
//
// Pure: the release call does the writing and renaming, the discard call
// removes a temporary file. Neither may call back into the order.
class LinkOrder {
 public:
  using Release = std::function<void(std::size_t link, LinkOutcome& outcome)>;
  using Discard = std::function<void(const std::string& temporary_file)>;
  using Show = std::function<void(std::size_t link, const std::string& message)>;

  // Links are numbered from first on. show, when set, writes a message told
  // while its link is still being fetched (Tell).
  LinkOrder(Release release, Discard discard, std::size_t first = 0, Show show = nullptr);
  ~LinkOrder();

  LinkOrder(const LinkOrder&) = delete;
  LinkOrder& operator=(const LinkOrder&) = delete;

  // The outcome of link, which must not have come before and must not lie
  // before next(). Releases it when its turn has come, and then every
  // outcome held for the links after it in turn.
  void Complete(std::size_t link, LinkOutcome outcome);

  // A message of link made while it is fetched ("Connecting with ..."):
  // shown at once when link is next() (its turn has come), else held and
  // shown as soon as its turn comes, before its outcome's messages. So the
  // log shows the link at the front while it is fetched, as a sequential
  // run does, and Skip ends the link shown last (shown_link()).
  void Tell(std::size_t link, std::string message);

  // The link of the message shown last, by Tell or a release; none before
  // the first.
  std::optional<std::size_t> shown_link() const { return shown_link_; }

  // Stop: drops every outcome held, each temporary file through the discard
  // call; links completed later are discarded at once. The destructor does
  // the same with what is still held.
  void DiscardHeld();

  // The link whose outcome is released next.
  std::size_t next() const { return next_; }
  // Outcomes waiting for their turn.
  std::size_t held() const { return held_.size(); }

 private:
  // Shows what Tell held for next_.
  void ShowTold();

  Release release_;
  Discard discard_;
  Show show_;
  std::size_t next_;
  bool stopped_ = false;
  std::map<std::size_t, LinkOutcome> held_;
  std::map<std::size_t, std::vector<std::string>> told_;
  std::optional<std::size_t> shown_link_;
};

}  // namespace vok::run
