#include "run/run_controller.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "net/url_parts.h"
#include "net/user_info.h"
#include "net/web_address.h"
#include "output/entry_lines.h"
#include "output/line_file.h"
#include "output/output_paths.h"
#include "output/page_receiver.h"
#include "output/page_stream.h"
#include "output/page_type.h"
#include "output/run_header.h"
#include "platform/leading_number.h"
#include "platform/quoted.h"
#include "run/link_pause.h"
#include "run/page_fetch.h"
#include "run/page_saving.h"
#include "run/query_host.h"
#include "run/run_state.h"
#include "run/single_file_saving.h"
#include "services/link_list.h"

namespace vok::run {
namespace {

using net::EncodeQuery;

constexpr int kMaxQueryErrors = 4;

// A field's text read by the leading-number rule and rounded. The fields
// cannot normally produce a number beyond 32 bits; one that does stands for
// the nearest representable value rather than for nothing.
std::int32_t WholeNumber(double value) {
  if (const auto whole = platform::ToInt32(value)) return *whole;
  return value < 0 ? std::numeric_limits<std::int32_t>::min()
                   : std::numeric_limits<std::int32_t>::max();
}

std::int32_t SecondsToMs(const std::string& seconds_text) {
  return WholeNumber(platform::ReadLeadingNumber(seconds_text) * 1000.0);
}

// A NUL byte ends a name for the system: a name that holds one cannot be
// created, and every test of it would look at another name.
bool HoldsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// The output directory exists when a directory or a file stands under its
// name; otherwise only its last level is created.
bool EnsureDirectory(const std::string& dir) {
  if (HoldsNul(dir)) return false;
  std::error_code error;
  const std::filesystem::path path(dir);
  if (std::filesystem::exists(path, error)) return true;
  return std::filesystem::create_directory(path, error) && !error;
}

using platform::Quoted;

}  // namespace

RunController::RunController(RunEnvironment environment) : env_(std::move(environment)) {}

void RunController::RunSearch() {
  // Start and Enter can reach here again from inside a wait of the start-up
  // (the Deja News probe lets events run while the window is still idle).
  if (busy_) return;
  busy_ = true;
  finished_ = false;
  refused_at_start_ = false;
  ended_by_stop_ = false;
  Run run;
  current_ = &run;
  if (StartUp(run)) {
    ResultPageLoop(run);
    if (run.parallel) AwaitLinks(run);
    Finish(run);
  } else {
    refused_at_start_ = true;
    outcome_ = Outcome::kRefused;
  }
  current_ = nullptr;
  busy_ = false;
}

void RunController::RequestStop() {
  if (!running_) return;
  stop_requested_ = true;
  env_.transport.CancelOperation();
  // When nothing was waiting, the next network step fails at once instead,
  // so the Stop is seen there rather than lost.
  env_.transport.SetCancelArmed(true);
  // The Deja News pause looks at the flag; its wait ends now, not at its
  // next tick.
  env_.events.Interrupt();
  if (current_ != nullptr && current_->parallel) current_->parallel->StopAll();
}

void RunController::RequestSkip() {
  if (!running_ || !light_clickable_) return;
  if (current_ != nullptr && current_->parallel && !current_->taking_turns) {
    // The link the log shows last, while it is fetched.
    if (current_->shown_slot && current_->shown_open)
      current_->parallel->Skip(*current_->shown_slot);
    return;
  }
  skip_requested_ = true;
  env_.transport.CancelOperation();
  // A page's requisites fetched through the links' pool: their wait ends now.
  if (current_ != nullptr && current_->parallel) env_.events.Interrupt();
}

bool RunController::RefuseStart(const std::string& message, Field focus) {
  Log(message);
  env_.view.Focus(focus);
  return false;
}

bool RunController::StartUp(Run& run) {
  const RunFields fields = env_.view.ReadFields();
  RunSettings& settings = run.settings;

  settings.search_term = fields.search_text;
  if (settings.search_term.empty())
    return RefuseStart("No search string entered", Field::kSearchText);
  settings.page_prefix = fields.page_prefix;
  if (settings.page_prefix.empty())
    return RefuseStart("Must have prefix for output files", Field::kPagePrefix);
  settings.skip_to = WholeNumber(platform::ReadLeadingNumber(fields.skip_to_text));
  settings.skip_from = WholeNumber(platform::ReadLeadingNumber(fields.skip_from_text));
  if (settings.skip_from > settings.skip_to)
    return RefuseStart("From box must be <= To box", Field::kFromBox);

  const platform::PathContext context =
      env_.path_context.current_dir.empty() ? platform::CurrentPathContext() : env_.path_context;
  settings.output_dir = platform::GetFullPath(fields.page_dir_text, env_.path_style, context);
  if (!EnsureDirectory(settings.output_dir))
    return RefuseStart("Couldn't create " + Quoted(settings.output_dir) + " directory",
                       Field::kPageDir);

  settings.database_name = fields.database_name;
  run.paths = output::MakeOutputPaths(settings.output_dir, fields.index_name_text,
                                      settings.page_prefix, env_.path_style);
  env_.page_counter.ForgetListing();
  settings.index_path = run.paths.index_path;
  settings.bad_links_path = run.paths.bad_links_path;
  // The index name meets the same refusal in WriteRunHeader.
  if (HoldsNul(settings.page_prefix))
    return RefuseStart(
        "Couldn't create file " +
            Quoted(run.paths.page_stem + std::to_string(env_.page_counter.value()) + ".htm"),
        Field::kPagePrefix);
  run.index.emplace(settings.index_path);
  run.bad_links.emplace(settings.bad_links_path);
  for (const std::string* path : {&settings.index_path, &settings.bad_links_path}) {
    if (!output::WriteRunHeader(*path, settings.search_term, settings.database_name,
                                env_.clock.DateTimeText(), env_.log))
      return RefuseStart("Couldn't create file " + Quoted(*path), Field::kPageDir);
  }

  encoded_term_ = EncodeQuery(settings.search_term);
  run.entry = services::FindDatabase(env_.table, settings.database_name);
  if (run.entry == nullptr)
    return RefuseStart("Internal error - unknown database", Field::kSearchText);
  const auto host = GetQueryHost(*run.entry, env_.transport, env_.events, env_.log);
  if (!host) {
    env_.view.Focus(Field::kSearchText);
    return false;
  }
  settings.query_host = *host;

  settings.database_timeout_ms = SecondsToMs(fields.database_timeout_text);
  settings.page_timeout_ms = SecondsToMs(fields.page_timeout_text);
  settings.max_links = fields.max_links;

  run.fetched_count = 0;
  link_counter_ = 0;
  env_.view.SetBusyPointer(true);
  run.query_errors = 0;
  run.page_stored = false;
  env_.view.ShowLinksFollowed("");
  env_.view.ShowPagesFetched("");

  if (services::GetFirstQuery(*run.entry, encoded_term_, link_counter_).empty()) {
    env_.view.SetBusyPointer(false);
    return RefuseStart("Internal error - no query possible", Field::kSearchText);
  }
  run.page.tls = run.entry->query_tls;
  run.page.host = settings.query_host;
  run.page.port = run.entry->query_port;
  run.page.path = services::GetFirstQueryPath(*run.entry, encoded_term_, link_counter_);

  env_.view.SetRunning(true);
  running_ = true;
  stop_requested_ = false;
  skip_requested_ = false;
  env_.transport.SetCancelArmed(false);
  // The probe's failed candidates leave their errors here; no later message
  // may carry them.
  env_.transport.LastError() = platform::ErrorRecord();
  StartLinksAtOnce(run);
  return true;
}

void RunController::ResultPageLoop(Run& run) {
  for (;;) {
    // With links fetched at once, what has come to its turn is written
    // first, and each attempt's messages wait for the links before it.
    if (run.parallel) TakeTurns(run, false);
    const PageSlot page_slot(run);
    Log("");
    if (run.query_errors >= kMaxQueryErrors) return;
    Log("Connecting with " + run.page.host);
    if (!run.parallel) SetLight(platform::kRed, false);

    platform::AnswerBuffer answer;
    PageFetch fetch(env_.transport, RunLog(run));
    PageFetch::Rules rules;
    rules.modern = run.entry->modern_requests;
    rules.timeout_ms = run.settings.database_timeout_ms;
    rules.read = PageFetch::Read::kWhole;
    rules.on_connected = [this] { Log("Connected"); };
    rules.address_check = run.local_targets.ServiceCheck();
    rules.on_redirect = [this](const std::string& address) { Log("Redirected to " + address); };
    run.transport_busy = true;
    const PageFetch::Outcome outcome = fetch.Fetch(
        run.page, net::TargetAddress(run.page, env_.transport.ConfiguredPort()), rules, &answer);
    run.transport_busy = false;
    if (outcome != PageFetch::Outcome::kDone) {
      if (ResultPageFailed(run, outcome == PageFetch::Outcome::kConnectFailed
                                    ? "Failed to connect: "
                                    : "Failed to get links: "))
        return;
      if (!run.parallel) SetLight(kIdleLight, false);
      continue;
    }
    // A modern row's references are resolved against where the page was
    // found in the end; a finder that steps a parameter reads the path.
    run.page_address = fetch.address();
    run.page_reference = fetch.target().path;

    if (!run.entry->extract_links && !run.entry->read_links) {
      Log("Internal error - no parse algorithm");
      return;
    }
    // The next-page reference first: the extractor then packs the links
    // into the answer's own bytes, and what it does not need of them goes
    // back to the system. The answer is held whole only while it is parsed.
    const std::string next_reference = services::GetNextReference(
        *run.entry, answer.view(), LinksSoFar(run), encoded_term_, run.page_reference);
    services::LinkList links;
    links.PackInto(answer.data(), answer.size());
    std::string refusal;
    const bool extracted = run.entry->read_links
                               ? run.entry->read_links(answer.view(), &links, &refusal)
                               : run.entry->extract_links(answer.view(), &links);
    answer.Truncate(links.page_bytes_used());
    if (!extracted && run.entry->read_links) {
      env_.transport.LastError().Set(refusal, EBADMSG);
      if (ResultPageFailed(run, "Failed to get links: ")) return;
      if (!run.parallel) SetLight(kIdleLight, false);
      continue;
    }
    if (!extracted) {
      Log("Internal error - parse algorithm failed");
      Log("Please contact Tervane");
      return;
    }
    if (links.empty()) return;

    for (const std::string_view link : links) {
      const LinkOutcome next =
          run.parallel ? StartLink(run, std::string(link)) : HandleLink(run, std::string(link));
      if (next == LinkOutcome::kLeaveBothLoops) return;
    }
    run.query_errors = 0;
    if (next_reference.empty()) return;
    if (run.entry->modern_requests) {
      // As a browser follows a link: relative to the page it stood on. One
      // that leads nowhere a request can go ends the run like none.
      const std::optional<std::string> next =
          net::ResolveReference(run.page_address, next_reference);
      platform::ErrorRecord unused;
      if (!next || !net::TargetOfAddress(*next, &run.page, &unused)) return;
    } else {
      run.page.path = next_reference;
    }
    if (!run.parallel) SetLight(kIdleLight, false);
  }
}

bool RunController::ResultPageFailed(Run& run, const std::string& reason) {
  env_.transport.CloseConnection();
  if (stop_requested_) {
    Log("Stop button pressed");
    ended_by_stop_ = true;
    return true;
  }
  std::string& error_text = env_.transport.LastError().text;
  Log(reason + error_text);
  error_text.clear();
  ++run.query_errors;
  return false;
}

RunController::LinkOutcome RunController::HandleLink(Run& run, const std::string& link) {
  const RunSettings& settings = run.settings;
  Log("");
  const std::int32_t number = link_counter_ + 1;
  if (number >= settings.skip_from && number <= settings.skip_to) {
    run.bad_links->Append(output::SkippedLine(link), env_.log);
    Log(kLinkIndent + std::string("Skipping ") + net::RedactUserInfo(link));
  } else if (FetchLink(run, link) == LinkOutcome::kLeaveBothLoops) {
    return LinkOutcome::kLeaveBothLoops;
  }

  ++link_counter_;
  env_.view.ShowLinksFollowed(std::to_string(link_counter_));
  if (link_counter_ >= settings.max_links) {
    Log("");
    Log("Maximum number of links followed");
    return LinkOutcome::kLeaveBothLoops;
  }
  SetLight(kIdleLight, false);
  // A Skip that came after the page was in cancelled nothing; it must not
  // take the place of a later link's genuine failure.
  skip_requested_ = false;
  if (run.entry->has_link_pause) PauseAfterLink(env_.clock, env_.events, &stop_requested_);
  return LinkOutcome::kNextLink;
}

RunController::LinkOutcome RunController::FetchLink(Run& run, const std::string& link) {
  const RunSettings& settings = run.settings;
  Transport& transport = env_.transport;
  Log(kLinkIndent + std::string("Connecting with ") + net::RedactUserInfo(link));
  SetLight(platform::kBlue, true);

  // A link without a host, with a user name and password, or with a port
  // that is no port or one kept for another protocol, fails as a connection
  // that could not be made, with its reason, before anything goes out; so
  // does one whose address is this machine's or its networks' when the run
  // refuses local targets (LocalTargetGuard). An https:// link, and every
  // link of a row of modern requests, is asked for with a modern request,
  // which follows redirects before the page is stored.
  PageFetch::Rules rules;
  rules.modern = run.entry->modern_requests || net::IsHttpsAddress(link);
  rules.timeout_ms = settings.page_timeout_ms;
  rules.read = PageFetch::Read::kHead;
  if (RefusesLocalTargets(transport.local_targets(), run.entry->modern_requests))
    rules.address_check = run.local_targets.LinkCheck();
  rules.on_redirect = [this](const std::string& address) {
    Log(kLinkIndent + std::string("Redirected to ") + address);
  };
  net::RequestTarget target;
  if (!LinkTarget(link, rules.modern, env_.log, &target, &transport.LastError()))
    return LinkFailed(run, link, true);
  // The page's file is made while the server answers, under the name of an
  // HTML page, as most are; any other is made again once its type is known.
  output::PageStream stream;
  std::string early_name;
  rules.on_sent = [&] {
    early_name = env_.page_counter.GetPageFileName(run.paths.page_stem, "htm");
    platform::ErrorRecord ignored;
    stream.Create(early_name, &ignored);
  };
  PageFetch fetch(transport, env_.log);
  const PageFetch::Outcome outcome = fetch.Fetch(target, link, rules);
  // A page that failed before it began leaves nothing.
  if (outcome != PageFetch::Outcome::kDone) {
    platform::ErrorRecord ignored;
    stream.Discard(&ignored);
    return LinkFailed(run, link, outcome == PageFetch::Outcome::kConnectFailed);
  }

  // The page's link back names where it was found in the end; the index
  // keeps the link as the result page gave it. The file is named for the
  // answer's type, and a page that is not HTML gets no link back.
  const output::PageFileType type = output::PageFileTypeOf(fetch.head());
  output::PageRequest page;
  if (type.extension != "htm") {
    platform::ErrorRecord ignored;
    stream.Discard(&ignored);
  }
  page.file_name = type.extension == "htm"
                       ? early_name
                       : env_.page_counter.GetPageFileName(run.paths.page_stem, type.extension);
  page.timeout_ms = settings.page_timeout_ms;
  page.url = fetch.address();
  page.byte_limit_text = env_.view.ByteLimitText();
  page.link_placement = env_.view.LinkPlacement();
  // Read again at the end: a switch during the reception applies to this
  // page's link back.
  page.link_placement_now = [this] { return env_.view.LinkPlacement(); };
  if (fetch.has_head()) page.head = fetch.head();
  page.modern = rules.modern;
  page.link_back = type.html;
  if (!output::ReceivePageToFile(transport, page, &transport.LastError(),
                                 type.extension == "htm" ? &stream : nullptr))
    return LinkFailed(run, link, false);
  return StoreLinkedPage(run, link, page.file_name, fetch.address(), fetch.head(), type,
                         RequisiteRules{rules.modern, rules.timeout_ms, rules.address_check});
}

RunController::LinkOutcome RunController::StoreLinkedPage(
    Run& run, const std::string& link, const std::string& file_name, const std::string& address,
    const net::AnswerHead& head, const output::PageFileType& type, const RequisiteRules& requisites,
    const PooledRequisites* pooled) {
  const RunSettings& settings = run.settings;
  Transport& transport = env_.transport;
  // An HTML page is made what the save mode asks; one that cannot be stays
  // as it was stored.
  bool halted = false;  // a Stop or Skip ended the fetching of its requisites
  // Raw pages keep their links as they came: only the other modes point
  // links at the run's files, and need to know where the pages went.
  const bool pointing = env_.saving.mode != SaveMode::kRaw;
  if (type.html) {
    if (pointing) {
      run.stored_pages.Add(link, file_name);
      run.stored_pages.Add(address, file_name);
    }
    const SavedPage saved{file_name, address};
    if (env_.saving.mode == SaveMode::kSingle) {
      halted = SaveSingleFileStep(
          transport, env_.log, *run.bad_links, saved, head, env_.saving, run.stored_pages,
          requisites, [this] { return stop_requested_ || skip_requested_; }, pooled);
    } else if (platform::ErrorRecord rewrite;
               !FinishStoredPage(saved, head, env_.saving.mode, run.stored_pages, &rewrite)) {
      Log(kLinkIndent + std::string("Could not rewrite the page: ") + rewrite.text);
    }
    if (pointing) run.saved_pages.push_back(saved);
  }

  Log(kLinkIndent + std::string("Page written to file: ") + file_name);
  run.index->Append(
      output::IndexEntryLine(settings.page_prefix, env_.page_counter.value(), link, type.extension),
      env_.log);
  run.page_stored = true;
  ++run.fetched_count;
  env_.view.ShowPagesFetched(std::to_string(run.fetched_count));
  env_.page_counter.Increment();
  // A Stop or Skip among the requisites ended them; the page itself is
  // stored.
  if (halted && stop_requested_) {
    Log(kLinkIndent + std::string("Stop button pressed"));
    ended_by_stop_ = true;
    return LinkOutcome::kLeaveBothLoops;
  }
  if (halted && skip_requested_) {
    Log(kLinkIndent + std::string("Skip button pressed"));
    skip_requested_ = false;
    env_.transport.LastError().text.clear();
  }
  return LinkOutcome::kNextLink;
}

RunController::LinkOutcome RunController::LinkFailed(Run& run, const std::string& link,
                                                     bool connecting) {
  env_.transport.CloseConnection();
  if (stop_requested_) {
    Log(kLinkIndent + std::string("Stop button pressed"));
    ended_by_stop_ = true;
    return LinkOutcome::kLeaveBothLoops;
  }
  if (skip_requested_) {
    // The cancelled operation's text goes with it: a later failure must be
    // reported with its own reason, never with this one.
    Log(kLinkIndent + std::string("Skip button pressed"));
    skip_requested_ = false;
    env_.transport.LastError().text.clear();
    return LinkOutcome::kNextLink;
  }
  std::string& error_text = env_.transport.LastError().text;
  Log(kLinkIndent + std::string(connecting ? "Failed to connect: " : "Failed to get page: ") +
      error_text);
  error_text.clear();
  run.bad_links->Append(
      connecting ? output::FailedToConnectLine(link) : output::QueryFailedLine(link), env_.log);
  return LinkOutcome::kNextLink;
}

void RunController::Finish(Run& run) {
  // Links to pages stored later point at their files too.
  if (env_.saving.mode != SaveMode::kRaw) PointLinksAtLaterPages(run.saved_pages, run.stored_pages);
  Log("");
  Log("Query finished");
  if (run.query_errors >= kMaxQueryErrors) Log("Too many errors");
  if (run.page_stored) {
    run.index->Append(output::kIndexEndLine, env_.log);
    Log("Output is in " + run.settings.index_path);
  } else {
    Log("Nothing found");
  }
  run.index->Close();
  SetLight(kIdleLight, false);
  env_.view.SetBusyPointer(false);
  env_.view.SetRunning(false);
  running_ = false;
  env_.transport.SetCancelArmed(false);
  finished_ = true;
  if (ended_by_stop_)
    outcome_ = Outcome::kStopped;
  else if (run.query_errors >= kMaxQueryErrors)
    outcome_ = Outcome::kTooManyErrors;
  else
    outcome_ = Outcome::kFinished;
}

void RunController::Log(const std::string& text) {
  (current_ != nullptr ? RunLog(*current_) : env_.log).LogMessage(text);
}

void RunController::SetLight(platform::Colour colour, bool clickable) {
  light_clickable_ = clickable;
  env_.view.SetStateLight(colour, clickable);
}

}  // namespace vok::run
