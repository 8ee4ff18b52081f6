#pragma once

#include <cstdint>
#include <string>

#include "net/answer_head.h"
#include "output/page_counter.h"
#include "output/page_type.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "platform/path_rules.h"
#include "run/page_saving.h"
#include "run/parallel_fetch.h"
#include "run/requisite_fetch.h"
#include "run/run_view.h"
#include "run/single_file_saving.h"
#include "run/transport.h"
#include "services/database_table.h"

namespace vok::run {

// The settings of one run, read from the view when it starts; unchanged
// during the run.
struct RunSettings {
  std::string search_term;
  std::string page_prefix;
  std::int32_t skip_from = 0;
  std::int32_t skip_to = 0;
  std::string output_dir;
  std::string database_name;
  std::string index_path;
  std::string bad_links_path;
  std::int32_t database_timeout_ms = 0;
  std::int32_t page_timeout_ms = 0;
  std::int32_t max_links = 10;
  std::string query_host;
};

// Everything a run talks to. All references must outlive the controller.
struct RunEnvironment {
  Transport& transport;
  platform::MessageLog& log;
  RunView& view;
  const services::DatabaseTable& table;
  output::PageCounter& page_counter;
  platform::Clock& clock;
  platform::EventPump& events;
  platform::PathStyle path_style = platform::NativePathStyle();
  // The working and home directories; read at every run start when empty.
  platform::PathContext path_context{};
  // How HTML pages are saved.
  PageSaving saving{};
  // How many links are fetched at once.
  ParallelFetch parallel{};
};

// Carries out search runs, one at a time, on the caller's thread. RunSearch
// is one long call; Stop and Skip arrive through handlers that run nested
// inside its network waits.
class RunController {
 public:
  // How the latest run ended.
  enum class Outcome {
    kNone,           // no run yet
    kRefused,        // a start-up check ended it before it began
    kFinished,       // it finished for any reason but the two below
    kStopped,        // a Stop ended it ("Stop button pressed")
    kTooManyErrors,  // four result-page attempts in a row failed
  };

  explicit RunController(RunEnvironment environment);

  // Carries out a whole run. Refused (returns at once, logging nothing) while
  // a run or its start-up is in progress.
  void RunSearch();

  // The Stop button: sets StopRequested and cancels the operation in
  // progress. A Stop that comes between two network operations makes the
  // next one fail at once. Ignored outside the running state, where the
  // button does not exist.
  void RequestStop();
  // A click on the blue light: sets SkipRequested and cancels the operation
  // in progress. A Skip that cancels nothing is dropped when that link's
  // steps end. Ignored while the light is not clickable.
  void RequestSkip();

  bool running() const { return running_; }
  bool stop_requested() const { return stop_requested_; }
  // True once the latest run reached its finish ("Query finished").
  bool finished() const { return finished_; }
  // True when the latest run ended in a start-up check.
  bool refused_at_start() const { return refused_at_start_; }
  Outcome outcome() const { return outcome_; }

 private:
  struct Run;  // the state of one run, alive during RunSearch
  enum class LinkOutcome { kNextLink, kLeaveBothLoops };

  // Reads the fields, checks them (the search text, the prefix, the skip
  // range, the output directory), writes the run headers of the index and
  // the bad-links file, finds the service's row and its host (the Deja News
  // probe) and sets the run going; false, with the refusal logged and the
  // field at fault focused, when a check ended the run before it began.
  bool StartUp(Run& run);
  bool RefuseStart(const std::string& message, Field focus);
  // Asks for result page after result page, fetching each page's links,
  // until there is no next page, the link limit is reached, four attempts
  // in a row have failed, or Stop is pressed.
  void ResultPageLoop(Run& run);
  // The failure path of one result-page attempt; true when the loop ends.
  bool ResultPageFailed(Run& run, const std::string& reason);
  // One link: skipped when its number lies in the skip range, else fetched;
  // then counted, and the loops left at the link limit.
  LinkOutcome HandleLink(Run& run, const std::string& link);
  // Fetches one linked page (PageFetch) and streams it into its page file,
  // with its index entry.
  LinkOutcome FetchLink(Run& run, const std::string& link);
  // A linked page stored in file_name: made what the save mode asks,
  // logged, entered in the index and counted. A page made one file fetches
  // its requisites over the transport, or through pooled when given.
  LinkOutcome StoreLinkedPage(Run& run, const std::string& link, const std::string& file_name,
                              const std::string& address, const net::AnswerHead& head,
                              const output::PageFileType& type, const RequisiteRules& requisites,
                              const PooledRequisites* pooled = nullptr);
  // The link failure path; connecting tells a connection failure from a
  // failed request or reception.
  LinkOutcome LinkFailed(Run& run, const std::string& link, bool connecting);

  // Links fetched at once (parallel_run.cc). A run with more than one
  // connection sets its links going as the result pages give them and goes
  // on to the next result page at once; what each link leaves is written
  // at its turn, in link order, as a run of one link at a time writes it.
  class PageSlot;
  // Makes the run's ParallelLinks when the settings ask for more than one
  // connection and the service allows it.
  void StartLinksAtOnce(Run& run);
  // One link: skipped by range, or set going; the loops are left at the
  // link limit.
  LinkOutcome StartLink(Run& run, const std::string& link);
  // Waits until every link has had its turn, or a Stop.
  void AwaitLinks(Run& run);
  // Takes the turns that have come; from_event when called from inside the
  // pool's events, where no turn that needs the transport is taken.
  void TakeTurns(Run& run, bool from_event);
  void TakeTurn(Run& run, std::size_t slot, bool release, const std::string& message);
  void ReleaseLink(Run& run, std::size_t slot);
  // After a Stop: the line a sequential run would have ended with.
  void LogStop(Run& run);
  // The links handled so far as the next-page finders count them.
  std::int32_t LinksSoFar(const Run& run) const;
  // Where the run's messages go now: a result-page attempt's slot while
  // links are fetched at once, else the log.
  platform::MessageLog& RunLog(Run& run);
  void Finish(Run& run);
  void SetLight(platform::Colour colour, bool clickable);
  void Log(const std::string& text);

  RunEnvironment env_;
  Run* current_ = nullptr;  // during RunSearch
  bool busy_ = false;
  bool light_clickable_ = false;
  bool running_ = false;
  bool stop_requested_ = false;
  bool skip_requested_ = false;
  bool finished_ = false;
  bool refused_at_start_ = false;
  bool ended_by_stop_ = false;
  Outcome outcome_ = Outcome::kNone;
  // The number of links handled in the latest run, kept after it ends, and
  // the run's search term as it goes into request lines; the first
  // query and the next-page finders are given both.
  std::int32_t link_counter_ = 0;
  std::string encoded_term_;
};

}  // namespace vok::run
