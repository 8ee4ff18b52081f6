#pragma once

// A search service of the user's own on loopback whose result page, for any
// search, links the paths the test names at pages.test on the same server,
// and vok-cli run over it with the services file that maps both hosts to
// 127.0.0.1. A path the test serves no answer for goes to the fallback
// handler (404 when there is none).

#include <map>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::testing {

class LinkedAnswers {
 public:
  static constexpr int kRunMs = 60000;

  explicit LinkedAnswers(int server_ms, LoopbackServer::Handler fallback = {})
      : fallback_(std::move(fallback)),
        server_(
            [this](const std::string& request) {
              const std::string path = LoopbackServer::PathOf(request);
              if (path.starts_with("/search?")) return Reply::Answer(HttpAnswer(ResultPage()));
              const auto found = answers_.find(path);
              if (found != answers_.end()) return Reply::Answer(found->second);
              if (fallback_) return fallback_(request);
              return Reply::Answer(HttpAnswer("none", "404 Not Found"));
            },
            server_ms) {}

  bool Listening() const { return server_.Listening(); }
  std::size_t requests() const { return server_.requests().size(); }

  std::string Link(const std::string& path) const {
    return "http://pages.test:" + std::to_string(server_.port()) + path;
  }
  // path as the browser asks for it, at the server's own address.
  std::string Online(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  // Answers path with answer (an HTTP answer, head and body).
  void Serve(const std::string& path, const std::string& answer) { answers_[path] = answer; }

  // Runs vok-cli over links (paths), its options and then extra, storing
  // into the folder named out in the home folder; that folder's path. The
  // run must end with status 0.
  std::string Run(const std::vector<std::string>& links, const std::string& out,
                  const std::vector<std::string>& extra = {}) {
    links_ = links;
    WriteFile(home_.File("services.ini"),
              "[service:Own]\nquery=http://search.test:" + std::to_string(server_.port()) +
                  "/search?q={terms}\n[resolve]\nsearch.test=127.0.0.1\npages.test=127.0.0.1\n");
    std::vector<std::string> args = {
        "--services", home_.File("services.ini"),   "-d", "own",
        "-n",         std::to_string(links.size()), "-o", home_.File(out)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("answers");
    CliProcess cli(args, home_.path());
    EXPECT_TRUE(cli.WaitForExit(kRunMs)) << cli.out();
    EXPECT_EQ(cli.exit_code(), 0) << cli.out() << cli.err();
    log_ = cli.out();
    return home_.File(out);
  }

  // The last run's standard output.
  const std::string& log() const { return log_; }
  // The path of the nth link of the last run.
  const std::string& link_path(std::size_t n) const { return links_.at(n); }

 private:
  std::string ResultPage() const {
    std::string body = "<html><body>\n";
    for (const std::string& path : links_) body += "<a href=\"" + Link(path) + "\">x</a>\n";
    return body + "</body></html>\n";
  }

  TempDir home_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> links_;
  std::string log_;
  LoopbackServer::Handler fallback_;
  LoopbackServer server_;
};

}  // namespace vok::testing
