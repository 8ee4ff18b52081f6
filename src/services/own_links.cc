#include "services/own_links.h"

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

bool AnswerBody(std::string_view answer, std::string_view* body) {
  for (const std::string_view end : {std::string_view("\r\n\r\n"), std::string_view("\n\n")}) {
    const std::size_t at = answer.find(end);
    if (at != std::string_view::npos) {
      *body = answer.substr(at + end.size());
      return true;
    }
  }
  return false;
}

}  // namespace vok::services
