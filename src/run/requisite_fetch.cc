/*
 * Fetches one requisite over the run's transport and returns only when it is done. PageFetch
 * connects, follows redirects and reads as far as the head; the loop here then receives the
 * blocks, drops the head's bytes and feeds the rest to a PageBody that decodes into memory.
 * Failures return through NotFetched, which closes the connection, while the successful path
 * closes it itself.
 */
#include "run/requisite_fetch.h"

#include <algorithm>

#include "net/web_address.h"
#include "output/page_body.h"
#include "run/page_fetch.h"

namespace vok::run {
namespace {

// reason is taken by value because callers pass the text of LastError(), which is cleared here
// before reason is used.
offline::FetchedRequisite NotFetched(Transport& transport, std::string reason) {
  transport.CloseConnection();
  transport.LastError().text.clear();
  offline::FetchedRequisite fetched;
  fetched.reason = std::move(reason);
  return fetched;
}

}  // namespace

offline::FetchedRequisite FetchRequisite(Transport& transport, platform::MessageLog& log,
                                         const std::string& address,
                                         const RequisiteRules& requisite_rules,
                                         std::size_t max_bytes) {
  // An https address is asked for as modern even when the rules say otherwise.
  const bool modern = requisite_rules.modern || net::IsHttpsAddress(address);
  const int timeout_ms = requisite_rules.timeout_ms;
  net::RequestTarget target;
  if (!LinkTarget(address, modern, log, &target, &transport.LastError()))
    return NotFetched(transport, transport.LastError().text);
  PageFetch fetch(transport, log);
  PageFetch::Rules rules;
  rules.modern = modern;
  rules.timeout_ms = timeout_ms;
  // Stopping at the head leaves the body to the loop below, which keeps it in memory.
  rules.read = PageFetch::Read::kHead;
  rules.address_check = requisite_rules.address_check;
  const PageFetch::Outcome outcome = fetch.Fetch(target, address, rules);
  if (outcome != PageFetch::Outcome::kDone)
    return NotFetched(transport,
                      (outcome == PageFetch::Outcome::kConnectFailed ? "Failed to connect: "
                                                                     : "Failed to get it: ") +
                          transport.LastError().text);
  if (!fetch.has_head() || fetch.head().status < 200 || fetch.head().status > 299)
    return NotFetched(transport, "Answered " + (fetch.has_head() ? fetch.head().status_line
                                                                 : std::string("without a head")));

  output::PageBody body;
  platform::ErrorRecord error;
  if (!body.Begin(fetch.head(), true, &error)) return NotFetched(transport, error.text);
  // The received blocks begin with the head again. With a head of 300 bytes and blocks of 200 and
  // 500, the first is dropped whole, and the second loses 100 and passes on 400.
  std::size_t head_left = fetch.head().size;
  offline::FetchedRequisite fetched;
  std::string block;
  transport.SetTimeout(timeout_ms);
  for (;;) {
    if (!transport.ReceiveBlock(&block, &error)) return NotFetched(transport, error.text);
    // An empty block marks the end of what the connection delivers.
    if (block.empty()) break;
    std::string_view piece(block);
    const std::size_t dropped = std::min(head_left, piece.size());
    head_left -= dropped;
    piece.remove_prefix(dropped);
    if (piece.empty()) continue;
    const std::size_t room = max_bytes + 1 - fetched.bytes.size();
    if (!body.Take(piece, room, &fetched.bytes, &error)) return NotFetched(transport, error.text);
    // One byte past the bound is enough to tell.
    if (fetched.bytes.size() > max_bytes) break;
    // A complete body ends the loop without another receive, which could wait on a connection that
    // stays open.
    if (body.Complete()) break;
  }
  // A body that passed the bound was left midway, so Finish is not asked; it is returned as
  // fetched, and its size tells the caller that it is too large.
  if (fetched.bytes.size() <= max_bytes && !body.Finish(&error))
    return NotFetched(transport, error.text);
  transport.CloseConnection();
  fetched.ok = true;
  fetched.content_type = fetch.head().content_type;
  return fetched;
}

}  // namespace vok::run
