// vok-cli fetching several links at once (--connections) against a search
// service of the user's own and its pages on loopback: the same answers
// give the same folder and the same log as a run that fetches one link at
// a time, the limits in all and per host hold at the server, kept-alive
// connections are reused and survive a server that ends them, and Stop and
// Skip act on a run with many fetches in flight as on one with one.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "parallel_site.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"

namespace vok::testing {
namespace {

constexpr int kParallel = 8;
constexpr int kPromptMs = 10000;
// The message of a page in the skip range instead of a fetch.
constexpr const char* kSkipped = "(skipped)";

std::string PageBody(const std::string& path) {
  return "<html><body><p>The page " + path + ".</p></body></html>\n";
}

// A page of its own path after delay_ms.
KeepAliveReply PageAfter(const std::string& path, int delay_ms) {
  return {KeptAliveAnswer(PageBody(path)), false, delay_ms};
}

// The lines ended by LF each, so that a failure shows the lines that differ.
std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// answer without its last n bytes.
std::string Cut(const std::string& answer, std::size_t n) {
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

  std::string link() const { return ParallelSite::Link(host, path); }
};

class ParallelFetchTest : public ::testing::Test {
 protected:
  // Serves pages and runs vok-cli over their links.
  CliProcess& Start(const std::vector<Page>& pages, int connections,
                    const std::vector<std::string>& extra = {},
                    std::optional<int> per_host = std::nullopt) {
    Lines links;
    for (const Page& page : pages) {
      site.Serve(page.path, page.reply);
      links.push_back(page.link());
    }
    return site.Start(links, connections, extra, per_host);
  }
  RunOutcome Run(const std::vector<Page>& pages, int connections,
                 const std::vector<std::string>& extra = {},
                 std::optional<int> per_host = std::nullopt) {
    Start(pages, connections, extra, per_host);
    return site.Finish();
  }

  // The log of a run of pages that finished.
  Lines Log(const std::vector<Page>& pages) const {
    Lines log = ParallelSite::Opening();
    int stored = 0;
    for (const Page& page : pages) {
      Lines part;
      if (page.message == kSkipped)
        part = {"", "    Skipping " + page.link()};
      else if (page.message.empty())
        part = site.Stored(page.link(), "prefix" + std::to_string(stored++) + "." + page.extension);
      else
        part = ParallelSite::Tried(page.link(), page.message);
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

// Later links answer sooner, some fail in each way a page fails, one stalls
// past the page timeout and two lie in the skip range: the run that fetches
// eight at once writes what the run that fetches one at a time writes.
TEST_F(ParallelFetchTest, TheSameAnswersGiveTheSameFolderAndLogAsOneLinkAtATime) {
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
      "7;name=\"a value\"\r\n<p>Chun\r\n7;x\r\nked</p>\r\n0\r\nX-Checksum: 1\r\n\r\n";
  const std::string picture = AllByteValues(300);
  const std::vector<Page> pages = {
      {"a", "/first.htm", PageAfter("/first.htm", 600), ""},
      {"b", "/second.htm", PageAfter("/second.htm", 500), ""},
      {"refused", "/gone.htm", {}, "Failed to connect: Connection refused"},
      {"c",
       "/reset.htm",
       {Cut(KeptAliveAnswer(std::string(500, 'r')), 400), false, 0, false, true},
       "Failed to get page: Connection reset by peer"},
      {"d",
       "/cut.htm",
       {Cut(KeptAliveAnswer(std::string(100, 'c')), 60), true, 0},
       "Failed to get page: Cut short: 40 of 100 bytes came"},
      {"a", "/skipped-1.htm", PageAfter("/skipped-1.htm", 0), kSkipped},
      {"b", "/skipped-2.htm", PageAfter("/skipped-2.htm", 0), kSkipped},
      {"c", "/stall.htm", {"", false, 0, true}, "Failed to get page: Operation timed out"},
      {"d",
       "/picture.png",
       {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 300\r\n\r\n" + picture,
        false, 300},
       "",
       "png"},
      {"a", "/chunked.htm", {chunked, false, 200}, ""},
      {"b",
       "/missing.htm",
       {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false, 100},
       ""},
      {"c",
       "/closing.htm",
       {KeptAliveAnswer(PageBody("/closing.htm"), "Connection: close\r\n"), true, 50},
       ""},
      {"d", "/last.htm", PageAfter("/last.htm", 0), ""},
  };
  const std::vector<std::string> options = {"--page-timeout", "1", "--skip-from", "6",
                                            "--skip-to",      "7"};

  const RunOutcome one = Run(pages, 1, options);
  const RunOutcome parallel = Run(pages, kParallel, options);
  for (const RunOutcome* outcome : {&one, &parallel}) {
    SCOPED_TRACE(outcome == &one ? "one at a time" : "eight at once");
    EXPECT_EQ(outcome->exit_code, 0) << outcome->errors;
    EXPECT_EQ(Text(outcome->log), Text(Log(pages)));
    ASSERT_EQ(outcome->files.count("prefix2.png"), 1u);
    EXPECT_EQ(outcome->files.at("prefix2.png"), picture);
    ASSERT_EQ(outcome->files.count("prefix3.htm"), 1u);
    EXPECT_EQ(outcome->files.at("prefix3.htm"),
              "<p>Chunked</p>" + BottomLink(ParallelSite::Link("a", "/chunked.htm")));
  }
  EXPECT_EQ(parallel.files, one.files);
  EXPECT_FALSE(Asked("/skipped-1.htm") || Asked("/skipped-2.htm"));
}

}  // namespace
}  // namespace vok::testing
