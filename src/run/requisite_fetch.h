#pragma once

#include <cstddef>
#include <string>

#include "offline/single_page.h"
#include "platform/message_log.h"
#include "run/transport.h"

namespace vok::run {

// Fetches one requisite of a page (an image, a stylesheet, a font) over
// the run's transport, as a page is fetched (PageFetch: its connect, its
// request, its redirects, under the same timeout, deadline, proxy and TLS
// rules), its body held in memory with its codings undone, at most
// max_bytes + 1 bytes of it: one byte more than the bound tells one that is
// too large. An answer whose status is not 2xx, and every failure, is a
// requisite not fetched, with the reason as the log words it. The
// connection is closed after it. A Stop or Skip cancels it like any
// operation of the transport.
//
// How a requisite is asked for: as the page's own link was, and under the
// same check of where its connections go (local targets refused as the
// page's were), so that no page can reach through its images what its
// links may not.
struct RequisiteRules {
  bool modern = false;  // for http:// requisites; https:// ones are modern
  int timeout_ms = 0;
  platform::Socket::AddressCheck address_check;
};
offline::FetchedRequisite FetchRequisite(Transport& transport, platform::MessageLog& log,
                                         const std::string& address, const RequisiteRules& rules,
                                         std::size_t max_bytes);

}  // namespace vok::run
