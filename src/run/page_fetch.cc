#include "run/page_fetch.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "net/broken_body.h"
#include "net/host_port.h"
#include "net/url_parts.h"
#include "net/user_info.h"
#include "net/web_address.h"
#include "platform/quoted.h"
#include "run/answer_decoding.h"

namespace vok::run {
namespace {

// A redirect past the last one a modern request follows.
constexpr int kTooManyRedirectsNumber = ELOOP;

// A user name and password are never sent, and a link that names them is
// not asked for without them either: the page behind it is most likely one
// the user may not see, and asking for it leaves the secret's owner in
// some log.
constexpr const char* kUserInfoText = "A user name and password in a link are not sent";
constexpr int kUserInfoNumber = EACCES;

}  // namespace

PageFetch::PageFetch(Transport& transport, platform::MessageLog& log)
    : transport_(transport), log_(log) {}

PageFetch::Outcome PageFetch::Fetch(const net::RequestTarget& target, std::string address,
                                    const Rules& rules, platform::AnswerBuffer* answer) {
  target_ = target;
  address_ = std::move(address);
  head_ = net::AnswerHead();
  has_head_ = false;
  // The check holds for this fetch's connections alone.
  struct CheckInPlace {
    Transport& transport;
    ~CheckInPlace() { transport.SetAddressCheck(nullptr); }
  } check_in_place{transport_};
  transport_.SetAddressCheck(rules.address_check);
  for (int redirects = 0;; ++redirects) {
    // The settings should not give an empty host (a link without one fails
    // before it gets here); it reaches no socket.
    if (target_.host.empty()) {
      log_.LogMessage("Internal error - hostname is null");
      return Outcome::kConnectFailed;
    }
    if (!transport_.ConnectHost(target_.host, rules.timeout_ms, target_.port, target_.tls))
      return Outcome::kConnectFailed;
    if (redirects == 0 && rules.on_connected) rules.on_connected();
    const std::string request =
        net::RequestText(target_, rules.modern, transport_.Proxied(), transport_.ConfiguredPort());
    if (!transport_.SendRequest(request, rules.timeout_ms)) return Outcome::kRequestFailed;
    if (redirects == 0 && rules.on_sent) rules.on_sent();
    std::string head_bytes;
    if (rules.read == Read::kWhole) {
      if (!transport_.ReceiveAll(rules.timeout_ms, answer)) return Outcome::kRequestFailed;
    } else if (!transport_.ReceiveHead(rules.timeout_ms, &head_bytes)) {
      return Outcome::kRequestFailed;
    }
    const std::optional<net::AnswerHead> head = net::ReadAnswerHead(
        rules.read == Read::kWhole ? answer->view() : std::string_view(head_bytes));
    // A head that has not ended within the bound is no answer: its page
    // would be stored empty.
    if (!head && head_bytes.size() >= Transport::kMaxHeadBytes) {
      transport_.LastError().Set(net::HeadTooLongText(Transport::kMaxHeadBytes),
                                 platform::kAnswerTooLargeNumber);
      return Outcome::kRequestFailed;
    }
    head_ = head.value_or(net::AnswerHead());
    has_head_ = head.has_value();
    if (!rules.modern) return Outcome::kDone;
    const std::optional<std::string> location = net::RedirectLocation(head_);
    // A result page is read whole: what a modern request let the server
    // code is undone before it is parsed. A linked page's reader undoes it
    // as it streams.
    if (!location && rules.read == Read::kWhole && head &&
        !DecodeAnswerBody(*head, transport_.max_answer_bytes(), answer, &transport_.LastError()))
      return Outcome::kRequestFailed;
    if (!location) return Outcome::kDone;
    const Outcome followed = FollowRedirect(*location, redirects, rules);
    if (followed != Outcome::kDone) return followed;
  }
}

PageFetch::Outcome PageFetch::FollowRedirect(const std::string& location, int redirects,
                                             const Rules& rules) {
  transport_.CloseConnection();
  const Outcome hop = RedirectHop(location, redirects, rules.on_redirect, &target_, &address_,
                                  &transport_.LastError());
  // One page in all, under one deadline.
  if (hop == Outcome::kDone) transport_.KeepExchange();
  return hop;
}

PageFetch::Outcome RedirectHop(const std::string& location, int redirects,
                               const std::function<void(const std::string&)>& on_redirect,
                               net::RequestTarget* target, std::string* address,
                               platform::ErrorRecord* error) {
  using Outcome = PageFetch::Outcome;
  if (redirects >= net::kMaxRedirects) {
    error->Set("More than " + std::to_string(net::kMaxRedirects) + " redirects",
               kTooManyRedirectsNumber);
    return Outcome::kRequestFailed;
  }
  const std::optional<std::string> next = net::ResolveReference(*address, location);
  if (!next) {
    error->Set(
        "A redirect to " + platform::Quoted(location) + ", which is no http:// or https:// address",
        EINVAL);
    return Outcome::kRequestFailed;
  }
  // The redirect is told as the log may show it, then fails like a link
  // with a user-info: no connection is made.
  if (net::HasUserInfo(*next)) {
    if (on_redirect) on_redirect(net::RedactUserInfo(*next));
    error->Set(kUserInfoText, kUserInfoNumber);
    return Outcome::kConnectFailed;
  }
  if (!net::TargetOfAddress(*next, target, error)) return Outcome::kRequestFailed;
  *address = *next;
  if (on_redirect) on_redirect(*address);
  return Outcome::kDone;
}

bool LinkTarget(const std::string& link, bool modern, platform::MessageLog& log,
                net::RequestTarget* target, platform::ErrorRecord* error) {
  if (net::HasUserInfo(link)) {
    error->Set(kUserInfoText, kUserInfoNumber);
    return false;
  }
  if (modern) return net::TargetOfAddress(link, target, error);
  net::HostPort where;
  if (!net::SplitHostPort(net::GetMachine(link, log), &where, error)) return false;
  target->tls = false;
  target->host = std::move(where.host);
  target->port = where.port;
  target->path = net::GetUri(link, log);
  return true;
}

}  // namespace vok::run
