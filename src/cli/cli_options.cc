#include "cli/cli_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <tuple>

#include "cli/configuration_values.h"
#include "config/timeout_cap.h"
#include "platform/byte_text.h"
#include "platform/quoted.h"
#include "services/database_table.h"

namespace vok::cli {
namespace {

using platform::Quoted;

// The arguments are bytes. Mapping every byte to the character of the same
// number, and back, hands them through the parser unchanged whatever the
// locale; the option names themselves are plain ASCII.
QString Wide(const std::string& bytes) { return platform::FromBytesAsLatin1(bytes); }
std::string Narrow(const QString& text) { return platform::ToBytesAsLatin1(text); }

// The values of --placement, by the placement they stand for.
constexpr const char* kPlacementNames[] = {"top", "bottom"};

ParseResult UsageError(const std::string& message) {
  ParseResult result;
  result.outcome = ParseResult::Outcome::kUsageError;
  result.text = std::string(kProgramName) + ": " + message;
  return result;
}

// The five names of the service table, in the selector's order.
const std::vector<std::string>& DatabaseNames() {
  static const std::vector<std::string> names = services::BuiltInDatabaseNames();
  return names;
}

// The canonical spelling of name, matched without regard to letter case.
std::optional<std::string> CanonicalDatabase(const std::string& name) {
  for (const std::string& known : DatabaseNames())
    if (Wide(known).compare(Wide(name), Qt::CaseInsensitive) == 0) return known;
  return std::nullopt;
}

// A whole number from 1 up, written in decimal digits.
std::optional<int> ParseLinkLimit(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || value < 1) return std::nullopt;
  return value;
}

std::string JoinedDatabaseNames() {
  std::string joined;
  for (const std::string& name : DatabaseNames())
    joined += (joined.empty() ? "" : ", ") + Quoted(name);
  return joined;
}

QCommandLineOption Option(const QStringList& names, const char* description,
                          const char* value_name = nullptr, const char* default_text = nullptr) {
  QString text = QLatin1String(description);
  if (default_text != nullptr)
    text += QStringLiteral(" (default: %1)").arg(QLatin1String(default_text));
  if (value_name == nullptr) return QCommandLineOption(names, text);
  return QCommandLineOption(names, text, QLatin1String(value_name));
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Runs one search and stores the linked pages, without a window. The message "
                     "log goes to standard output."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  parser.addPositionalArgument(QStringLiteral("TERM"),
                               QStringLiteral("The search text; several are joined with blanks."),
                               QStringLiteral("TERM..."));

  // The defaults shown are the window's initial values.
  const FieldValues defaults = DefaultFieldValues();
  const run::RunFields& d = defaults.fields;
  const std::string default_links = std::to_string(d.max_links);
  const QCommandLineOption database =
      Option({QStringLiteral("d"), QStringLiteral("database")}, "The service to ask.", "NAME",
             d.database_name.c_str());
  const QCommandLineOption max_links =
      Option({QStringLiteral("n"), QStringLiteral("max-links")},
             "The number of links to handle, from 1 up.", "N", default_links.c_str());
  const QCommandLineOption skip_from =
      Option({QStringLiteral("skip-from")}, "First link number to skip.", "TEXT");
  const QCommandLineOption skip_to =
      Option({QStringLiteral("skip-to")}, "Last link number to skip.", "TEXT");
  // The directory as the user would write it, before the home is put in.
  const QCommandLineOption dir = Option({QStringLiteral("o"), QStringLiteral("dir")},
                                        "The output directory.", "TEXT", "~/vokout");
  const QCommandLineOption prefix =
      Option({QStringLiteral("prefix")}, "The page file prefix.", "TEXT", d.page_prefix.c_str());
  const QCommandLineOption index =
      Option({QStringLiteral("index")}, "The index file name.", "TEXT", d.index_name_text.c_str());
  const QCommandLineOption database_timeout =
      Option({QStringLiteral("database-timeout")}, "Seconds to wait for the service, up to 60.",
             "TEXT", d.database_timeout_text.c_str());
  const QCommandLineOption page_timeout =
      Option({QStringLiteral("page-timeout")}, "Seconds to wait for a page, up to 60.", "TEXT",
             d.page_timeout_text.c_str());
  const QCommandLineOption bytes_per_page =
      Option({QStringLiteral("bytes-per-page")}, "Bytes stored of each page.", "TEXT",
             defaults.byte_limit_text.c_str());
  const QCommandLineOption placement =
      Option({QStringLiteral("placement")}, "Where a page gets its link back.", "top|bottom",
             kPlacementNames[defaults.link_placement]);
  const QCommandLineOption config =
      Option({QStringLiteral("config")}, "Load this configuration file first, as the window does.",
             "FILE");
  const QCommandLineOption quiet = Option({QStringLiteral("q"), QStringLiteral("quiet")},
                                          "No progress display on standard error.");
  const QCommandLineOption help =
      Option({QStringLiteral("h"), QStringLiteral("help")}, "Show this help.");
  const QCommandLineOption version = Option({QStringLiteral("version")}, "Show the version.");
  parser.addOptions({database, max_links, skip_from, skip_to, dir, prefix, index, database_timeout,
                     page_timeout, bytes_per_page, placement, config});
  const frontend::NetworkCommandLine network;
  network.AddTo(parser);
  parser.addOptions({quiet, help, version});

  QStringList wide;
  for (const std::string& arg : args) wide << Wide(arg);
  if (wide.isEmpty()) wide << QLatin1String(kProgramName);
  if (!parser.parse(wide)) return UsageError(Narrow(parser.errorText()));

  ParseResult result;
  if (parser.isSet(help)) {
    result.outcome = ParseResult::Outcome::kHelp;
    // The parser names the program by the path it was started with.
    const std::string help = Narrow(parser.helpText());
    result.text = "Usage: " + std::string(kProgramName) + " [options] TERM..." +
                  help.substr(std::min(help.find('\n'), help.size()));
    return result;
  }
  if (parser.isSet(version)) {
    result.outcome = ParseResult::Outcome::kVersion;
    result.text = std::string(kProgramName) + " (Vok database client) version " VOK_VERSION;
    return result;
  }

  CliOptions& o = result.options;
  const auto text_of = [&](const QCommandLineOption& option) -> std::optional<std::string> {
    if (!parser.isSet(option)) return std::nullopt;
    return Narrow(parser.value(option));
  };

  const QStringList terms = parser.positionalArguments();
  if (!terms.isEmpty()) o.term = Narrow(terms.join(QLatin1Char(' ')));

  if (const auto name = text_of(database)) {
    o.database = CanonicalDatabase(*name);
    if (!o.database)
      return UsageError("unknown database " + Quoted(*name) + "; one of " + JoinedDatabaseNames());
  }
  if (const auto n = text_of(max_links)) {
    o.max_links = ParseLinkLimit(*n);
    if (!o.max_links)
      return UsageError("--max-links needs a whole number from 1 up, not " + Quoted(*n));
  }
  // The boxes take at most five and two characters.
  for (const auto& [option, target, name, longest] :
       {std::tuple{&skip_from, &o.skip_from, "--skip-from", 5},
        std::tuple{&skip_to, &o.skip_to, "--skip-to", 5},
        std::tuple{&database_timeout, &o.database_timeout, "--database-timeout", 2},
        std::tuple{&page_timeout, &o.page_timeout, "--page-timeout", 2}}) {
    *target = text_of(*option);
    if (*target && static_cast<int>((*target)->size()) > longest)
      return UsageError(std::string(name) + " takes at most " + std::to_string(longest) +
                        " characters, not " + Quoted(**target));
  }
  if (o.database_timeout) o.database_timeout = config::CapTimeoutText(*o.database_timeout);
  if (o.page_timeout) o.page_timeout = config::CapTimeoutText(*o.page_timeout);

  o.dir = text_of(dir);
  o.prefix = text_of(prefix);
  o.index = text_of(index);
  o.bytes_per_page = text_of(bytes_per_page);

  if (const auto where = text_of(placement)) {
    for (int i = 0; i < 2; ++i) {
      if (Wide(*where).compare(QLatin1String(kPlacementNames[i]), Qt::CaseInsensitive) == 0)
        o.placement = i;
    }
    if (!o.placement) return UsageError("--placement is top or bottom, not " + Quoted(*where));
  }

  o.config_path = text_of(config);
  std::string network_error;
  if (!network.Read(parser, Narrow, &o.network, &network_error)) return UsageError(network_error);
  o.quiet = parser.isSet(quiet);

  result.outcome = ParseResult::Outcome::kRun;
  return result;
}

void ApplyOptions(const CliOptions& options, FieldValues* values) {
  run::RunFields& f = values->fields;
  const auto set = [](const std::optional<std::string>& given, std::string* field) {
    if (given) *field = *given;
  };
  set(options.term, &f.search_text);
  set(options.database, &f.database_name);
  set(options.skip_from, &f.skip_from_text);
  set(options.skip_to, &f.skip_to_text);
  set(options.dir, &f.page_dir_text);
  set(options.prefix, &f.page_prefix);
  set(options.index, &f.index_name_text);
  set(options.database_timeout, &f.database_timeout_text);
  set(options.page_timeout, &f.page_timeout_text);
  set(options.bytes_per_page, &values->byte_limit_text);
  if (options.max_links) f.max_links = *options.max_links;
  if (options.placement) values->link_placement = *options.placement;
}

}  // namespace vok::cli
