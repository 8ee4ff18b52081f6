/*
 * Decides what is sent back for one request line, without sending anything itself. Route tries the
 * kinds of path in turn and ends in a Plan, which pairs a way of delivery with a source of bytes.
 * Result pages and corpus pages in a fault mode both pass through FaultPlan, where the finished
 * header and body are bent to the mode; a plain corpus page is streamed straight from its file.
 * The router only reads its corpus and options, and all of its methods are const.
 */
#include "simulator/request_router.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "simulator/query_text.h"
#include "simulator/web_formats.h"

namespace vok::simulator {
namespace {

// Corpus pages up to this size are read whole when a fault mode has to
// rework them; a larger page is replaced by the mode's own small page.
constexpr std::uint64_t kMaxReworkedPage = 1 << 20;

constexpr std::string_view kBodyFiller = "<p>Filler of a page that goes on and on.</p>\n";
// A complete header line, so that repeating it never makes the empty line that would end the
// header.
constexpr std::string_view kHeaderFiller = "X-Filler: the header goes on and on\r\n";

std::string NotFoundBody() { return "<html><body><h1>404 Not Found</h1></body></html>\n"; }

std::string FaultBody(FaultMode mode) {
  std::string what;
  for (const FaultModeInfo& info : FaultModes()) {
    if (info.mode == mode) what = std::string(info.what);
  }
  return "<html><head><title>Fault: " + what + "</title></head>\n<body>\n<p>This page is " +
         "answered in the fault mode " + std::string(FaultModeName(mode)) + ":\n" + what +
         ".</p>\n</body></html>\n";
}

// Every byte value, NUL first, twice over.
std::string EveryByte() {
  std::string bytes;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  }
  return bytes;
}

// The line ends of text made all CR (cr_only) or all LF.
std::string WithLineEnds(std::string_view text, bool cr_only) {
  const char end = cr_only ? '\r' : '\n';
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The CR of a CR LF pair is dropped and its LF is then replaced, so a pair gives one line end:
    // "a\r\nb" becomes "a\rb" for cr_only.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += (c == '\r' || c == '\n') ? end : c;
  }
  return out;
}

// source stays null for the deliveries that send nothing.
Plan Deliver(Plan::Delivery delivery, std::unique_ptr<ByteSource> source = nullptr) {
  Plan plan;
  plan.delivery = delivery;
  plan.source = std::move(source);
  return plan;
}

Plan Stream(std::string bytes, std::unique_ptr<ByteSource> more = nullptr) {
  std::vector<std::unique_ptr<ByteSource>> parts;
  parts.push_back(StringSource(std::move(bytes)));
  if (more) parts.push_back(std::move(more));
  return Deliver(Plan::Delivery::kStream, ConcatSource(std::move(parts)));
}

Plan NotFound() { return Stream(HttpHeader("404 Not Found") + NotFoundBody()); }

bool ReadSmallPage(const CorpusPage& page, std::string* bytes) {
  if (page.size > kMaxReworkedPage) return false;
  std::ifstream in(page.path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream failed without end of file, which gives
  // false, and PagePlan then uses FaultBody.
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::string HttpHeader(std::string_view status, std::string_view type) {
  return "HTTP/1.0 " + std::string(status) + "\r\nContent-Type: " + std::string(type) + "\r\n\r\n";
}

Plan RequestRouter::Route(std::string_view request_line) const {
  const auto path = RequestPath(request_line);
  if (!path || !path->starts_with('/')) return NotFound();
  // The kinds are tried from the most specific to the least: the last return takes whatever is
  // left as a corpus page name, so a new kind of path has to be tested before it.
  if (const auto request = ParseServiceRequest(*path, options_.page_sizes)) {
    return ResultPagePlan(*request, *path);
  }
  if (const auto format = DescriptionFormat(*path)) {
    return Stream(HttpHeader("200 OK", "application/opensearchdescription+xml") +
                  BuildDescription(*format, options_.web_host));
  }
  constexpr std::string_view kFaultPrefix = "/fault/";
  if (path->starts_with(kFaultPrefix)) {
    const std::string_view rest = path->substr(kFaultPrefix.size());
    const std::size_t slash = rest.find('/');
    const auto mode = ParseFaultMode(rest.substr(0, slash));
    // For "/fault/cut/a.htm" rest is "cut/a.htm", slash is 3 and the page name is "a.htm". Without
    // a second slash there is no page name, and slash + 1 below would wrap to 0.
    if (!mode || slash == std::string_view::npos) return NotFound();
    return PagePlan(rest.substr(slash + 1), *mode);
  }
  return PagePlan(path->substr(1), FaultMode::kNone);
}

Plan RequestRouter::ResultPagePlan(const ServiceRequest& request, std::string_view path) const {
  const std::string decoded = DecodeQueryValue(request.raw_term);
  const SearchRequest search = ParseSearchTerm(decoded);

  std::vector<ResultEntry> faults;
  if (search.list_faults) {
    if (!options_.refuse_host.empty()) {
      faults.push_back({"http://" + options_.refuse_host + "/fault/refuse/refuse.htm",
                        "Fault: connection refused", 0});
    }
    for (const FaultModeInfo& info : FaultModes()) {
      const std::string name(info.name);
      faults.push_back({PageLink(request.service, "/fault/" + name + "/" + name + ".htm"),
                        "Fault: " + std::string(info.what), 0});
    }
  }
  const std::vector<std::uint32_t> ids = corpus_.Search(search.words);

  ResultPage page;
  page.service = request.service;
  page.raw_term = request.raw_term;
  page.shown_term = decoded;
  page.own_domain = options_.own_domain;
  page.web_host = options_.web_host;
  // Fault links and found pages form one list, faults first, and paging counts over both. With 3
  // faults, position 5 is ids[2].
  page.total = faults.size() + ids.size();
  std::size_t size =
      std::max<std::size_t>(1, options_.page_sizes[static_cast<std::size_t>(request.service)]);
  WebQuery web;
  std::size_t first = request.start;
  if (request.service == Service::kWeb) {
    web = ParseWebQuery(path);
    size = web.count.value_or(size);
    first = WebStart(web, first, size);
  }
  page.page_size = size;
  page.first_number = first + 1;
  // Written so that no start, however large, wraps around.
  const std::size_t end =
      first >= page.total ? page.total : first + std::min(size, page.total - first);
  // With first 20, size 10 and 25 results, end is 20 + min(10, 5) = 25, which leaves no next page.
  // A start past the last result makes end equal to total, so the loop does not run and the page
  // is empty.
  for (std::size_t i = first; i < end; ++i) {
    if (i < faults.size()) {
      page.entries.push_back(faults[i]);
    } else {
      const CorpusPage& found = corpus_.pages()[ids[i - faults.size()]];
      page.entries.push_back(
          {PageLink(request.service, "/" + found.name), found.title, found.size});
    }
  }
  if (end < page.total) page.next_start = end;
  if (request.service == Service::kWeb)
    return FaultPlan(search.answer_fault, BuildWebBody(page, web), WebContentType(web.format));
  return FaultPlan(search.answer_fault, BuildResultBody(page));
}

std::string RequestRouter::PageLink(Service service, const std::string& path) const {
  if (service == Service::kWeb && !options_.web_links.empty()) return options_.web_links + path;
  return "http://" + options_.pages_host + path;
}

Plan RequestRouter::PagePlan(std::string_view name, FaultMode mode) const {
  const CorpusPage* page = corpus_.Find(name);
  if (mode == FaultMode::kNone) {
    if (page == nullptr) return NotFound();
    return Stream(HttpHeader(), FileSource(page->path));
  }
  std::string body;
  // In a fault mode a missing page is no 404: the mode's own page stands in, so the links of the
  // fault listing work without corpus pages of those names.
  if (page == nullptr || !ReadSmallPage(*page, &body)) body = FaultBody(mode);
  return FaultPlan(mode, std::move(body));
}

Plan RequestRouter::FaultPlan(FaultMode mode, std::string body, std::string_view type) const {
  using D = Plan::Delivery;
  const std::string header = HttpHeader("200 OK", type);
  switch (mode) {
    case FaultMode::kNone:
      return Stream(header + body);
    case FaultMode::kClose:
      // The names cross over here: the mode kClose resets the connection, while the delivery
      // kClose, a clean end without a byte, belongs to the mode kEmpty.
      return Deliver(D::kAbort);
    case FaultMode::kStall:
      return Deliver(D::kStall);
    case FaultMode::kEmpty:
      return Deliver(D::kClose);
    case FaultMode::kSlow:
      return Deliver(D::kDrip, StringSource(header + body));
    case FaultMode::kReset:
      // The peer gets the whole header and half of the body before the reset, so the break falls
      // inside a page it has begun to read.
      return Deliver(D::kReset, StringSource(header + body.substr(0, body.size() / 2)));
    case FaultMode::kEndless:
      return Stream(header + body, EndlessSource(std::string(kBodyFiller)));
    case FaultMode::kEndlessHeader:
      // Has its own status line instead of header, whose closing empty line would end the header
      // before the filler starts.
      return Stream("HTTP/1.0 200 OK\r\n", EndlessSource(std::string(kHeaderFiller)));
    case FaultMode::kBinary:
      return Stream(header + EveryByte() + body);
    case FaultMode::kCrOnly:
      // The header is converted along with the body, so its closing empty line changes too: CR CR
      // here, LF LF in the next mode.
      return Stream(WithLineEnds(header + body, true));
    case FaultMode::kLfOnly:
      return Stream(WithLineEnds(header + body, false));
    case FaultMode::kHuge:
      // The page's own body is left out; filler alone makes up the body.
      return Stream(header, FillerSource(std::string(kBodyFiller), options_.huge_bytes));
    case FaultMode::kCut:
      return Stream(header + CutBody(body));
  }
  return NotFound();
}

}  // namespace vok::simulator
