#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "offline/css_addresses.h"
#include "offline/link_rewriter.h"
#include "offline/page_scan.h"

namespace vok::offline {

// What a requisite of a page is, for the log and for the fetch.
enum class RequisiteKind {
  kImage,       // img src, data-src and srcset, picture sources, input src
  kPoster,      // video poster
  kIcon,        // link rel icon
  kStylesheet,  // link rel stylesheet, and every @import
  kStyleFile,   // a url() of a sheet: a background, a font, a cursor
};

struct Requisite {
  std::string address;  // absolute, without its fragment
  RequisiteKind kind = RequisiteKind::kImage;
};

// The answer to one requisite's fetch.
struct FetchedRequisite {
  bool ok = false;
  std::string bytes;         // the body, when ok
  std::string content_type;  // the Content-Type header's value, when ok
  std::string reason;        // why it failed, in the words of the log, when not ok
};

// A requisite a copy goes without, for badlinks.htm.
struct LeftOut {
  std::string address;
  std::string reason;
};

struct SinglePageLimits {
  std::size_t max_requisite_bytes = std::size_t{10} << 20;  // 10 MiB
  std::size_t max_page_bytes = std::size_t{50} << 20;       // 50 MiB
  int max_import_depth = 8;                                 // @import inside @import inside ...
};

// Makes a page one file that needs no network: everything RewriteLinks
// does, and every requisite (images, stylesheets with what they import and
// name, fonts, the icon, posters) embedded as a data: address; scripts,
// integrity and on... attributes and meta refresh removed, and a
// Content-Security-Policy meta that lets the copy load data: addresses and
// inline styles only.
//
// The fetcher drives it: Next() names each requisite in page order, each
// address once; the fetcher fetches it (under the run's timeouts, proxy and
// TLS rules, reading no more than limits().max_requisite_bytes + 1 bytes)
// and hands the answer to Deliver(). A stylesheet's own requisites follow
// once it has been delivered. Finish() then writes the page. The fetcher may
// stop asking at any time (Stop, Skip): what was not delivered is left out.
// The page must outlive the object; the context and the limits are copied.
class SinglePage {
 public:
  SinglePage(std::string_view page, const LinkContext& context, const SinglePageLimits& limits);

  // False when the page is too large or its tags nest too deep to be read
  // (services::kMaxTokenizedBytes, kMaxNesting): Next() then names nothing
  // and Finish() gives the page as it is.
  bool parsed() const { return scan_.parsed; }
  const SinglePageLimits& limits() const { return limits_; }

  // The next requisite to fetch, or none when every one has been named.
  std::optional<Requisite> Next();
  // The requisites Next() would name next, at most n of them, in its order,
  // as far as they are known now: those a stylesheet names join once it
  // has been delivered. Names nothing itself, so that a fetcher can ask
  // for them ahead of their turn.
  std::vector<Requisite> Upcoming(std::size_t n) const;
  // The answer for the requisite Next() named last.
  void Deliver(FetchedRequisite fetched);

  // The page with its requisites embedded. Call once.
  std::string Finish();

  // After Finish: the requisites embedded, and those left out with why, in
  // page order, each address once.
  std::size_t embedded() const { return embedded_count_; }
  const std::vector<LeftOut>& left_out() const { return left_out_; }
  // "12 requisites embedded, 1 left out", for the page's line in the log.
  std::string Summary() const;

 private:
  enum class State { kWaiting, kNamed, kFetched, kFailed };
  struct Entry {
    std::string address;
    RequisiteKind kind;
    int depth = 0;  // 0 for the page's own, 1 for what a sheet of depth 0 names
    State state = State::kWaiting;
    FetchedRequisite fetched;
    std::vector<CssAddress> css;      // a fetched stylesheet's addresses
    std::optional<std::string> data;  // its data: address, once made
    bool composing = false;           // on the way through an @import chain
    bool embedded = false;
    bool left_out = false;
  };

  // The entry of the absolute address of reference (resolved against base),
  // registered when new; none for an address that is no requisite.
  std::optional<std::size_t> Register(const std::string& base, std::string_view reference,
                                      RequisiteKind kind, int depth);
  std::optional<std::size_t> Find(const std::string& base, std::string_view reference) const;
  std::optional<std::string> Resolve(const std::string& base, std::string_view reference) const;
  void RegisterCss(const std::string& base, std::string_view css, int depth);
  void LeaveOut(std::size_t entry, const std::string& reason);
  // The data: address of entry, when it fits into budget bytes (then taken
  // from it); none when it is left out.
  std::optional<std::string> DataAddress(std::size_t entry, std::size_t* budget);
  // The reason of a requisite that would take the page past max_page_bytes.
  std::string PageTooLarge() const;
  // css with each address embedded (or made absolute, when left out).
  std::string ComposeCss(std::string_view css, const std::vector<CssAddress>& found,
                         const std::string& base, std::size_t* budget);
  std::string TooLarge(std::size_t limit) const;

  std::string_view page_;
  const LinkContext context_;
  const SinglePageLimits limits_;
  PageScan scan_;
  AddressMapper mapper_;
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t, std::less<>> by_address_;
  std::size_t next_ = 0;
  std::optional<std::size_t> named_;
  // What the requisites held so far will take in the page, as data:
  // addresses: one that would take it past max_page_bytes is left out when
  // it comes, so that the copy never holds more than the cap.
  std::size_t held_bytes_ = 0;
  std::size_t embedded_count_ = 0;
  std::vector<LeftOut> left_out_;
};

}  // namespace vok::offline
