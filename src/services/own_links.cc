#include "services/own_links.h"

#include "net/answer_head.h"
#include "platform/ascii.h"

namespace vok::services {
namespace {

using platform::IsWhiteSpace;

}  // namespace

OwnLinkCollector::OwnLinkCollector(const std::vector<std::string>& own_domains, LinkList* links)
    : filter_(own_domains), links_(links) {
  links_->clear();
}

// Today's result pages link each result two or three times (the title, the
// address shown under it, a thumbnail); one fetch is enough.
OwnLinkCollector::~OwnLinkCollector() { links_->DropRepeats(); }

bool OwnLinkCollector::Add(std::string address) {
  std::optional<std::string> accepted = filter_.Accept(std::move(address));
  if (!accepted) return false;
  for (std::size_t at = accepted->find('"'); at != std::string::npos; at = accepted->find('"', at))
    accepted->replace(at, 1, "%22");
  links_->push_back(*accepted);
  return true;
}

std::string TooLargeReason(std::string_view what, std::size_t body_bytes) {
  return "The " + std::string(what) + " is " + std::to_string(body_bytes) +
         " bytes long, more than the " + std::to_string(kMaxDocumentBytes) + " bytes read of one";
}

std::string TrimAddress(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  std::string address;
  address.reserve(end - begin);
  for (std::size_t at = begin; at < end; ++at) {
    if (text[at] != '\t' && text[at] != '\r' && text[at] != '\n') address += text[at];
  }
  return address;
}

bool DocumentBody(std::string_view answer, std::string_view what, std::string_view* body,
                  std::string* reason) {
  const std::size_t start = net::ClassicHeadEnd(answer);
  if (start == std::string_view::npos) {
    *reason = "The answer ends within its header";
    return false;
  }
  *body = answer.substr(start);
  if (body->size() > kMaxDocumentBytes) {
    *reason = TooLargeReason(what, body->size());
    return false;
  }
  return true;
}

}  // namespace vok::services
