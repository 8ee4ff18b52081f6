#pragma once

// A search service of the user's own and the pages it links, for runs of
// vok-cli that fetch links one at a time or several at once. One kept-alive
// server on 127.0.0.71 answers the service (search.par.test, or Deja News
// on xp1.par.test to xp5.par.test) by the path it asks for and every page
// host (a.par.test, b.par.test, ...) by the page's path; the host
// refused.par.test leads to 127.0.0.72, where nothing listens. Links name no
// port: every run gets a fresh server and passes its port with --port, so
// two runs of the same answers write the same log and the same files, into
// the same output folder.
//
// The server answers as a web server does: a request of HTTP/1.0, or one
// that says "Connection: close", has its connection closed after the
// answer; any other is kept alive. An HTTP/1.0 request gets an answer
// without the 1xx answers before its final one. On closing.par.test every
// connection closes, unanswered, when a second request comes on it (the
// server ended the kept connection as the request went out).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/keep_alive_server.h"
#include "support/temp_dir.h"

namespace vok::testing {

using Lines = std::vector<std::string>;

// The files of a folder, name -> bytes.
using FolderFiles = std::map<std::string, std::string>;

// How a run is started besides its links and connections.
struct RunSettings {
  // Options after the fixture's own, before the term.
  std::vector<std::string> extra;
  // connections_per_host in the services file's [network] section.
  std::optional<int> per_host;
  // Asks Deja News (on xp1.par.test to xp5.par.test) instead of the
  // service of the user's own.
  bool deja_news = false;
  // The most links the run handles (-n); none: all of them.
  std::optional<int> max_links;
  // Links per result page, the service stepping its "start" parameter by
  // as many; 0: every link on one.
  int per_result_page = 0;
  // Runs in the child between fork and exec (CliProcess).
  std::function<void()> child_setup;
  // Symbolic links made in the output folder before the run, name ->
  // target: names the run must step over.
  std::map<std::string, std::string> taken;
};

// What a finished run of vok-cli left.
struct RunOutcome {
  int exit_code = -1;
  std::string errors;  // standard error
  // Standard output: the message log.
  Lines log;
  // The output folder, with the dates of the index's and the bad links'
  // headers masked; a symbolic link as "-> " and its target.
  FolderFiles files;
};

class ParallelSite {
 public:
  static constexpr const char* kAddress = "127.0.0.71";
  static constexpr const char* kNobodyAddress = "127.0.0.72";
  static constexpr const char* kClosingHost = "closing";
  static constexpr int kServerMs = 60000;

  // "http://HOST.par.test" + path.
  static std::string Link(const std::string& host, const std::string& path);
  // Answers path (and query), on any host, with reply, and each request
  // for it after the first in a run with later when given (close_after is
  // set by the request too); a page's path served nothing gets a 404, a
  // result page's the links.
  void Serve(const std::string& path, const KeepAliveReply& reply,
             std::optional<KeepAliveReply> later = std::nullopt);

  // Starts vok-cli over links, with a fresh server: one link at a time
  // when connections is 1 (no option), else --connections.
  CliProcess& Start(const Lines& links, int connections, const RunSettings& settings = {});
  // Waits for the run started last to end, and what it left. The output
  // folder is emptied for the next run.
  RunOutcome Finish();

  KeepAliveServer& server() { return *server_; }
  const KeepAliveServer& server() const { return *server_; }
  // The path of the output folder, and of a file in it.
  std::string out_dir() const { return home_.File("out"); }
  std::string Out(const std::string& name) const { return out_dir() + "/" + name; }
  // The files in the output folder now, as in RunOutcome.
  FolderFiles Files() const;
  // The log lines of a link, "" and "    Connecting with LINK" and then
  // the message (indented here).
  static Lines Tried(const std::string& link, const std::string& message);
  // The log lines of a link stored into the output folder's file name.
  Lines Stored(const std::string& link, const std::string& file) const;
  // The first lines of a run, up to the links, and the last lines of one
  // that handled every link (the run asks for as many as there are).
  static Lines Opening();
  Lines Finished() const;

 private:
  KeepAliveReply Answer(const std::string& request, int request_index);

  struct Answers {
    KeepAliveReply first;
    std::optional<KeepAliveReply> later;
    int asked = 0;  // in the run started last
  };

  TempDir home_;
  std::map<std::string, Answers> answers_;
  Lines links_;
  int per_result_page_ = 0;
  // The run started last, and the server it talks to (which outlives it).
  std::unique_ptr<KeepAliveServer> server_;
  std::unique_ptr<CliProcess> cli_;
};

}  // namespace vok::testing
