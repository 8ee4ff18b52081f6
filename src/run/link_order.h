#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vok::run {

// What the fetch of one link leaves for the run's files and log: everything
// a sequential run would have written for it, held back until the links
// before it have been written.
struct LinkOutcome {
  // The log's messages for the link, in the order they were made.
  std::vector<std::string> messages;
  // The page file written under a temporary name in the output directory,
  // which the release renames to the page's name; empty when the link left
  // no page.
  std::string temporary_file;
  // The lines of the index and of the bad-links file.
  std::vector<std::string> index_lines;
  std::vector<std::string> bad_link_lines;
  // What the link adds to the run's counters.
  int pages_fetched = 0;
  int pages_failed = 0;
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

  // Links are numbered from first on.
  LinkOrder(Release release, Discard discard, std::size_t first = 0);
  ~LinkOrder();

  LinkOrder(const LinkOrder&) = delete;
  LinkOrder& operator=(const LinkOrder&) = delete;

  // The outcome of link, which must not have come before and must not lie
  // before next(). Releases it when its turn has come, and then every
  // outcome held for the links after it in turn.
  void Complete(std::size_t link, LinkOutcome outcome);

  // Stop: drops every outcome held, each temporary file through the discard
  // call; links completed later are discarded at once. The destructor does
  // the same with what is still held.
  void DiscardHeld();

  // The link whose outcome is released next.
  std::size_t next() const { return next_; }
  // Outcomes waiting for their turn.
  std::size_t held() const { return held_.size(); }

 private:
  Release release_;
  Discard discard_;
  std::size_t next_;
  bool stopped_ = false;
  std::map<std::size_t, LinkOutcome> held_;
};

}  // namespace vok::run
