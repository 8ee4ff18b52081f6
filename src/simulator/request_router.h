#pragma once

#include <QHostAddress>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/byte_source.h"
#include "simulator/corpus.h"
#include "simulator/fault_mode.h"
#include "simulator/result_pages.h"

namespace vok::simulator {

// Everything about the simulator that is a setting.
struct SimulatorOptions {
  QHostAddress address = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 0;  // 0: a free port
  // The host name the result links name ("http://pages.vok.test/NAME.htm");
  // the client resolves it to the simulator.
  std::string pages_host = "pages.vok.test";
  // Alta Vista's own domain: its navigation links stand under it, and its
  // client drops every link that contains it.
  std::string own_domain = "altavista.vok.test";
  // The host of the web service's own links (its logo, its about page).
  std::string web_host = "search.vok.test";
  // What the web service's result links begin with, up to the page's name
  // (e.g. "https://pages.vok.test:8443"); empty: "http://" + pages_host.
  std::string web_links;
  // The host of the "refuse" link in the fault listing: a name the client
  // resolves to a loopback address where nothing listens. Empty: no such link.
  std::string refuse_host = "refused.vok.test";
  PageSizes page_sizes = kDefaultPageSizes;
  int slow_ms = 20;                          // delay between bytes in slow mode
  std::uint64_t huge_bytes = 2147483648ULL;  // body of the huge mode
  // When set (close or stall), applied to every connection at accept.
  std::optional<FaultMode> accept_fault;
  std::size_t max_request_bytes = 16384;  // a longer request is answered 400
  // A connection on which nothing has moved for this long, in either
  // direction, is closed: a client that sends half a request, or never reads
  // its answer, holds it no longer. 0: never. Longer than any timeout a
  // client may wait on a stalled answer (the window allows 60 s).
  int idle_ms = 120000;
  // The most connections served at a time. A client that comes when they
  // are all open takes the place of the one on which nothing has moved for
  // longest, so that idle connections never shut a new client out.
  int max_connections = 256;
  // The most connections served at a time to one client address; a further
  // one from it takes the place of its own longest-idle one, so that one
  // client's flood does not push out the others. 0: no such bound.
  int max_connections_per_client = 64;
};

// What a connection does with one request.
struct Plan {
  enum class Delivery {
    kStream,  // send the source as fast as the peer takes it, then close
    kDrip,    // send the source one byte per slow_ms, then close
    kReset,   // send the source, then reset the connection
    kStall,   // send nothing, keep the connection open (until idle_ms)
    kAbort,   // reset the connection at once
    kClose,   // close cleanly without sending
  };
  Delivery delivery = Delivery::kStream;
  std::unique_ptr<ByteSource> source;
};

// "HTTP/1.0 " + status + CR LF + "Content-Type: " + type + CR LF CR LF.
std::string HttpHeader(std::string_view status = "200 OK", std::string_view type = "text/html");

// Turns a request line into what is sent back: a result page for a
// service's query (the web service's in the format it asks for), a search
// description for "/opensearch/FORMAT.xml", a corpus page for "/NAME", a
// fault for "/fault/MODE/...", 404 for anything else.
class RequestRouter {
 public:
  // corpus and options must outlive the router.
  RequestRouter(const Corpus& corpus, const SimulatorOptions& options)
      : corpus_(corpus), options_(options) {}

  Plan Route(std::string_view request_line) const;

 private:
  // path is the request's, for the web service's format and paging.
  Plan ResultPagePlan(const ServiceRequest& request, std::string_view path) const;
  // The address of a page of the simulator as service's result pages link
  // it; path begins with "/".
  std::string PageLink(Service service, const std::string& path) const;
  Plan PagePlan(std::string_view name, FaultMode mode) const;
  // The header and body delivered in mode.
  Plan FaultPlan(FaultMode mode, std::string body, std::string_view type = "text/html") const;

  const Corpus& corpus_;
  const SimulatorOptions& options_;
};

}  // namespace vok::simulator
