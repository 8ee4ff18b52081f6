// A long vok-cli run keeps its memory flat: pages are streamed to their
// files and the log is written line by line, so the peak resident size of a
// run of 1,000 links is that of a short run, not 1,000 pages more.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "run/result_pages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

constexpr std::size_t kLinksPerPage = 10;
constexpr std::size_t kPageBytes = 48 * 1024;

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
  const std::string big_page = HttpAnswer(std::string(kPageBytes, 'x'));
  LoopbackServer server(
      [&](const std::string& request) {
        const std::string path = LoopbackServer::PathOf(request);
        if (path.rfind("/p", 0) == 0) return Reply::Answer(big_page);
        // "/cgi-bin/query?..." is result page 0, "/next?page=N" page N.
        const std::size_t at = path.find("page=");
        const std::size_t page = at == std::string::npos ? 0 : std::stoul(path.substr(at + 5));
        std::vector<std::string> links;
        for (std::size_t i = 0; i < kLinksPerPage; ++i)
          links.push_back("http://pages.test/p" + std::to_string(page * kLinksPerPage + i) +
                          ".htm");
        return Reply::Answer(HttpAnswer(
            ResultPageBody("Alta Vista", links, "/next?page=" + std::to_string(page + 1))));
      },
      100000);
  ASSERT_TRUE(server.Listening());

  // Every host the run meets lies on loopback; the service's own links are
  // dropped by its own-domain rule.
  const std::string services = home.File("services.ini");
  WriteFile(services,
            "[altavista]\nhost=altavista.test\nown_domain=altavista.test\n"
            "[resolve]\naltavista.test=127.0.0.1\npages.test=127.0.0.1\n");
  const auto run = [&](int links, const std::string& dir) {
    return RunToTheEnd({"--services", services, "--port", std::to_string(server.port()), "-q", "-n",
                        std::to_string(links), "-o", home.File(dir), "cats"},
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

  // Holding every page would add 1,000 times 48 KB; allow a few pages' worth
  // of noise from the allocator and the event loop.
  const long allowed_kb = 8 * 1024;
  EXPECT_LT(long_run.max_rss_kb - short_run.max_rss_kb, allowed_kb)
      << "short run " << short_run.max_rss_kb << " KB, long run " << long_run.max_rss_kb << " KB";
}

}  // namespace
}  // namespace vok::testing
