#include "run/single_file_saving.h"

#include <optional>
#include <string>
#include <utility>

#include "output/entry_lines.h"
#include "run/requisite_fetch.h"
#include "run/requisite_prefetch.h"

namespace vok::run {
namespace {

// A link's lines in the log stand indented under its result page.
constexpr char kIndent[] = "    ";

}  // namespace

bool SaveSingleFileStep(Transport& transport, platform::MessageLog& log,
                        output::LineFile& bad_links, const SavedPage& page,
                        const net::AnswerHead& head, const PageSaving& saving,
                        const StoredPages& stored, const RequisiteRules& rules,
                        const std::function<bool()>& halted, const PooledRequisites* pooled) {
  std::optional<RequisitePrefetch> prefetch;
  if (pooled != nullptr) {
    PooledRequisite::Rules each{rules.timeout_ms, pooled->deadline_ms, pooled->deadline_text,
                                saving.max_requisite_bytes};
    prefetch.emplace(pooled->pool, pooled->clock, pooled->timers, pooled->events, log,
                     std::move(each), static_cast<std::size_t>(pooled->pool.limits().connections));
  }
  const auto fetch = [&](const offline::Requisite& requisite, const offline::SinglePage& copy) {
    if (prefetch) return prefetch->Fetch(requisite, copy, halted);
    return FetchRequisite(transport, log, requisite.address, rules, saving.max_requisite_bytes);
  };
  SingleFileResult result;
  platform::ErrorRecord rewrite;
  if (!SaveAsSingleFile(page, head, saving, stored, fetch, halted, &result, &rewrite))
    log.LogMessage(kIndent + std::string("Could not rewrite the page: ") + rewrite.text);
  if (result.made) {
    log.LogMessage(kIndent + result.summary);
    for (const offline::LeftOut& left_out : result.left_out)
      bad_links.Append(output::LeftOutLine(left_out.address, left_out.reason, page.address), log);
  }
  return halted();
}

}  // namespace vok::run
