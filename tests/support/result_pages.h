#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "services/service_settings.h"

namespace vok::testing {

// Host names of the services in the run tests; none of them exists, the
// tests map them to loopback or script them.
services::ServiceSettings TestServiceSettings();
inline constexpr const char* kPagesHost = "pages.test";

// Every host name of TestServiceSettings and kPagesHost mapped to
// 127.0.0.1, "closed.test" to 127.0.0.2, where nothing listens; of the Deja
// News candidates every one listens, or only the second.
std::map<std::string, std::string> LoopbackServiceNames(bool every_deja_news_host);

// The clock readings of a run whose Deja News pauses end at their first
// check (for testing::FakeClock).
std::vector<std::int64_t> PausesEndingAtOnceMs();

// A result page of service (its display name) in the service's own format:
// one entry per link, and a next-page reference when next is not empty
// (Webcrawler builds its own from the link counter, so next is unused there).
// The body only; wrap it with HttpAnswer for the wire.
std::string ResultPageBody(const std::string& service, const std::vector<std::string>& links,
                           const std::string& next = "");

// "http://pages.test/NAME"
std::string PageLink(const std::string& name);

// The run header block as it stands in the index and bad-links files.
std::string HeaderBlock(const std::string& database, const std::string& term,
                        const std::string& date_time);
// The date a header block shows where text has it masked.
inline constexpr const char* kMaskedDate = "(date)";
// text with the date of every run header block in it replaced by
// kMaskedDate, for comparing files written at unknown times.
std::string WithDatesMasked(std::string text);

// The index entry, skipped, failed and bottom-link lines with their CR LF.
std::string IndexEntry(int number, const std::string& url, const std::string& prefix = "prefix");
std::string BottomLink(const std::string& url);

// The parts one after the other, for writing a whole log as its pieces.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts);

}  // namespace vok::testing
