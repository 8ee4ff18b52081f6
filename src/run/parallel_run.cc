// The steps of a run whose links are fetched at once: RunController's
// methods for a run with more than one connection.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "net/user_info.h"
#include "net/web_address.h"
#include "output/entry_lines.h"
#include "platform/file_system.h"
#include "run/page_fetch.h"
#include "run/run_controller.h"
#include "run/run_state.h"

namespace vok::run {
namespace {

using SlotKind = ParallelLinks::SlotKind;

// The longest one wait for the links' turns lasts; a turn that comes ends
// it at once.
constexpr int kTurnWaitMs = 1000;

// A tag no other run is likely to have, for the temporary names of a run's
// pages: two programs writing into one directory do not meet.
std::string TemporaryTag() {
  std::random_device random;
  const unsigned long long value =
      (static_cast<unsigned long long>(random()) << 32) ^ static_cast<unsigned long long>(random());
  return std::to_string(value);
}

}  // namespace

void RunController::StartLinksAtOnce(Run& run) {
  const ParallelFetch& parallel = env_.parallel;
  if (parallel.connections <= 1 || !parallel.make_connection || parallel.timers == nullptr) return;
  // Deja News pauses after every link: its politeness rule keeps it to one
  // link at a time.
  if (run.entry->has_link_pause) return;
  FetchLimits limits;
  limits.connections = std::min(parallel.connections, ParallelFetch::kMaxConnections);
  limits.per_host = std::clamp(parallel.per_host, 1, limits.connections);
  run.temporary_tag = TemporaryTag();
  // The links' connections meet the run's check of where links may lead,
  // as the transport's do.
  FetchPool::ConnectionFactory make_connection = parallel.make_connection;
  if (RefusesLocalTargets(env_.transport.local_targets(), run.entry->modern_requests)) {
    make_connection = [make = parallel.make_connection, check = run.local_targets.LinkCheck()] {
      std::unique_ptr<platform::AsyncConnection> connection = make();
      connection->SetAddressCheck(check);
      return connection;
    };
  }
  auto on_turn = [this, &run] {
    TakeTurns(run, true);
    // A wait for the turns ends now.
    env_.events.Interrupt();
  };
  run.parallel = std::make_unique<ParallelLinks>(std::move(make_connection), env_.clock,
                                                 *parallel.timers, limits, std::move(on_turn));
}

RunController::LinkOutcome RunController::StartLink(Run& run, const std::string& link) {
  const RunSettings& settings = run.settings;
  ParallelLinks& links = *run.parallel;
  const std::size_t slot = links.Open(SlotKind::kLink);
  ParallelLinks::Slot& step = links.slot(slot);
  step.link = link;
  const std::int32_t number = run.links_started + 1;
  step.last = number >= settings.max_links;
  ++run.links_started;
  links.Tell(slot, "");
  if (number >= settings.skip_from && number <= settings.skip_to) {
    step.in_skip_range = true;
    links.Close(slot);
  } else {
    links.Tell(slot, kLinkIndent + std::string("Connecting with ") + net::RedactUserInfo(link));
    // Links fetched at once are asked for with modern requests, so that a
    // connection carries one host's pages one after another.
    net::RequestTarget target;
    if (!LinkTarget(link, true, env_.log, &target, &step.result.error)) {
      step.result.outcome = PageFetch::Outcome::kConnectFailed;
      links.Close(slot);
    } else {
      PooledLink::Rules rules;
      rules.timeout_ms = settings.page_timeout_ms;
      rules.deadline_ms = env_.transport.deadline_ms();
      rules.deadline_text = env_.transport.DeadlineText();
      rules.page.file_name =
          run.paths.page_stem + "." + run.temporary_tag + "-" + std::to_string(slot) + ".part";
      rules.page.timeout_ms = settings.page_timeout_ms;
      rules.page.byte_limit_text = env_.view.ByteLimitText();
      rules.page.link_placement = env_.view.LinkPlacement();
      rules.page.link_placement_now = [this] { return env_.view.LinkPlacement(); };
      // Redirects are followed where a run of one link at a time follows
      // them, so that both store the same pages.
      rules.follow_redirects = run.entry->modern_requests || net::IsHttpsAddress(link);
      rules.on_redirect = [&links, slot](const std::string& address) {
        links.Tell(slot, kLinkIndent + std::string("Redirected to ") + address);
      };
      links.Fetch(slot, target, link, std::move(rules));
    }
  }
  return step.last ? LinkOutcome::kLeaveBothLoops : LinkOutcome::kNextLink;
}

void RunController::AwaitLinks(Run& run) {
  while (!stop_requested_ && !run.parallel->Finished()) {
    TakeTurns(run, false);
    if (stop_requested_ || run.parallel->Finished()) break;
    env_.events.WaitForEvents(kTurnWaitMs);
  }
  if (stop_requested_) LogStop(run);
}

void RunController::TakeTurns(Run& run, bool from_event) {
  if (run.taking_turns || !run.parallel) return;
  run.taking_turns = true;
  while (!stop_requested_) {
    const ParallelLinks::Turn* turn = run.parallel->Peek();
    if (turn == nullptr) break;
    const ParallelLinks::Slot& step = run.parallel->slot(turn->slot);
    // A page made one file fetches its requisites in a wait of its own:
    // never from inside an event, nor while the transport fetches a result
    // page.
    const bool needs_transport = turn->release && step.kind == SlotKind::kLink && !step.skipped &&
                                 !step.in_skip_range &&
                                 step.result.outcome == PageFetch::Outcome::kDone &&
                                 step.result.type.html && env_.saving.mode == SaveMode::kSingle;
    if (needs_transport && (from_event || run.transport_busy)) break;
    const std::size_t slot = turn->slot;
    const bool release = turn->release;
    const std::string message = turn->message;
    run.parallel->Pop();
    TakeTurn(run, slot, release, message);
  }
  run.taking_turns = false;
}

void RunController::TakeTurn(Run& run, std::size_t slot, bool release, const std::string& message) {
  const ParallelLinks::Slot& step = run.parallel->slot(slot);
  if (!release) {
    env_.log.LogMessage(message);
    run.shown_slot = slot;
    run.shown_open = true;
    // The light says what the log shows: the service asked, or a link
    // fetched, which a click on the light skips.
    if (step.kind == SlotKind::kResultPage)
      SetLight(platform::kRed, false);
    else if (!step.in_skip_range)
      SetLight(platform::kBlue, true);
    return;
  }
  run.shown_slot = slot;
  run.shown_open = false;
  if (step.kind == SlotKind::kResultPage) {
    SetLight(kIdleLight, false);
    return;
  }
  ReleaseLink(run, slot);
}

void RunController::ReleaseLink(Run& run, std::size_t slot) {
  ParallelLinks::Slot& step = run.parallel->slot(slot);
  const RunSettings& settings = run.settings;
  if (step.in_skip_range) {
    run.bad_links->Append(output::SkippedLine(step.link), env_.log);
    Log(kLinkIndent + std::string("Skipping ") + net::RedactUserInfo(step.link));
  } else if (step.skipped) {
    Log(kLinkIndent + std::string("Skip button pressed"));
  } else if (step.result.outcome == PageFetch::Outcome::kDone) {
    const std::string file_name =
        env_.page_counter.GetPageFileName(run.paths.page_stem, step.result.type.extension);
    // A name taken meanwhile by anything is never replaced: the page then
    // fails as one whose file could not be made.
    if (const int renamed = platform::RenameToFreeName(step.temporary_file, file_name);
        renamed != 0) {
      std::error_code ignored;
      std::filesystem::remove(step.temporary_file, ignored);
      Log(kLinkIndent + std::string("Failed to get page: ") + platform::FileErrorText(renamed));
      run.bad_links->Append(output::QueryFailedLine(step.link), env_.log);
    } else {
      step.temporary_file.clear();
      RequisiteRules requisites{true, settings.page_timeout_ms, {}};
      if (RefusesLocalTargets(env_.transport.local_targets(), run.entry->modern_requests))
        requisites.address_check = run.local_targets.LinkCheck();
      // Its requisites go through the links' pool, several at a time.
      const PooledRequisites pooled{.pool = run.parallel->pool(),
                                    .clock = env_.clock,
                                    .timers = *env_.parallel.timers,
                                    .events = env_.events,
                                    .deadline_ms = env_.transport.deadline_ms(),
                                    .deadline_text = env_.transport.DeadlineText()};
      if (StoreLinkedPage(run, step.link, file_name, step.result.address, step.result.head,
                          step.result.type, requisites, &pooled) == LinkOutcome::kLeaveBothLoops) {
        // A Stop among its requisites: the page is stored, the Stop told.
        run.stop_logged = true;
        return;
      }
    }
    step.temporary_file.clear();
  } else {
    const bool connecting = step.result.outcome == PageFetch::Outcome::kConnectFailed;
    Log(kLinkIndent + std::string(connecting ? "Failed to connect: " : "Failed to get page: ") +
        step.result.error.text);
    run.bad_links->Append(
        connecting ? output::FailedToConnectLine(step.link) : output::QueryFailedLine(step.link),
        env_.log);
  }
  ++link_counter_;
  env_.view.ShowLinksFollowed(std::to_string(link_counter_));
  if (step.last) {
    Log("");
    Log("Maximum number of links followed");
  }
  SetLight(kIdleLight, false);
  skip_requested_ = false;
}

void RunController::LogStop(Run& run) {
  ended_by_stop_ = true;
  if (run.stop_logged) return;
  run.stop_logged = true;
  const bool in_link = run.shown_slot && run.shown_open &&
                       run.parallel->slot(*run.shown_slot).kind == SlotKind::kLink;
  env_.log.LogMessage(in_link ? kLinkIndent + std::string("Stop button pressed")
                              : std::string("Stop button pressed"));
}

std::int32_t RunController::LinksSoFar(const Run& run) const {
  return run.parallel ? run.links_started : link_counter_;
}

platform::MessageLog& RunController::RunLog(Run& run) {
  if (run.page_log && !run.taking_turns) return *run.page_log;
  return env_.log;
}

}  // namespace vok::run
