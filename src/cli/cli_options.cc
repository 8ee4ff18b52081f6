/*
 * Turns the program's byte-string arguments into a ParseResult and lays the options that were
 * given over a front end's field values. Parsing registers the options with Qt's parser, answers
 * help, version and import requests before it looks at a search value, then checks the values one
 * after another and returns at the first bad one. An option not given stays an empty optional,
 * which is how ApplyOptions later knows to leave a field alone. The service name is resolved after
 * the other values, because the names it may take can depend on them.
 */
#include "cli/cli_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <tuple>

#include "cli/configuration_values.h"
#include "config/field_limits.h"
#include "config/timeout_cap.h"
#include "platform/ascii.h"
#include "platform/byte_text.h"
#include "platform/output_defaults.h"
#include "platform/program_title.h"
#include "platform/quoted.h"
#include "platform/whole_number.h"
#include "services/database_table.h"

namespace vok::cli {
namespace {

using platform::Quoted;

// The arguments are bytes. Mapping every byte to the character of the same
// number, and back, hands them through the parser unchanged whatever the
// locale; the option names themselves are plain ASCII.
QString Latin1Text(const std::string& bytes) { return platform::FromBytesAsLatin1(bytes); }
std::string Latin1Bytes(const QString& text) { return platform::ToBytesAsLatin1(text); }

// The values of --placement, by the placement they stand for.
constexpr const char* kPlacementNames[] = {"top", "bottom"};

// Builds a fresh result, so options already read when a later one fails do not reach the caller.
ParseResult UsageError(const std::string& message) {
  ParseResult result;
  result.outcome = ParseResult::Outcome::kUsageError;
  result.text = std::string(kProgramName) + ": " + message;
  return result;
}

// The canonical spelling of name among names, matched without regard to
// letter case.
std::optional<std::string> CanonicalDatabase(const std::string& name,
                                             const std::vector<std::string>& names) {
  // The first match wins, and the list's spelling is returned rather than the user's: "alta vista"
  // finds "Alta Vista".
  for (const std::string& known : names)
    if (Latin1Text(known).compare(Latin1Text(name), Qt::CaseInsensitive) == 0) return known;
  return std::nullopt;
}

using platform::AllDigits;

// A whole number from 1 up, written in decimal digits.
std::optional<int> ParseLinkLimit(const std::string& text) {
  // Zero is refused here along with texts that give no number, so a limit that is set is at least
  // 1.
  const std::optional<int> value = platform::ParseDigits<int>(text);
  if (!value || *value < 1) return std::nullopt;
  return value;
}

// The separator goes in front of each name but the first, so a single name stands alone and an
// empty list gives an empty text.
std::string JoinedDatabaseNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + Quoted(name);
  return joined;
}

// What the help ends with: the exit codes, the signals and two examples.
constexpr char kHelpEpilog[] =
    "\n"
    "Exit status:\n"
    "  0  the run finished (\"Query finished\"), or --help or --version\n"
    "  1  a start-up check ended the run before it began (the log says which)\n"
    "  2  a usage error: nothing was run\n"
    "  3  the run was stopped: by a stop signal, or because standard output was\n"
    "     closed (the index and files are closed as after the Stop button)\n"
    "  4  the run ended with \"Too many errors\": four result pages in a row failed\n"
    "\n"
    "Signals:\n"
    "  Ctrl+C, SIGTERM  the Stop button; a second one ends the program at once\n"
    "  SIGUSR1          a click on the blue light: skip the page being fetched\n"
    "\n"
    "Examples:\n"
    "  vok-cli -d lycos -n 50 -o ~/bread sourdough starter\n"
    "  vok-cli --config ~/.config/vok/vok.ini --placement top --deadline 300\n"
    "  vok-cli --import-opensearch opensearch.xml >> ~/.config/vok/services.ini\n";

// Without a value_name the option is a plain switch that takes no value. The default is only
// written into the help text and not registered with Qt, so reading an option never yields it: the
// real defaults come from the field values that ApplyOptions writes over.
QCommandLineOption Option(const QStringList& names, const char* description,
                          const char* value_name = nullptr, const char* default_text = nullptr) {
  QString text = QLatin1String(description);
  if (default_text != nullptr)
    text += QStringLiteral(" (default: %1)").arg(QLatin1String(default_text));
  if (value_name == nullptr) return QCommandLineOption(names, text);
  return QCommandLineOption(names, text, QLatin1String(value_name));
}

}  // namespace

// Prints nothing and does not end the program: help, version and errors go back as an outcome with
// its text, for the caller to act on. names_for is called at most once, and only when -d is given.
ParseResult ParseCommandLine(const std::vector<std::string>& args,
                             const DatabaseNamesFor& names_for) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Runs one search and stores the linked pages, without a window. The message "
                     "log goes to standard output."));
  // Words after a single dash are read as short options: -n50 is -n with the value 50, and -dir is
  // -d with the value "ir", so long names need two dashes.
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
      Option({QStringLiteral("skip-from")}, "First link number to skip, at most five digits.", "N");
  const QCommandLineOption skip_to =
      Option({QStringLiteral("skip-to")}, "Last link number to skip, at most five digits.", "N");
  // The directory as the user would write it, before the home is put in.
  const std::string default_dir = std::string("~/") + platform::kDefaultOutputDirName;
  const QCommandLineOption dir = Option({QStringLiteral("o"), QStringLiteral("dir")},
                                        "The output directory.", "TEXT", default_dir.c_str());
  const QCommandLineOption prefix =
      Option({QStringLiteral("prefix")}, "The page file prefix.", "TEXT", d.page_prefix.c_str());
  const QCommandLineOption index =
      Option({QStringLiteral("index")}, "The index file name.", "TEXT", d.index_name_text.c_str());
  const QCommandLineOption database_timeout =
      Option({QStringLiteral("database-timeout")},
             "Seconds to wait for the service at each step, 0 to 60 (61 to 99 are taken as "
             "60); 0 waits without a limit.",
             "SECONDS", d.database_timeout_text.c_str());
  const QCommandLineOption page_timeout =
      Option({QStringLiteral("page-timeout")},
             "Seconds to wait for a page at each step, 0 to 60 (61 to 99 are taken as 60); 0 "
             "waits without a limit.",
             "SECONDS", d.page_timeout_text.c_str());
  // Put together at run time so that the size shown for 0 follows kDefaultPageBytes.
  const std::string bytes_per_page_text =
      "Bytes stored of each page, a whole number of at most ten characters; 0 stands for " +
      std::to_string(platform::kDefaultPageBytes) +
      ", a negative number stores the link back alone.";
  const QCommandLineOption bytes_per_page =
      Option({QStringLiteral("bytes-per-page")}, bytes_per_page_text.c_str(), "N",
             defaults.byte_limit_text.c_str());
  // The placement number is the index into kPlacementNames, so the default must be 0 or 1; 1 shows
  // "bottom" in the help.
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
  const QCommandLineOption import_opensearch =
      Option({QStringLiteral("import-opensearch")},
             "Print a [service:NAME] section for services.ini made from this search description "
             "(OpenSearch XML), and run nothing.",
             "FILE");
  parser.addOptions({database, max_links, skip_from, skip_to, dir, prefix, index, database_timeout,
                     page_timeout, bytes_per_page, placement, config});
  // The network options join the same parser before parse() runs, or it would reject them as
  // unknown; Read takes their values from it further down. Adding them here also places them after
  // --config and before --quiet in the help.
  const program::NetworkCommandLine network;
  network.AddTo(parser);
  parser.addOptions({quiet, help, version, import_opensearch});

  QStringList arguments;
  for (const std::string& arg : args) arguments << Latin1Text(arg);
  // Qt takes the first element for the program's name and not for an option, so an empty list is
  // given one.
  if (arguments.isEmpty()) arguments << QLatin1String(kProgramName);
  // parse() hands a failure back, where process() would print it and end the program. An unknown
  // option or a missing value is thus a usage error even beside --help.
  if (!parser.parse(arguments)) return UsageError(Latin1Bytes(parser.errorText()));

  ParseResult result;
  // Help goes before version, and version before import, when several are given. No value has been
  // checked yet, so "--help -n 0" still shows the help.
  if (parser.isSet(help)) {
    result.outcome = ParseResult::Outcome::kHelp;
    // The parser names the program by the path it was started with.
    const std::string help = Latin1Bytes(parser.helpText());
    // Drops the parser's first line, up to its line end, and puts one with the fixed program name
    // in its place. Without a line end find() gives npos, which min() turns into the length, so
    // substr() returns an empty text instead of throwing.
    result.text = "Usage: " + std::string(kProgramName) + " [options] TERM..." +
                  help.substr(std::min(help.find('\n'), help.size())) + kHelpEpilog;
    return result;
  }
  if (parser.isSet(version)) {
    result.outcome = ParseResult::Outcome::kVersion;
    result.text =
        std::string(kProgramName) + " (" + platform::kProgramLongTitle + ") version " VOK_VERSION;
    return result;
  }

  // The file's path travels in text, and options keeps its defaults: search terms or other options
  // given beside this one are not looked at.
  if (parser.isSet(import_opensearch)) {
    result.outcome = ParseResult::Outcome::kImport;
    result.text = Latin1Bytes(parser.value(import_opensearch));
    return result;
  }

  // Filled in place while the outcome still has its initial value, kUsageError; only the end of
  // the function turns it into kRun.
  CliOptions& o = result.options;
  // Tells an option that was not given (nullopt) from one given with an empty text (an empty
  // string). Of a repeated option Qt returns the last value, so "-n 5 -n 7" gives 7.
  const auto text_of = [&](const QCommandLineOption& option) -> std::optional<std::string> {
    if (!parser.isSet(option)) return std::nullopt;
    return Latin1Bytes(parser.value(option));
  };

  const QStringList terms = parser.positionalArguments();
  // A single empty TERM still counts as given, so it replaces a search text from the configuration
  // file with an empty one.
  if (!terms.isEmpty()) o.term = Latin1Bytes(terms.join(QLatin1Char(' ')));

  if (const auto n = text_of(max_links)) {
    o.max_links = ParseLinkLimit(*n);
    if (!o.max_links)
      return UsageError("--max-links takes a whole number from 1 up, not " + Quoted(*n));
  }
  // Numbers as the window's boxes take them, digits only: a text the
  // leading-number rule would read as 0 or as no limit is refused, not run.
  using config::kSkipBoundLength;
  using config::kTimeoutLength;
  // An empty bound is the window's empty box and the configuration file's
  // default: no range.
  for (const auto& [option, target, name] : {std::tuple{&skip_from, &o.skip_from, "--skip-from"},
                                             std::tuple{&skip_to, &o.skip_to, "--skip-to"}}) {
    *target = text_of(*option);
    // The length is tested as well as the digits, leading zeros included: "00012" passes with its
    // five digits, while "123456" is too long and "-3" fails on its sign.
    if (*target && !(*target)->empty() &&
        (!AllDigits(**target) || (*target)->size() > kSkipBoundLength))
      return UsageError(std::string(name) + " takes a link number of at most " +
                        std::to_string(kSkipBoundLength) + " digits, not " + Quoted(**target));
  }
  // Both tuples have the same type, as a braced list in a range-for needs. Their pointers let the
  // one loop body write straight into the options.
  for (const auto& [option, target, name] :
       {std::tuple{&database_timeout, &o.database_timeout, "--database-timeout"},
        std::tuple{&page_timeout, &o.page_timeout, "--page-timeout"}}) {
    *target = text_of(*option);
    if (!*target) continue;
    // The test comes before the cap, so the cap sees digits only. "75" passes and is stored as
    // "60"; "100" is refused for its length.
    if (!AllDigits(**target) || (*target)->size() > kTimeoutLength)
      return UsageError(std::string(name) + " takes a number of seconds from 0 to 60, not " +
                        Quoted(**target));
    *target = config::CapTimeoutText(**target);
  }

  for (const auto& [option, target, name, longest] :
       {std::tuple{&dir, &o.dir, "--dir", config::kPageDirLength},
        std::tuple{&prefix, &o.prefix, "--prefix", config::kPagePrefixLength}}) {
    *target = text_of(*option);
    // A text that is too long is refused, not cut. size() counts bytes, so a letter that takes two
    // bytes in UTF-8 counts as two.
    if (*target && (*target)->size() > longest)
      return UsageError(std::string(name) + " takes at most " + std::to_string(longest) +
                        " characters, not " + std::to_string((*target)->size()));
  }
  o.index = text_of(index);
  o.bytes_per_page = text_of(bytes_per_page);
  if (o.bytes_per_page) {
    const std::string& bytes = *o.bytes_per_page;
    // The sign is set aside for the digit test only. It still counts towards the length: with ten
    // characters allowed, "-123456789" just fits and "-1234567890" does not.
    const bool negative = !bytes.empty() && bytes.front() == '-';
    if (!AllDigits(std::string_view(bytes).substr(negative ? 1 : 0)) ||
        bytes.size() > config::kByteLimitLength)
      return UsageError("--bytes-per-page takes a whole number of at most " +
                        std::to_string(config::kByteLimitLength) + " characters, not " +
                        Quoted(bytes));
  }

  if (const auto where = text_of(placement)) {
    // The index of the matching name is the placement stored, so "BOTTOM" gives 1. When neither
    // name matches, the option stays empty and the check below reports it.
    for (int i = 0; i < 2; ++i) {
      if (Latin1Text(*where).compare(QLatin1String(kPlacementNames[i]), Qt::CaseInsensitive) == 0)
        o.placement = i;
    }
    if (!o.placement) return UsageError("--placement is top or bottom, not " + Quoted(*where));
  }

  // This path and the network options must be in o before names_for is called below, since it
  // receives o to find the services.
  o.config_path = text_of(config);
  std::string network_error;
  if (!network.Read(parser, Latin1Bytes, &o.network, &network_error))
    return UsageError(network_error);
  // The services -d may name are known once the settings file is.
  if (const auto name = text_of(database)) {
    // The built-in names stand unless names_for changes them. Without -d the callback is not
    // asked, so its errors cannot stop such a command line here.
    std::vector<std::string> names = services::BuiltInDatabaseNames();
    if (names_for && !names_for(o, &names, &network_error)) return UsageError(network_error);
    // Later code gets the list's spelling, whatever letter case was typed; an unknown name is
    // answered with the whole list.
    o.database = CanonicalDatabase(*name, names);
    if (!o.database)
      return UsageError("unknown database " + Quoted(*name) + "; one of " +
                        JoinedDatabaseNames(names));
  }
  o.quiet = parser.isSet(quiet);

  result.outcome = ParseResult::Outcome::kRun;
  return result;
}

// Call this after the configuration file has been loaded into *values: in the other order the file
// would overwrite the command line. The configuration path, the network options and quiet have no
// field here and are left to the caller.
void ApplyOptions(const CliOptions& options, FieldValues* values) {
  run::RunFields& f = values->fields;
  // Tests whether the option was given, not whether its text is empty, so an empty --skip-from
  // clears a bound the configuration file set.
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
  // These two are numbers, which the string helper above cannot set.
  if (options.max_links) f.max_links = *options.max_links;
  if (options.placement) values->link_placement = *options.placement;
}

}  // namespace vok::cli
