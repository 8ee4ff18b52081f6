#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/web_request.h"
#include "output/line_file.h"
#include "output/output_paths.h"
#include "platform/colour.h"
#include "run/local_targets.h"
#include "run/page_saving.h"
#include "run/parallel_links.h"
#include "run/run_controller.h"
#include "services/database_table.h"

namespace vok::run {

// The light is green whenever the run waits between two steps, after a
// failed attempt on a result page too.
inline constexpr platform::Colour kIdleLight = platform::kGreen;
// Before the messages of a link.
inline constexpr char kLinkIndent[] = "    ";

// The state of one run, alive during RunController::RunSearch.
struct RunController::Run {
  RunSettings settings;
  output::OutputPaths paths;
  const services::DatabaseEntry* entry = nullptr;
  std::int32_t fetched_count = 0;
  std::int32_t query_errors = 0;
  bool page_stored = false;
  // Where the next result page is asked for: first the row's host and first
  // query path, later the same host with the next-page reference (for a row
  // of modern requests, wherever the reference resolves to). page_address
  // is the absolute address of the result page read last, after its
  // redirects: a modern row's references are resolved against it.
  net::RequestTarget page;
  std::string page_address;
  // The path and query that page was asked for at last, after its
  // redirects: a finder that steps a parameter of the request reads it.
  std::string page_reference;
  // The index and the bad-links file, held open from their first entry to
  // the end of the run; each logs the first line it cannot take.
  std::optional<output::LineFile> index;
  std::optional<output::LineFile> bad_links;
  // The HTML pages stored, for the links of pages saved pointing at the
  // run's files.
  StoredPages stored_pages;
  std::vector<SavedPage> saved_pages;
  // Where the service's connections went, and the check of the links'.
  LocalTargetGuard local_targets;
  // The links fetched at once, when the run has more than one connection;
  // with them the links the run has set going (counted as the link
  // counter counts handled ones) and the result-page attempt whose
  // messages are gathered now.
  std::unique_ptr<ParallelLinks> parallel;
  std::int32_t links_started = 0;
  std::optional<std::size_t> page_slot;
  std::unique_ptr<ParallelLinks::SlotLog> page_log;
  // Makes the temporary names of this run's pages its own.
  std::string temporary_tag;
  // The slot whose message the log shows last, and whether the step it
  // stands for is still going on.
  std::optional<std::size_t> shown_slot;
  bool shown_open = false;
  // A turn is being written, or the transport is fetching a result page:
  // a turn that needs the transport waits.
  bool taking_turns = false;
  bool transport_busy = false;
  bool stop_logged = false;
};

// Gathers the messages of one result-page attempt in a slot of its own, so
// that they follow the messages of the links before it.
class RunController::PageSlot {
 public:
  explicit PageSlot(Run& run) : run_(run) {
    if (!run.parallel) return;
    run.page_slot = run.parallel->Open(ParallelLinks::SlotKind::kResultPage);
    run.page_log = std::make_unique<ParallelLinks::SlotLog>(*run.parallel, *run.page_slot);
  }
  ~PageSlot() {
    if (!run_.parallel || !run_.page_slot) return;
    const std::size_t slot = *run_.page_slot;
    run_.page_slot.reset();
    run_.page_log.reset();
    run_.parallel->Close(slot);
  }
  PageSlot(const PageSlot&) = delete;
  PageSlot& operator=(const PageSlot&) = delete;

 private:
  Run& run_;
};

}  // namespace vok::run
