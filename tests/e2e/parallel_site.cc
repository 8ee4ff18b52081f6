/*
 * Plays both the search service and its linked pages for end-to-end runs of vok-cli, and collects
 * what each run leaves. Serve fills a table of answers by path, which stays from one run to the
 * next. Start writes a services.ini leading the test's host names to a new server, then launches
 * the child. Answer takes each request, looking in the table first and otherwise building a result
 * page from the links Start was given. Finish needs a Start before it, as it reads the child Start
 * made.
 */
#include "parallel_site.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <algorithm>
#include <filesystem>

#include "platform/ascii.h"
#include "support/loopback_server.h"
#include "support/result_pages.h"

namespace vok::testing {
namespace {

constexpr const char* kDomain = ".par.test";
constexpr const char* kServiceName = "Par";
constexpr const char* kServiceHost = "search";
constexpr int kRunMs = 60000;

bool IsHttp11(const std::string& request) {
  return request.substr(0, request.find("\r\n")).ends_with(" HTTP/1.1");
}

// Whether the client asked to keep the connection: HTTP/1.1 without
// "Connection: close".
bool KeepsAlive(const std::string& request) {
  // The leading line break in the search ties the match to the start of a header line; lowercasing
  // the request first makes the header's case irrelevant.
  return IsHttp11(request) &&
         platform::AsciiLower(request).find("\r\nconnection: close\r\n") == std::string::npos;
}

// answer without the 1xx answers before its final one, which a server
// sends an HTTP/1.0 client never (RFC 9110, section 15.2).
std::string WithoutInterimAnswers(std::string answer) {
  // Each pass drops one header block: "HTTP/1.1 100 Continue" and its blank line go, and a
  // "HTTP/1.1 200 OK" behind them ends the loop. With no blank line left, the break keeps the loop
  // from running forever.
  while (answer.starts_with("HTTP/1.1 1")) {
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string::npos) break;
    answer.erase(0, end + 4);
  }
  return answer;
}

}  // namespace

std::string ParallelSite::Link(const std::string& host, const std::string& path) {
  return "http://" + host + kDomain + path;
}

void ParallelSite::Serve(const std::string& path, const KeepAliveReply& reply,
                         std::optional<KeepAliveReply> later) {
  answers_[path] = {reply, std::move(later), 0};
}

KeepAliveReply ParallelSite::Answer(const std::string& request, int request_index) {
  // Index 0 is the connection's first request and is answered normally; later ones get no bytes
  // and a close.
  if (KeepAliveServer::HostOf(request) == std::string(kClosingHost) + kDomain && request_index > 0)
    return KeepAliveReply{"", true, 0};
  const std::string path = LoopbackServer::PathOf(request);
  KeepAliveReply reply;
  if (const auto found = answers_.find(path); found != answers_.end()) {
    Answers& answers = found->second;
    // The count rises even when no later answer exists. The first request compares 0 > 0 and gets
    // first; the second compares 1 > 0 and gets later, or first again if none was given.
    reply = answers.asked++ > 0 && answers.later ? *answers.later : answers.first;
  } else if (path.starts_with("/search?")) {
    const std::size_t start = path.find("&start=");
    // 7 is the length of "&start=". std::stoul throws if no digit follows it.
    const std::size_t first = start == std::string::npos ? 0 : std::stoul(path.substr(start + 7));
    // With six links and three per page, "&start=3" lists indexes 3 to 5, and "&start=6" gives a
    // page without links.
    const std::size_t end =
        per_result_page_ > 0 ? std::min(links_.size(), first + per_result_page_) : links_.size();
    std::string body = "<html><body>\n";
    for (std::size_t i = first; i < end; ++i) body += "<a href=\"" + links_[i] + "\">x</a>\n";
    reply.bytes = KeptAliveAnswer(body + "</body></html>\n");
  } else if (path.starts_with("/dnquery.xp?")) {
    reply.bytes = KeptAliveAnswer(ResultPageBody("Deja News", links_));
  } else {
    reply.bytes = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnone";
  }
  if (!IsHttp11(request)) reply.bytes = WithoutInterimAnswers(reply.bytes);
  // The request can only add a close: a reply served with close_after set closes even for a client
  // that keeps alive.
  reply.close_after = reply.close_after || !KeepsAlive(request);
  return reply;
}

CliProcess& ParallelSite::Start(const Lines& links, int connections, const RunSettings& settings) {
  links_ = links;
  per_result_page_ = settings.per_result_page;
  // Without this reset, a second run would begin with the later answers and differ from the first.
  for (auto& [path, answers] : answers_) answers.asked = 0;
  // The old child must go before the server it talks to is replaced below.
  cli_.reset();
  server_ = std::make_unique<KeepAliveServer>(
      [this](const std::string& request, int, int request_index) {
        return Answer(request, request_index);
      },
      kServerMs, QHostAddress(QString::fromLatin1(kAddress)));
  std::string services = std::string("[service:") + kServiceName + "]\nquery=http://" +
                         kServiceHost + kDomain + "/search?q={terms}\n";
  // These keys belong to the service's section, so they must be written before the "[resolve]"
  // header.
  if (settings.per_result_page > 0) {
    services +=
        "offset_parameter=start\nresults_per_page=" + std::to_string(settings.per_result_page) +
        "\n";
  }
  // A page host used in a new test needs an entry in this list to reach the server.
  services += "[resolve]\n";
  for (const char* host :
       {kServiceHost, "a", "b", "c", "d", kClosingHost, "xp1", "xp2", "xp3", "xp4", "xp5"})
    services += host + std::string(kDomain) + "=" + kAddress + "\n";
  services += std::string("refused") + kDomain + "=" + kNobodyAddress + "\n";
  services += std::string("[dejanews]\nhost_suffix=") + kDomain + "\n";
  if (settings.per_host)
    services += "[network]\nconnections_per_host=" + std::to_string(*settings.per_host) + "\n";
  WriteFile(home_.File("services.ini"), services);

  std::vector<std::string> args = {
      "--services", home_.File("services.ini"),
      "--port",     std::to_string(server_->port()),
      "-d",         settings.deja_news ? "Deja News" : kServiceName,
      "-n",         std::to_string(settings.max_links.value_or(static_cast<int>(links.size()))),
      "-o",         out_dir(),
      "-q"};
  if (connections != 1) args.insert(args.end(), {"--connections", std::to_string(connections)});
  args.insert(args.end(), settings.extra.begin(), settings.extra.end());
  args.push_back("parallel");
  std::filesystem::create_directories(out_dir());
  // The folder must exist by now. Targets need not exist, but a name already present makes
  // create_symlink throw.
  for (const auto& [name, target] : settings.taken)
    std::filesystem::create_symlink(target, Out(name));
  cli_ = std::make_unique<CliProcess>(args, home_.path(), settings.child_setup);
  return *cli_;
}

RunOutcome ParallelSite::Finish() {
  RunOutcome outcome;
  // Expectations that don't abort let the outcome be gathered even after a failed run.
  EXPECT_TRUE(cli_->WaitForExit(kRunMs)) << cli_->out();
  EXPECT_FALSE(cli_->crashed()) << cli_->err();
  outcome.exit_code = cli_->exit_code();
  outcome.errors = cli_->err();
  outcome.log = cli_->Lines();
  // Must come before remove_all, which deletes what it reads.
  outcome.files = Files();
  std::filesystem::remove_all(out_dir());
  return outcome;
}

FolderFiles ParallelSite::Files() const {
  FolderFiles files;
  std::error_code error;
  // With the error code passed, a folder that can't be opened gives an empty map instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(out_dir(), error)) {
    files[entry.path().filename().string()] =
        entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                           : WithDatesMasked(ReadFile(entry.path().string()));
  }
  return files;
}

Lines ParallelSite::Tried(const std::string& link, const std::string& message) {
  return {"", "    Connecting with " + link, "    " + message};
}

Lines ParallelSite::Stored(const std::string& link, const std::string& file) const {
  return Tried(link, "Page written to file: " + Out(file));
}

Lines ParallelSite::Opening() {
  return {"", std::string("Connecting with ") + kServiceHost + kDomain, "Connected"};
}

Lines ParallelSite::Finished() const {
  return {"", "Maximum number of links followed", "", "Query finished",
          "Output is in " + Out("fetched.htm")};
}

}  // namespace vok::testing
