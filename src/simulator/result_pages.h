#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::simulator {

// The services the simulator stands in for: the five the client has built
// in, in its table order, and a search service of today ("web"), whose pages
// a user describes in a services settings file of their own.
enum class Service { kAltaVista, kDejaNews, kLycos, kWebcrawler, kInfoseek, kWeb };
inline constexpr std::size_t kServiceCount = 6;

// Results per page, indexed by Service: what each service's first request
// asks for (Alta Vista and Infoseek do not say; they gave ten; so does the
// web service).
using PageSizes = std::array<std::size_t, kServiceCount>;
inline constexpr PageSizes kDefaultPageSizes = {10, 30, 10, 25, 10, 10};

// The service of a key in options: "altavista", "dejanews", "lycos",
// "webcrawler", "infoseek", "web".
std::optional<Service> ServiceOfKey(std::string_view key);

// A result-page request taken apart.
struct ServiceRequest {
  Service service;
  std::string raw_term;   // the term parameter as it stood in the path
  std::size_t start = 0;  // position of the first result this page lists
};

// Recognises the first-page request paths of the services and the
// later-page references the simulator itself hands out (and Webcrawler's,
// which the client builds: its offset names the start of the page the client
// has just read, so the answer is the page after that one). None for any
// other path.
std::optional<ServiceRequest> ParseServiceRequest(std::string_view path, const PageSizes& sizes);

struct ResultEntry {
  std::string url;
  std::string title;  // shown as it is; escaped when the page is built
  std::uint64_t size = 0;
};

// One result page to build.
struct ResultPage {
  Service service = Service::kAltaVista;
  std::string raw_term;    // put into the next reference, made safe there
  std::string shown_term;  // the decoded term, shown as text
  std::vector<ResultEntry> entries;
  std::size_t first_number = 1;           // the number of the first entry
  std::size_t total = 0;                  // results in all pages
  std::optional<std::size_t> next_start;  // the start of the next page; none on the last
  std::string own_domain;                 // Alta Vista's navigation links stand under it
  std::string web_host;                   // the web service's own links name it
  std::size_t page_size = 0;              // results per page, as the web service's feeds say
};

// The body of a result page in the service's own layout: the entries carry
// the anchors that the service's link extractor looks for, and the next
// page's reference stands where its next-page finder looks (Webcrawler's
// pages carry none: its client builds the reference itself). The web
// service's page is today's HTML: a header and a footer with links of their
// own around the list of results (<ol id="results">), each result linked
// twice, and the next page linked after rel="next", with "&amp;" between its
// parameters.
std::string BuildResultBody(const ResultPage& page);

// The path of the page that starts at start, as the result page refers to it.
std::string NextReference(Service service, std::string_view raw_term, std::size_t start);

// A body cut off half-way through its markers: just after the double quote
// and "http:" of its middle link, so that the link has no closing quote; a
// body without links is cut at half its length.
std::string CutBody(std::string_view body);

}  // namespace vok::simulator
