// A long vok-cli run against the simulator keeps its memory flat: pages are streamed to their
// files and the log is written line by line, so the peak resident size of a
// run of 1,000 links is that of a short run, not 1,000 pages more.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/corpus.h"
#include "simulator/corpus_generator.h"
#include "simulator/simulator_server.h"
#include "support/cli_process.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

constexpr std::size_t kPageBytes = 16 * 1024;

// The peak resident size of a finished child, in kilobytes, taken from the
// kernel's account of it when it is reaped. QProcess reaps its children
// itself, so this child is started directly.
struct SpawnedRun {
  bool exited = false;
  int status = -1;
  long max_rss_kb = 0;
};

// A null-terminated array of C texts over texts, which must outlive it.
std::vector<char*> CTexts(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

SpawnedRun RunToTheEnd(const std::vector<std::string>& args, const std::string& home_dir,
                       const std::string& log_file) {
  std::vector<std::string> argv_text{CliProcess::BinaryPath()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = CliEnvironment(home_dir);
  // Under AddressSanitizer a freed block is held back in a quarantine of up
  // to 256 MB before it is used again, which a run of many pages fills with
  // its freed buffers: what is measured here is what the program holds, so
  // the child gets a quarantine too small to count.
  env_text.push_back("ASAN_OPTIONS=quarantine_size_mb=1");
  const std::vector<char*> argv = CTexts(argv_text);
  const std::vector<char*> envp = CTexts(env_text);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  SpawnedRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;

  // The in-process server answers only while this thread runs its loop.
  LoopbackServer::WaitUntil(
      [&] {
        rusage usage{};
        if (wait4(pid, &run.status, WNOHANG, &usage) != pid) return false;
        run.exited = true;
        run.max_rss_kb = usage.ru_maxrss;
        return true;
      },
      100000);
  if (!run.exited) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
  }
  return run;
}

TEST(CliMemory, ARunOfAThousandLinksKeepsItsMemoryFlat) {
  TempDir home;
  std::string error;
  const std::string corpus_dir = home.File("corpus");
  ASSERT_TRUE(simulator::GenerateCorpus(corpus_dir, 1000, kPageBytes, 7, &error)) << error;
  simulator::Corpus corpus;
  ASSERT_TRUE(corpus.Load(corpus_dir, &error)) << error;
  simulator::SimulatorOptions options;
  options.pages_host = "pages.test";
  options.own_domain = "altavista.test";
  simulator::SimulatorServer server(corpus, options);
  ASSERT_TRUE(server.Listen(&error)) << error;

  // Every host the run meets lies on loopback; the service's own links are
  // dropped by its own-domain rule.
  const std::string services = home.File("services.ini");
  WriteFile(services,
            "[altavista]\nhost=altavista.test\nown_domain=altavista.test\n"
            "[resolve]\naltavista.test=127.0.0.1\npages.test=127.0.0.1\n");
  const auto run = [&](int links, const std::string& dir) {
    return RunToTheEnd({"--services", services, "--port", std::to_string(server.port()), "-q", "-n",
                        std::to_string(links), "-o", home.File(dir), "generated"},
                       home.path(), home.File(dir + ".log"));
  };
  const SpawnedRun short_run = run(20, "short");
  const SpawnedRun long_run = run(1000, "long");

  ASSERT_TRUE(short_run.exited && long_run.exited);
  EXPECT_TRUE(WIFEXITED(long_run.status) && WEXITSTATUS(long_run.status) == 0);
  const std::string log = ReadFile(home.File("long.log"));
  EXPECT_NE(log.find("Page written to file: " + home.File("long/prefix999.htm") + "\n"),
            std::string::npos);
  EXPECT_NE(log.find("\nMaximum number of links followed\n\nQuery finished\n"), std::string::npos);

  // Holding every page would add 1,000 times 16 KB; half of that is left to
  // the noise of the allocator and the event loop.
  const long allowed_kb = 8 * 1024;
  EXPECT_LT(long_run.max_rss_kb - short_run.max_rss_kb, allowed_kb)
      << "short run " << short_run.max_rss_kb << " KB, long run " << long_run.max_rss_kb << " KB";
}

// Two runs of -n 1 against a service of one's own on loopback: one for a
// tiny result page, then one for a page of big_bytes, each made by
// page_of(bytes, port of the pages) when it is asked for: a child started by
// posix_spawn shares this process's memory until it runs vok-cli, and the
// kernel counts the peak of that memory as the child's own. format_line is
// put into the service's section as it is.
struct TinyAndBigRuns {
  SpawnedRun tiny;
  SpawnedRun big;
  std::string big_log;
};

TinyAndBigRuns RunTinyAndBig(const std::function<std::string(std::size_t, int)>& page_of,
                             std::size_t big_bytes, const std::string& format_line) {
  int port = 0;
  LoopbackServer server(
      [&](const std::string& request) {
        const std::string path = LoopbackServer::PathOf(request);
        if (path.starts_with("/search?q=big")) return Reply::Answer(page_of(big_bytes, port));
        if (path.starts_with("/search?q=tiny")) return Reply::Answer(page_of(1024, port));
        return Reply::Answer(HttpAnswer("<html>a page</html>"));
      },
      200000);
  TinyAndBigRuns runs;
  if (!server.Listening()) return runs;
  port = server.port();

  TempDir home;
  const std::string services = home.File("services.ini");
  WriteFile(services, "[service:Own]\nquery=http://search.test:" + std::to_string(port) +
                          "/search?q={terms}\n" + format_line +
                          "[resolve]\nsearch.test=127.0.0.1\npages.test=127.0.0.1\n");
  const auto run = [&](const std::string& term) {
    return RunToTheEnd(
        {"--services", services, "-d", "own", "-q", "-n", "1", "-o", home.File(term), term},
        home.path(), home.File(term + ".log"));
  };
  runs.tiny = run("tiny");
  runs.big = run("big");
  runs.big_log = ReadFile(home.File("big.log"));
  return runs;
}

// A service of the user's own with a result page of distinct links: the
// extractor decodes each address into the page's own bytes and filters
// repeats by offsets into them, so the run's peak is the page's size above
// that of a tiny page, not a copy of every link and a set of them besides.
// Each link stands twice, as today's pages give them.
TEST(CliMemory, ADistinctLinkPageOfAServiceOfOnesOwnCostsItsSize) {
  constexpr std::size_t kBigPageBytes = 48u * 1024u * 1024u;
  const auto page_of = [](std::size_t bytes, int port) {
    const std::string base = " <a href=\"http://pages.test:" + std::to_string(port) + "/p";
    std::string body;
    body.reserve(bytes + 256);
    for (int n = 0; body.size() < bytes; ++n) {
      const std::string entry = base + std::to_string(n) + "&amp;x\">t</a>";
      body += entry;
      body += entry;
    }
    return HttpAnswer(body);
  };
  const TinyAndBigRuns runs = RunTinyAndBig(page_of, kBigPageBytes, "");

  ASSERT_TRUE(runs.tiny.exited && runs.big.exited);
  EXPECT_TRUE(WIFEXITED(runs.big.status) && WEXITSTATUS(runs.big.status) == 0);
  EXPECT_NE(runs.big_log.find("\nMaximum number of links followed\n"), std::string::npos);
  // The page itself, and 8 MB for the answer buffer's step ahead of the
  // bytes, the allocator and the event loop. A set of the links' own texts
  // took more than four times the page.
  const long allowed_kb = static_cast<long>(kBigPageBytes / 1024) + 8 * 1024;
  EXPECT_LT(runs.big.max_rss_kb - runs.tiny.max_rss_kb, allowed_kb)
      << "tiny page " << runs.tiny.max_rss_kb << " KB, big page " << runs.big.max_rss_kb << " KB";
}

// Every format a service of one's own may have, with a result page of
// distinct links: the page's peak stays within its own size and a small
// constant above that of a tiny page, whichever reader takes it. The
// tokenizer's tree and Qt's document readers take many times their page, so
// a page larger than they are given is read by the byte scanner (HTML) or
// refused with its reason (a feed, JSON); either way it costs no more than
// its bytes. Each kind runs in a process of its own: a child started by
// posix_spawn inherits its parent's peak, and a page made for one kind
// would count in the next.
struct DocumentKind {
  const char* format;
  const char* head;   // the document up to its first entry
  const char* entry;  // one entry; %s the separator, %s the address
  const char* separator;
  const char* tail;
  const char* ending;  // the big page's run ends with this line
};

void PrintTo(const DocumentKind& kind, std::ostream* out) { *out << kind.format; }

class OwnServiceMemory : public ::testing::TestWithParam<DocumentKind> {};

std::string Document(const DocumentKind& kind, std::size_t bytes, int port) {
  const std::string base = "http://pages.test:" + std::to_string(port) + "/p";
  std::string body = kind.head;
  body.reserve(bytes + 256);
  for (int n = 0; body.size() < bytes; ++n) {
    char entry[256];
    std::snprintf(entry, sizeof entry, kind.entry, n == 0 ? "" : kind.separator,
                  (base + std::to_string(n)).c_str());
    body += entry;
  }
  return HttpAnswer(body + kind.tail);
}

TEST_P(OwnServiceMemory, APageOfDistinctLinksCostsNoMoreThanItsSize) {
  constexpr std::size_t kBigPageBytes = 15u * 1024u * 1024u;
  const DocumentKind& kind = GetParam();
  const TinyAndBigRuns runs =
      RunTinyAndBig([&](std::size_t bytes, int port) { return Document(kind, bytes, port); },
                    kBigPageBytes, std::string("format=") + kind.format + "\n");

  ASSERT_TRUE(runs.tiny.exited && runs.big.exited);
  EXPECT_NE(runs.big_log.find(std::string("\n") + kind.ending + "\n"), std::string::npos)
      << runs.big_log;
  // The page, and 16 MB for the answer buffer's step ahead of the bytes,
  // the allocator and the event loop. The tokenizer took over twenty times
  // the page, the feed reader and the JSON document five to ten times.
  const long allowed_kb = static_cast<long>(kBigPageBytes / 1024) + 16 * 1024;
  EXPECT_LT(runs.big.max_rss_kb - runs.tiny.max_rss_kb, allowed_kb)
      << "tiny page " << runs.tiny.max_rss_kb << " KB, big page " << runs.big.max_rss_kb << " KB";
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, OwnServiceMemory,
    ::testing::Values(
        DocumentKind{"html", "<!DOCTYPE html>\n<html><body>\n", "%s<a href=\"%s\">r</a>\n", "",
                     "</body></html>\n", "Maximum number of links followed"},
        DocumentKind{"rss", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel>\n",
                     "%s<item><link>%s</link></item>\n", "", "</channel></rss>\n",
                     "Too many errors"},
        DocumentKind{"atom",
                     "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n",
                     "%s<entry><link href=\"%s\"/></entry>\n", "", "</feed>\n", "Too many errors"},
        DocumentKind{"json", "{\"results\":[", "%s{\"url\":\"%s\"}", ",", "]}\n",
                     "Too many errors"}),
    [](const ::testing::TestParamInfo<DocumentKind>& info) {
      return std::string(info.param.format);
    });

// A page saved as one file with 40 images of almost 2 MiB each: the run
// holds the result page (at most its answer bound), the page, the one
// requisite being fetched (at most max_requisite_bytes) and the copy being
// made (at most max_page_bytes), and leaves out what passes the caps, so its
// peak above that of a page without images is the bound and the caps, not
// the 80 MB the images come to.
TEST(CliMemory, APageSavedAsOneFileCostsAtMostTheAnswerBoundAndTheCaps) {
  constexpr std::size_t kAnswerBound = 1024u * 1024u;
  constexpr std::size_t kRequisiteCap = 2u * 1024u * 1024u;
  constexpr std::size_t kPageCap = 4u * 1024u * 1024u;
  constexpr int kImages = 40;
  const auto page_of = [](int images) {
    std::string body = "<html><body><h1>pictures</h1>\n";
    for (int n = 0; n < images; ++n)
      body += "<img src=\"img" + std::to_string(n) + ".png\" width=\"8\" height=\"8\">\n";
    return HttpAnswer(body + "</body></html>\n");
  };
  // Every image is made when it is asked for (see above), just under the
  // requisite cap, and each differs from the others.
  const auto image_of = [](const std::string& path) {
    std::string bytes(kRequisiteCap - 1, static_cast<char>(path.size()));
    for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>(i >> 12);
    return "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
           std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
  };
  int port = 0;
  LoopbackServer server(
      [&](const std::string& request) {
        const std::string path = LoopbackServer::PathOf(request);
        const std::string results = "<a href=\"http://pages.test:" + std::to_string(port);
        if (path.starts_with("/search?q=plain"))
          return Reply::Answer(HttpAnswer(results + "/plain.htm\">p</a>"));
        if (path.starts_with("/search?q=pictures"))
          return Reply::Answer(HttpAnswer(results + "/pictures.htm\">p</a>"));
        if (path == "/plain.htm") return Reply::Answer(page_of(0));
        if (path == "/pictures.htm") return Reply::Answer(page_of(kImages));
        return Reply::Answer(image_of(path));
      },
      200000);
  ASSERT_TRUE(server.Listening());
  port = server.port();

  TempDir home;
  const std::string services = home.File("services.ini");
  WriteFile(services,
            "[network]\nmax_answer_bytes=" + std::to_string(kAnswerBound) +
                "\n[pages]\nmax_requisite_bytes=" + std::to_string(kRequisiteCap) +
                "\nmax_page_bytes=" + std::to_string(kPageCap) +
                "\n[service:Own]\nquery=http://search.test:" + std::to_string(server.port()) +
                "/search?q={terms}\n[resolve]\nsearch.test=127.0.0.1\n"
                "pages.test=127.0.0.1\n");
  const auto run = [&](const std::string& term) {
    return RunToTheEnd({"--services", services, "-d", "own", "--save", "single", "-n", "1", "-o",
                        home.File(term), term},
                       home.path(), home.File(term + ".log"));
  };
  const SpawnedRun plain_run = run("plain");
  const SpawnedRun pictures_run = run("pictures");

  ASSERT_TRUE(plain_run.exited && pictures_run.exited);
  EXPECT_TRUE(WIFEXITED(pictures_run.status) && WEXITSTATUS(pictures_run.status) == 0);
  const std::string log = ReadFile(home.File("pictures.log"));
  EXPECT_NE(log.find(" embedded, "), std::string::npos) << log;
  EXPECT_EQ(log.find(std::to_string(kImages) + " requisites embedded"), std::string::npos) << log;
  // 8 MB besides for the allocator, the event loop and the text of the
  // requisite that is being embedded.
  const long allowed_kb =
      static_cast<long>((kAnswerBound + kRequisiteCap + kPageCap) / 1024) + 8 * 1024;
  EXPECT_LT(pictures_run.max_rss_kb - plain_run.max_rss_kb, allowed_kb)
      << "plain page " << plain_run.max_rss_kb << " KB, page with pictures "
      << pictures_run.max_rss_kb << " KB";
  RecordProperty("plain_kb", std::to_string(plain_run.max_rss_kb));
  RecordProperty("pictures_kb", std::to_string(pictures_run.max_rss_kb));
}

}  // namespace
}  // namespace vok::testing
