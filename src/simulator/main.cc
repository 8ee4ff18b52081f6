// vok-simulator: a local search service answering the five services'
// requests, and those of a search service of today, over a corpus
// directory, for the demo, the tests and the benchmarks.
#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    "  --max-connections N  serve at most N clients at a time (default 256); a new\n"
    "                       client takes the place of the longest-idle connection\n"
    "  --max-connections-per-client N\n"
    "                       serve at most N at a time to one client address, a\n"
    "                       new one taking the place of its own longest-idle one\n"
    "                       (default 64; 0: no such bound)\n"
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

// Returns the exit status, so that a caller can report and give up in one statement. Status 2 is
// for a bad command line; main returns 1 when the log, corpus, certificate or listening fails.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vok-simulator: %s\n", message.c_str());
  return 2;
}

// The corpus that comes with the program: installed under the data
// directory, found from the program's own directory so that the tree can
// be moved whole; else the checkout's, from the current directory.
std::string DefaultCorpus() {
  // applicationDirPath needs the QCoreApplication, so main must have made it before this is
  // called. The macro is a string literal joined to the "/" when compiled.
  const QString installed =
      QCoreApplication::applicationDirPath() + QStringLiteral("/" VOK_CORPUS_FROM_BINDIR);
  if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed).toLocal8Bit().toStdString();
  return "data/corpus";
}

// What the command line asks for. options goes to the servers, while the other members steer main
// itself; a member whose option is not given keeps the default it has here.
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

// Takes "N" for every service or "SERVICE=N" for one. Values are applied in the order given, so
// "20" and then "lycos=5" leaves lycos at 5 and the rest at 20, while the other way round all end
// at 20. A size of 0 is refused in both forms.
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

// An option that takes a value, and what it sets: false for a bad value.
// A handler runs once for every time its option is given, in order.
struct ValueOption {
  const char* name;
  const char* value_name;
  std::function<bool(const std::string& value, Arguments* args)> set;
};

// Makes a handler for a number kept in Arguments, with both bounds inclusive. The lambda copies
// the field pointer and the bounds, because it is kept in the option table long after this call
// has returned.
template <typename T>
std::function<bool(const std::string&, Arguments*)> Number(T Arguments::*field, T least, T most) {
  return [=](const std::string& value, Arguments* args) {
    const auto number = ParseNumber<T>(value);
    if (!number || *number < least || *number > most) return false;
    args->*field = *number;
    return true;
  };
}

// As Number, for a field of SimulatorOptions. The bounds apply to the number as typed, before
// scale: with a scale of 1000, "120" is checked as 120 and stored as 120000. most times scale must
// therefore fit in T.
template <typename T>
std::function<bool(const std::string&, Arguments*)> OptionNumber(T SimulatorOptions::*field,
                                                                 T least, T most, T scale = 1) {
  return [=](const std::string& value, Arguments* args) {
    const auto number = ParseNumber<T>(value);
    if (!number || *number < least || *number > most) return false;
    args->options.*field = *number * scale;
    return true;
  };
}

std::function<bool(const std::string&, Arguments*)> Text(std::string SimulatorOptions::*field,
                                                         bool may_be_empty) {
  return [=](const std::string& value, Arguments* args) {
    // Stored even when it is then refused, which does no harm as a refused value ends the program.
    args->options.*field = value;
    return may_be_empty || !value.empty();
  };
}

// Takes an empty value too, which then means the same as leaving the option out: an empty corpus
// leads to DefaultCorpus, an empty log to stderr.
std::function<bool(const std::string&, Arguments*)> Text(std::string Arguments::*field) {
  return [=](const std::string& value, Arguments* args) {
    args->*field = value;
    return true;
  };
}

// The upper bound for the options in seconds. In milliseconds a day is 86400000, which still fits
// in an int.
constexpr int kDaySeconds = 24 * 3600;

// The one table of options with a value. ParseArguments goes through it twice, first to declare
// the options and then to apply them, so a new option needs an entry here and its text in kUsage.
// It is built on the first call, and the reference stays good until the program ends.
const std::vector<ValueOption>& ValueOptions() {
  using O = SimulatorOptions;
  static const std::vector<ValueOption> options = {
      {"address", "ADDR",
       [](const std::string& value, Arguments* args) {
         // setAddress takes numeric addresses only, so a host name is a bad value. Whether the
         // address may be a remote one is not asked here; main hands allow_remote to Listen.
         return args->options.address.setAddress(QString::fromLocal8Bit(value.c_str()));
       }},
      {"port", "N", OptionNumber<quint16>(&O::port, 0, 65535)},
      {"corpus", "DIR", Text(&Arguments::corpus)},
      {"page-size", "N",
       [](const std::string& value, Arguments* args) {
         return SetPageSize(value, &args->options);
       }},
      {"pages-host", "HOST", Text(&O::pages_host, false)},
      {"own-domain", "DOMAIN", Text(&O::own_domain, false)},
      {"refuse-host", "HOST", Text(&O::refuse_host, true)},
      {"slow-ms", "N", OptionNumber<int>(&O::slow_ms, 0, std::numeric_limits<int>::max())},
      {"huge-bytes", "N",
       OptionNumber<std::uint64_t>(&O::huge_bytes, 0, std::numeric_limits<std::uint64_t>::max())},
      {"accept-fault", "MODE",
       [](const std::string& value, Arguments* args) {
         args->options.accept_fault = vok::simulator::ParseFaultMode(value);
         // An unknown name leaves the optional empty, which equals neither mode, so this one test
         // refuses unknown names as well as modes such as "slow".
         return args->options.accept_fault == vok::simulator::FaultMode::kClose ||
                args->options.accept_fault == vok::simulator::FaultMode::kStall;
       }},
      {"idle-seconds", "N", OptionNumber<int>(&O::idle_ms, 0, kDaySeconds, 1000)},
      {"max-connections", "N",
       OptionNumber<int>(&O::max_connections, 1, std::numeric_limits<int>::max())},
      {"max-connections-per-client", "N",
       OptionNumber<int>(&O::max_connections_per_client, 0, std::numeric_limits<int>::max())},
      {"cert", "FILE", Text(&Arguments::cert)},
      {"key", "FILE", Text(&Arguments::key)},
      {"tls-port", "N", Number<quint16>(&Arguments::tls_port, 0, 65535)},
      {"log", "FILE", Text(&Arguments::log)},
      {"max-seconds", "N", Number<int>(&Arguments::max_seconds, 0, kDaySeconds)},
  };
  return options;
}

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Returns 0 when the arguments are good, else the exit status.
int ParseArguments(const QStringList& arguments, Arguments* args, bool* help) {
  QCommandLineParser parser;
  const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption remote_option(QStringLiteral("allow-remote"));
  parser.addOption(help_option);
  parser.addOption(remote_option);
  // No description is given, as the help text is kUsage and not the parser's own. The value name
  // is what makes the parser expect a value after the option.
  for (const ValueOption& option : ValueOptions()) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString(),
                                        QString::fromLatin1(option.value_name)));
  }
  // parse, unlike process, only reports a failure and does not end the program, so the message and
  // the exit status stay in the hands of UsageError.
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const QString name = unknown.front();
      // The parser gives names without their dashes, so they are put back: "x" is shown as "-x"
      // and "prot" as "--prot".
      return UsageError(std::string("unknown option: ") + (name.size() == 1 ? "-" : "--") +
                        Local(name));
    }
    return UsageError(Local(parser.errorText()));
  }
  if (!parser.positionalArguments().isEmpty())
    return UsageError("unexpected argument: " + Local(parser.positionalArguments().front()));
  // Looked at before any value is checked, so "--help --port none" still prints the help; an
  // unknown option or a stray argument has already failed above.
  if (parser.isSet(help_option)) {
    *help = true;
    return 0;
  }
  args->allow_remote = parser.isSet(remote_option);
  // Handlers run in the order of the table, not of the command line; only the values of one option
  // keep the order they were typed in, so the last --port wins. An option not given has no values
  // and leaves its default alone.
  for (const ValueOption& option : ValueOptions()) {
    for (const QString& value : parser.values(QString::fromLatin1(option.name))) {
      if (!option.set(Local(value), args))
        return UsageError("bad value for --" + std::string(option.name) + ": " + Local(value));
    }
  }
  // True when just one of the two is set. Both empty means plain service only.
  if (args->cert.empty() != args->key.empty()) return UsageError("--cert and --key go together");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first because ParseArguments reads the arguments from it, DefaultCorpus asks it for the
  // program's directory and the event loop below runs on it.
  QCoreApplication app(argc, argv);
  Arguments args;
  bool help = false;
  if (const int status = ParseArguments(QCoreApplication::arguments(), &args, &help); status != 0)
    return status;
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  FILE* log = stderr;
  if (!args.log.empty()) {
    // Opened for appending, so the lines of earlier runs are kept.
    log = std::fopen(args.log.c_str(), "ab");
    if (log == nullptr) {
      std::fprintf(stderr, "vok-simulator: cannot open log file %s\n", args.log.c_str());
      return 1;
    }
  }

  if (args.corpus.empty()) args.corpus = DefaultCorpus();
  // Declared ahead of both servers, which are built on it, so that it is destroyed after them.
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
    // A copy that differs in the port alone, since the two services cannot listen on the same
    // address and port.
    vok::simulator::SimulatorOptions tls_options = args.options;
    tls_options.port = args.tls_port;
    tls_server = std::make_unique<vok::simulator::SimulatorServer>(corpus, tls_options);
    tls_server->ServeTls(identity);
  }
  // The plain server stands first so that its "listening on" line is the first on standard output,
  // as kUsage promises. Without a certificate the second pointer is null and skipped.
  for (vok::simulator::SimulatorServer* each : {&server, tls_server.get()}) {
    if (each == nullptr) continue;
    // A request line is whatever a client sent: it must not drive the
    // terminal that shows the log, nor split its line.
    const bool on_terminal = ::isatty(::fileno(log)) == 1;
    // The observer holds the bare FILE pointer, so log must stay open for as long as requests can
    // arrive; it is closed only after the event loop has ended.
    each->SetRequestObserver([log, on_terminal](const std::string& line) {
      const std::string shown = on_terminal ? vok::platform::EscapeForTerminal(line)
                                            : vok::platform::EscapeControlBytes(line);
      std::fwrite(shown.data(), 1, shown.size(), log);
      std::fputc('\n', log);
      // Flushed line by line, so that the log can be followed live and is complete up to the last
      // request when the program is killed.
      std::fflush(log);
    });
    each->SetNoticeObserver([](const std::string& notice) {
      std::fprintf(stderr, "vok-simulator: %s\n", notice.c_str());
    });
    // Called once both observers are set, so that they are in place before the first client can
    // connect.
    if (!each->Listen(&error, args.allow_remote)) {
      std::fprintf(stderr, "vok-simulator: %s\n", error.c_str());
      return 1;
    }
    // Address and port come from the server, not from the options: with port 0 the system picks
    // the port, and this line is how a caller learns it.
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
  // Standard output is buffered when it is a pipe or a file, and exec may not return for a long
  // time. Without this a script waiting for the "listening" lines would not see them.
  std::fflush(stdout);
  // 0 sets no timer, and the program then runs until it is killed.
  if (args.max_seconds > 0)
    QTimer::singleShot(args.max_seconds * 1000, &app, &QCoreApplication::quit);
  const int status = app.exec();
  if (log != stderr) std::fclose(log);
  return status;
}
