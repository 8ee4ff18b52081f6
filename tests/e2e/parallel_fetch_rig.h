#pragma once

// The pages of a run of vok-cli against the parallel site, each with how
// the server answers it and what the log says of it, and the test fixture
// that serves them, runs vok-cli over them and builds the log a run of
// them writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "parallel_site.h"
#include "support/keep_alive_server.h"
#include "support/loopback_server.h"

namespace vok::testing {

inline constexpr int kParallel = 8;
inline constexpr int kPromptMs = 10000;
// The message of a page in the skip range instead of a fetch.
inline constexpr const char* kSkipped = "(skipped)";

inline std::string PageBody(const std::string& path) {
  return "<html><body><p>The page " + path + ".</p></body></html>\n";
}

// A page of its own path after delay_ms.
inline KeepAliveReply PageAfter(const std::string& path, int delay_ms) {
  return {KeptAliveAnswer(PageBody(path)), false, delay_ms};
}

// A request that is never answered.
inline KeepAliveReply Stalled() { return {"", false, 0, true}; }

// A permanent redirect to location.
inline KeepAliveReply Moved(const std::string& location) {
  return {
      "HTTP/1.1 301 Moved Permanently\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n",
      false, 0};
}

// The lines ended by LF each, so that a failure shows the lines that differ.
inline std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Expects outcome to be the same log and folder as *first, the run of one
// fetch at a time, or makes it *first.
inline void ExpectLikeFirst(std::optional<RunOutcome>& first, const RunOutcome& outcome) {
  if (!first) {
    first = outcome;
    return;
  }
  EXPECT_EQ(Text(outcome.log), Text(first->log));
  EXPECT_EQ(outcome.files, first->files);
}

// answer without its last n bytes.
inline std::string Cut(const std::string& answer, std::size_t n) {
  return answer.substr(0, answer.size() - n);
}

// One link of a run: where it leads, how the server answers it and what the
// log says of it.
struct Page {
  std::string host;
  std::string path;
  KeepAliveReply reply;
  // The log line after its "Connecting with" line, or kSkipped; empty: it
  // is stored, into the next page file with this extension.
  std::string message;
  std::string extension = "htm";
  // The answer to each request for it after the first, when not reply.
  std::optional<KeepAliveReply> later = std::nullopt;
  // The log lines (indented here) between its "Connecting with" line and
  // its "Page written" line: redirects, requisites embedded.
  Lines notes = {};

  std::string link() const { return ParallelSite::Link(host, path); }
};

class ParallelFetchTest : public ::testing::Test {
 protected:
  // Serves pages and runs vok-cli over their links.
  CliProcess& Start(const std::vector<Page>& pages, int connections,
                    const RunSettings& settings = {}) {
    Lines links;
    for (const Page& page : pages) {
      site.Serve(page.path, page.reply, page.later);
      links.push_back(page.link());
    }
    return site.Start(links, connections, settings);
  }
  RunOutcome Run(const std::vector<Page>& pages, int connections,
                 const RunSettings& settings = {}) {
    Start(pages, connections, settings);
    return site.Finish();
  }

  // The log of a run of pages that finished: each result page opens with
  // the service's lines, and each stored page takes the next number whose
  // name is not taken.
  Lines Log(const std::vector<Page>& pages, const RunSettings& settings = {}) const {
    Lines log;
    int number = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const Page& page = pages[i];
      if (i == 0 || (settings.per_result_page > 0 &&
                     i % static_cast<std::size_t>(settings.per_result_page) == 0)) {
        const Lines opening = ParallelSite::Opening();
        log.insert(log.end(), opening.begin(), opening.end());
      }
      Lines part;
      if (page.message == kSkipped) {
        part = {"", "    Skipping " + page.link()};
      } else if (page.message.empty()) {
        std::string file;
        do {
          file = "prefix" + std::to_string(number++) + "." + page.extension;
        } while (settings.taken.count(file));
        part = site.Stored(page.link(), file);
        for (const std::string& note : page.notes) part.insert(part.end() - 1, "    " + note);
      } else {
        part = ParallelSite::Tried(page.link(), page.message);
      }
      log.insert(log.end(), part.begin(), part.end());
    }
    const Lines end = site.Finished();
    log.insert(log.end(), end.begin(), end.end());
    return log;
  }

  // Whether the server was asked for path.
  bool Asked(const std::string& path) const {
    const auto& lines = site.server().request_lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return LoopbackServer::PathOf(line + "\r\n") == path;
    });
  }

  ParallelSite site;
};

}  // namespace vok::testing
