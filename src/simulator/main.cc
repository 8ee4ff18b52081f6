// vok-simulator: a local search service answering the five services'
// requests, and those of a search service of today, over a corpus
// directory, for the demo, the tests and the benchmarks.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/control_bytes.h"
#include "platform/qt/tls_listener.h"
#include "platform/web_ports.h"
#include "platform/whole_number.h"
#include "simulator/corpus.h"
#include "simulator/simulator_server.h"

namespace {

using vok::simulator::SimulatorOptions;

constexpr char kUsage[] =
    "usage: vok-simulator [OPTIONS]\n"
    "  --address ADDR       address to listen on (default 127.0.0.1; loopback only\n"
    "                       unless --allow-remote is given)\n"
    "  --allow-remote       let --address name an address that is not loopback\n"
    "  --port N             port to listen on (default 0: a free port)\n"
    "  --corpus DIR         directory of .htm/.html pages (default: the corpus\n"
    "                       installed with the program, else data/corpus)\n"
    "  --page-size N        results per page for every service, or\n"
    "  --page-size SERVICE=N  for one (altavista 10, dejanews 30, lycos 10,\n"
    "                       webcrawler 25, infoseek 10, web 10)\n"
    "  --pages-host HOST    host name of the result links (default pages.vok.test)\n"
    "  --own-domain DOMAIN  Alta Vista's own domain (default altavista.vok.test)\n"
    "  --refuse-host HOST   host of the refused link in the fault listing\n"
    "                       (default refused.vok.test; empty for none)\n"
    "  --slow-ms N          delay between bytes of the slow fault (default 20)\n"
    "  --huge-bytes N       body size of the huge fault (default 2147483648)\n"
    "  --accept-fault MODE  close or stall every connection as it is accepted\n"
    "  --idle-seconds N     close a connection on which nothing has moved for N\n"
    "                       seconds, a stalled one too (default 120; 0: never)\n"
    "  --max-connections N  serve at most N clients at a time; the others wait\n"
    "                       (default 256)\n"
    "  --log FILE           append each request line to FILE (default stderr),\n"
    "                       control bytes written as \\xHH\n"
    "  --max-seconds N      stop after N seconds (default: run until killed)\n"
    "  --cert FILE          with --key, also serve the same over TLS with this\n"
    "                       certificate chain (PEM; man vok-simulator shows the\n"
    "                       openssl command that makes one)\n"
    "  --key FILE           the certificate's private key (PEM, no password)\n"
    "  --tls-port N         port of the TLS service (default 0: a free port)\n"
    "  -h, --help           this text\n"
    "The first line on standard output is \"listening on ADDRESS:PORT\"; with\n"
    "--cert, the second is \"listening with TLS on ADDRESS:PORT\".\n"
    "Fault pages: /fault/MODE/NAME; fault result pages: the term word fault-MODE;\n"
    "the term word faults lists one link per mode. Modes: close stall slow reset\n"
    "endless endless-header binary cr lf huge empty cut.\n";

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  return vok::platform::ParseDigits<T>(text);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vok-simulator: %s\n", message.c_str());
  return 2;
}

// The corpus that comes with the program: installed under the data
// directory, found from the program's own directory so that the tree can
// be moved whole; else the checkout's, from the current directory.
std::string DefaultCorpus() {
  const QString installed =
      QCoreApplication::applicationDirPath() + QStringLiteral("/" VOK_CORPUS_FROM_BINDIR);
  if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed).toLocal8Bit().toStdString();
  return "data/corpus";
}

struct Arguments {
  SimulatorOptions options;
  std::string corpus;  // empty: DefaultCorpus()
  std::string log;
  int max_seconds = 0;
  bool allow_remote = false;
  std::string cert;
  std::string key;
  quint16 tls_port = 0;
};

bool SetPageSize(std::string_view value, SimulatorOptions* options) {
  const std::size_t eq = value.find('=');
  const auto size =
      ParseNumber<std::size_t>(eq == std::string_view::npos ? value : value.substr(eq + 1));
  if (!size || *size == 0) return false;
  if (eq == std::string_view::npos) {
    options->page_sizes.fill(*size);
    return true;
  }
  const auto service = vok::simulator::ServiceOfKey(value.substr(0, eq));
  if (!service) return false;
  options->page_sizes[static_cast<std::size_t>(*service)] = *size;
  return true;
}

// Returns 0 when the arguments are good, else the exit status.
int ParseArguments(int argc, char** argv, Arguments* args, bool* help) {
  SimulatorOptions& o = args->options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "-h" || name == "--help") {
      *help = true;
      return 0;
    }
    if (name == "--allow-remote") {
      args->allow_remote = true;
      continue;
    }
    if (i + 1 >= argc) return UsageError("unknown option or missing value: " + std::string(name));
    const std::string value = argv[++i];
    bool ok = true;
    if (name == "--address") {
      ok = o.address.setAddress(QString::fromLocal8Bit(value.c_str()));
    } else if (name == "--port") {
      const auto port = ParseNumber<quint16>(value);
      ok = port.has_value();
      o.port = port.value_or(0);
    } else if (name == "--corpus") {
      args->corpus = value;
    } else if (name == "--page-size") {
      ok = SetPageSize(value, &o);
    } else if (name == "--pages-host") {
      o.pages_host = value;
      ok = !value.empty();
    } else if (name == "--own-domain") {
      o.own_domain = value;
      ok = !value.empty();
    } else if (name == "--refuse-host") {
      o.refuse_host = value;
    } else if (name == "--slow-ms") {
      const auto ms = ParseNumber<int>(value);
      ok = ms && *ms >= 0;
      o.slow_ms = ms.value_or(0);
    } else if (name == "--huge-bytes") {
      const auto bytes = ParseNumber<std::uint64_t>(value);
      ok = bytes.has_value();
      o.huge_bytes = bytes.value_or(0);
    } else if (name == "--accept-fault") {
      o.accept_fault = vok::simulator::ParseFaultMode(value);
      ok = o.accept_fault == vok::simulator::FaultMode::kClose ||
           o.accept_fault == vok::simulator::FaultMode::kStall;
    } else if (name == "--idle-seconds") {
      const auto seconds = ParseNumber<int>(value);
      ok = seconds && *seconds >= 0 && *seconds <= 24 * 3600;
      o.idle_ms = seconds.value_or(0) * 1000;
    } else if (name == "--max-connections") {
      const auto count = ParseNumber<int>(value);
      ok = count && *count > 0;
      o.max_connections = count.value_or(1);
    } else if (name == "--cert") {
      args->cert = value;
    } else if (name == "--key") {
      args->key = value;
    } else if (name == "--tls-port") {
      const auto port = ParseNumber<quint16>(value);
      ok = port.has_value();
      args->tls_port = port.value_or(0);
    } else if (name == "--log") {
      args->log = value;
    } else if (name == "--max-seconds") {
      const auto seconds = ParseNumber<int>(value);
      ok = seconds && *seconds >= 0 && *seconds <= 24 * 3600;
      args->max_seconds = seconds.value_or(0);
    } else {
      return UsageError("unknown option: " + std::string(name));
    }
    if (!ok) return UsageError("bad value for " + std::string(name) + ": " + value);
  }
  if (args->cert.empty() != args->key.empty()) return UsageError("--cert and --key go together");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Arguments args;
  bool help = false;
  if (const int status = ParseArguments(argc, argv, &args, &help); status != 0) return status;
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  FILE* log = stderr;
  if (!args.log.empty()) {
    log = std::fopen(args.log.c_str(), "ab");
    if (log == nullptr) {
      std::fprintf(stderr, "vok-simulator: cannot open log file %s\n", args.log.c_str());
      return 1;
    }
  }

  if (args.corpus.empty()) args.corpus = DefaultCorpus();
  vok::simulator::Corpus corpus;
  std::string error;
  if (!corpus.Load(args.corpus, &error)) {
    std::fprintf(stderr, "vok-simulator: %s\n", error.c_str());
    return 1;
  }
  QSslConfiguration identity;
  if (!args.cert.empty() &&
      !vok::platform::LoadServerIdentity(args.cert, args.key, &identity, &error)) {
    std::fprintf(stderr, "vok-simulator: %s\n", error.c_str());
    return 1;
  }
  // The plain service, and with a certificate the same again over TLS, with
  // one log and the same limits each.
  vok::simulator::SimulatorServer server(corpus, args.options);
  std::unique_ptr<vok::simulator::SimulatorServer> tls_server;
  if (!args.cert.empty()) {
    vok::simulator::SimulatorOptions tls_options = args.options;
    tls_options.port = args.tls_port;
    tls_server = std::make_unique<vok::simulator::SimulatorServer>(corpus, tls_options);
    tls_server->ServeTls(identity);
  }
  for (vok::simulator::SimulatorServer* each : {&server, tls_server.get()}) {
    if (each == nullptr) continue;
    // A request line is whatever a client sent: it must not drive the
    // terminal that shows the log, nor split its line.
    each->SetRequestObserver([log](const std::string& line) {
      const std::string shown = vok::platform::EscapeControlBytes(line);
      std::fwrite(shown.data(), 1, shown.size(), log);
      std::fputc('\n', log);
      std::fflush(log);
    });
    each->SetNoticeObserver([](const std::string& notice) {
      std::fprintf(stderr, "vok-simulator: %s\n", notice.c_str());
    });
    if (!each->Listen(&error, args.allow_remote)) {
      std::fprintf(stderr, "vok-simulator: %s\n", error.c_str());
      return 1;
    }
    std::printf("listening %son %s:%u\n", each->tls() ? "with TLS " : "",
                each->address().toString().toLocal8Bit().constData(),
                static_cast<unsigned>(each->port()));
  }
  // With TLS the web service is today's through and through: its result
  // pages link the pages as https:// ones, on the TLS port, whichever
  // port the page was asked on.
  if (tls_server) {
    const quint16 tls_port = tls_server->port();
    const std::string links =
        "https://" + args.options.pages_host +
        (tls_port == vok::platform::kHttpsPort ? std::string() : ":" + std::to_string(tls_port));
    server.SetWebLinks(links);
    tls_server->SetWebLinks(links);
  }
  std::fflush(stdout);
  if (args.max_seconds > 0)
    QTimer::singleShot(args.max_seconds * 1000, &app, &QCoreApplication::quit);
  const int status = app.exec();
  if (log != stderr) std::fclose(log);
  return status;
}
