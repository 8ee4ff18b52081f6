// The tree that `cmake --install` lays out, read where the InstallTree.LayOut
// step put it (DESTDIR VOK_INSTALL_ROOT, prefix VOK_INSTALL_PREFIX): every
// file in its place and nothing else, a desktop entry and metainfo that
// their validators pass, manual pages that render without a warning and name
// every option, icons that are the window's own, and installed programs that
// run. A check whose tool is missing is skipped with the package to install.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "window/window_icon.h"

namespace vok::testing {
namespace {

// The build defines the macro as a comma-separated list, which becomes the array's initializer;
// the icon tests follow it without a change here.
constexpr int kIconSizes[] = {VOK_ICON_SIZES};
// The tree, manual page and option tests loop over this list, so a program added here needs an
// executable, a compressed manual page and a --help that lists its options.
const std::vector<std::string> kPrograms = {"vok", "vok-cli", "vok-simulator"};

// A path inside the installed prefix, as the package will have it.
std::string Installed(const std::string& dir, const std::string& name) {
  return std::string(VOK_INSTALL_PREFIX) + "/" + dir + "/" + name;
}
// The same path where the test finds it.
std::string InTree(const std::string& installed) { return VOK_INSTALL_ROOT + installed; }

std::string Program(const std::string& name) { return InTree(Installed(VOK_INSTALL_BINDIR, name)); }
std::string ManPage(const std::string& program) {
  return InTree(Installed(std::string(VOK_INSTALL_MANDIR) + "/man1", program + ".1.gz"));
}
std::string DesktopEntry() {
  return InTree(
      Installed(std::string(VOK_INSTALL_DATADIR) + "/applications", VOK_APP_ID ".desktop"));
}
std::string Metainfo() {
  return InTree(
      Installed(std::string(VOK_INSTALL_DATADIR) + "/metainfo", VOK_APP_ID ".metainfo.xml"));
}
std::string Copyright() {
  return InTree(Installed(std::string(VOK_INSTALL_DATADIR) + "/doc/vok", "copyright"));
}
// Unlike the helpers above, this returns the path without the staging root, so a caller that opens
// the file has to pass it through InTree.
std::string Icon(int size) {
  const std::string dir = std::to_string(size) + "x" + std::to_string(size);
  return Installed(std::string(VOK_INSTALL_DATADIR) + "/icons/hicolor/" + dir + "/apps",
                   VOK_APP_ID ".png");
}

// The defaults stand for failure: a program that crashed, hung or never started keeps the exit
// code -1, so a check for 0 fails without looking at finished.
struct Ran {
  bool finished = false;
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs program to its end, at most max_ms, in the event loop.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const std::string& dir = {}, int max_ms = 20000) {
  QProcess process;
  process.setProcessEnvironment(env);
  if (!dir.empty()) process.setWorkingDirectory(QString::fromStdString(dir));
  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  // A program that cannot be started also ends up in the state NotRunning, just like one that has
  // ended. This flag tells the two apart.
  bool failed_to_start = false;
  QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failed_to_start = true;
  });
  process.start(QString::fromStdString(program), arguments);
  Ran ran;
  ran.finished = LoopbackServer::WaitUntil(
      [&] { return failed_to_start || process.state() == QProcess::NotRunning; }, max_ms);
  // On a timeout the program is killed and given up to five seconds to go, so that the QProcess is
  // not destroyed while its child still runs. The result stays unfinished even though the process
  // has ended by then.
  if (!ran.finished || failed_to_start) {
    process.kill();
    LoopbackServer::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 5000);
    // A crash leaves finished true but the exit code at -1, because only a normal exit has a code
    // worth reading.
    ran.finished = false;
  } else if (process.exitStatus() == QProcess::NormalExit) {
    ran.exit_code = process.exitCode();
  }
  // Output is collected in every case, so a failed or timed-out run still has something to show in
  // the test's message.
  ran.out = process.readAllStandardOutput().toStdString();
  ran.err = process.readAllStandardError().toStdString();
  return ran;
}

// The tool on the PATH, or none: the caller skips, naming the package.
std::optional<std::string> Tool(const char* name) {
  const QString found = QStandardPaths::findExecutable(QLatin1String(name));
  if (found.isEmpty()) return std::nullopt;
  return found.toStdString();
}

QProcessEnvironment ManEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A fixed width keeps the line breaks the same on every terminal, and cat as the pager keeps man
  // from waiting for a key.
  env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
  env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
  env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
  return env;
}

// The man source of an installed page, with "\-" written as "-".
std::string ManSource(const std::string& program) {
  // If gzip fails, the text is empty or cut short, and the searches made in it by the callers fail
  // in turn.
  const Ran ran = RunProgram("gzip", {"-dc", ManPage(program)});
  std::string text = ran.out;
  // Only the backslash is erased, so "\-\-port" becomes "--port", the form in which --help prints
  // it. Each pass removes one backslash, so the loop ends.
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The dash counts as part of a word, so "--max-seconds" is read as one option and not as three
// pieces.
bool IsOptionChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The options a --help text lists: the names in the first column of every
// line that begins, after blanks, with a dash.
std::set<std::string> OptionsOfHelp(const std::string& help) {
  std::set<std::string> options;
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    const std::string line = help.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(' ');
    // Blank lines are passed over, and so are lines that start in the first column, even with a
    // dash: an option line has to be indented.
    if (first == std::string::npos || first == 0 || line[first] != '-') continue;
    // The column ends at the first double blank. From "  -p, --port N  the port" it takes "-p,
    // --port N", which yields -p and --port. Without a double blank the rest of the line is taken,
    // since substr cuts an overlong count.
    const std::string column = line.substr(first, line.find("  ", first) - first);
    for (std::size_t at = 0; (at = column.find('-', at)) != std::string::npos;) {
      // A dash right after a letter, digit or dash lies inside a word, as in FILE-NAME, and starts
      // no option.
      if (at > 0 && IsOptionChar(column[at - 1])) {
        ++at;
        continue;
      }
      std::size_t stop = at;
      while (stop < column.size() && IsOptionChar(column[stop])) ++stop;
      // A lone dash, often written for standard input, is not an option and is dropped.
      if (stop - at > 1) options.insert(column.substr(at, stop - at));
      at = stop;
    }
  }
  return options;
}

// True when text holds option as a word of its own.
bool NamesOption(const std::string& text, const std::string& option) {
  // Both neighbours are checked, so "--port" is not found in "--port-file", nor "-h" in "--help".
  // After such a miss the search goes on one character further.
  for (std::size_t at = 0; (at = text.find(option, at)) != std::string::npos; ++at) {
    const std::size_t after = at + option.size();
    if ((at == 0 || !IsOptionChar(text[at - 1])) &&
        (after == text.size() || !IsOptionChar(text[after])))
      return true;
  }
  return false;
}

TEST(InstallTree, HoldsTheProgramsTheirFilesAndNothingElse) {
  // Both sets hold paths as installed, without the staging root, so that they can be compared as
  // they are.
  std::set<std::string> expected;
  for (const std::string& program : kPrograms) {
    expected.insert(Installed(VOK_INSTALL_BINDIR, program));
    expected.insert(Installed(std::string(VOK_INSTALL_MANDIR) + "/man1", program + ".1.gz"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Program(program))).isExecutable()) << program;
  }
  expected.insert(
      Installed(std::string(VOK_INSTALL_DATADIR) + "/applications", VOK_APP_ID ".desktop"));
  expected.insert(
      Installed(std::string(VOK_INSTALL_DATADIR) + "/metainfo", VOK_APP_ID ".metainfo.xml"));
  expected.insert(Copyright().substr(std::string(VOK_INSTALL_ROOT).size()));
  for (int size : kIconSizes) expected.insert(Icon(size));
  // The expected pages are read from the source tree, so a new corpus page is demanded of the
  // installation without a change to this test. The assertion below keeps a wrong or empty
  // directory from weakening the check.
  const QDir corpus(QStringLiteral(VOK_SOURCE_DIR "/data/corpus"));
  const QStringList pages = corpus.entryList(QDir::Files);
  ASSERT_FALSE(pages.isEmpty());
  for (const QString& page : pages)
    expected.insert(Installed(VOK_CORPUS_INSTALL_DIR, page.toStdString()));

  std::set<std::string> found;
  const QString root = QStringLiteral(VOK_INSTALL_ROOT);
  // Hidden and system entries are listed as well, so a stray dotfile also breaks the equality.
  // Directories are not listed, so an empty one goes unnoticed.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) found.insert(it.next().mid(root.size()).toStdString());
  EXPECT_EQ(found, expected);
}

TEST(InstallTree, EveryIconIsTheWindowIconAtItsSize) {
  for (int size : kIconSizes) {
    const QImage icon(QString::fromStdString(InTree(Icon(size))));
    ASSERT_FALSE(icon.isNull()) << Icon(size);
    EXPECT_EQ(icon.size(), QSize(size, size)) << Icon(size);
    const QImage drawn = window::DrawWindowIcon(size);
    // The file may load in another pixel format than the drawn image has, so it is converted
    // first; after that every pixel has to be equal.
    EXPECT_TRUE(icon.convertToFormat(drawn.format()) == drawn) << Icon(size);
  }
}

// Debian's machine-readable form, whose licence is the tree's own LICENSE:
// its lines from "Permission" on, each after a blank, an empty one as " .".
TEST(InstallTree, TheCopyrightFileIsMachineReadableAndCarriesTheLicence) {
  const std::string copyright = ReadFile(Copyright());
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
  EXPECT_NE(copyright.find("\nCopyright: 2026-2027 The Vok developers\nLicense: Expat\n"),
            std::string::npos);
  const std::string licence = ReadFile(VOK_SOURCE_DIR "/LICENSE");
  ASSERT_NE(licence.find("Copyright (c) 2026-2027 The Vok developers\n"), std::string::npos);
  std::string expected = "\nLicense: Expat\n";
  std::size_t at = licence.find("Permission");
  ASSERT_NE(at, std::string::npos);
  while (at < licence.size()) {
    const std::size_t end = licence.find('\n', at);
    // For a last line without LF, end is npos and the count is far too large, but substr stops at
    // the end of the text.
    const std::string line = licence.substr(at, end - at);
    expected += line.empty() ? " .\n" : " " + line + "\n";
    at = end == std::string::npos ? licence.size() : end + 1;
  }
  // Guards the subtraction below, which would wrap around if the file were shorter than the
  // expected ending.
  ASSERT_GE(copyright.size(), expected.size());
  // Comparing the tail also demands that nothing follows the licence.
  EXPECT_EQ(copyright.substr(copyright.size() - expected.size()), expected);
}

TEST(InstallTree, TheDesktopEntryIsValidAndStartsTheInstalledWindow) {
  const std::string entry = ReadFile(DesktopEntry());
  // These two checks need no tool and stand before the skip, so they run on every machine.
  EXPECT_NE(entry.find("\nExec=vok\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" VOK_APP_ID "\n"), std::string::npos) << entry;
  const auto validate = Tool("desktop-file-validate");
  if (!validate) GTEST_SKIP() << "desktop-file-validate is missing (Debian: desktop-file-utils)";
  const Ran ran = RunProgram(*validate, {DesktopEntry()});
  EXPECT_TRUE(ran.finished);
  EXPECT_EQ(ran.exit_code, 0);
  // Any output fails the test, because the validator can print a warning or hint and still exit
  // with 0.
  EXPECT_EQ(ran.out + ran.err, "");
}

TEST(InstallTree, TheMetainfoIsValidAndNamesThisVersionAndTheDesktopEntry) {
  const std::string metainfo = ReadFile(Metainfo());
  EXPECT_NE(metainfo.find("<id>" VOK_APP_ID "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" VOK_APP_ID ".desktop</launchable>"),
            std::string::npos);
  // The newest release stands first.
  const std::string release = "<release version=\"";
  const std::size_t at = metainfo.find(release);
  ASSERT_NE(at, std::string::npos);
  // Takes the text between the quotes: its length is the position of the closing quote less the
  // start of the version. From version="2.3" it yields 2.3.
  EXPECT_EQ(metainfo.substr(at + release.size(),
                            metainfo.find('"', at + release.size()) - at - release.size()),
            VOK_VERSION);
  const auto appstreamcli = Tool("appstreamcli");
  if (!appstreamcli) GTEST_SKIP() << "appstreamcli is missing (Debian: appstream)";
  // Without network access the result does not depend on whether the linked pages can be reached.
  const Ran ran = RunProgram(*appstreamcli, {"validate", "--no-net", Metainfo()});
  EXPECT_TRUE(ran.finished);
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
}

TEST(InstallTree, ManPagesRenderWithoutAWarningAndHaveEverySection) {
  const auto man = Tool("man");
  if (!man) GTEST_SKIP() << "man is missing (Debian: man-db)";
  const std::vector<std::string> sections = {"NAME",     "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                                             "FILES",    "ENVIRONMENT", "EXIT STATUS", "SIGNALS",
                                             "EXAMPLES", "SEE ALSO"};
  for (const std::string& program : kPrograms) {
    // With -l, man reads the given file instead of searching its own path, so the page from the
    // tree is tested and not one already on the system.
    const Ran ran = RunProgram(*man, {"--warnings=all", "-l", ManPage(program)}, ManEnvironment());
    EXPECT_TRUE(ran.finished) << program;
    EXPECT_EQ(ran.exit_code, 0) << program;
    // Warnings about the page's markup go to standard error and need not change the exit code, so
    // the stream has to be empty.
    EXPECT_EQ(ran.err, "") << program;
    // The line breaks on both sides make the name match only as a heading alone on its line, not
    // as a word in the running text.
    for (const std::string& section : sections)
      EXPECT_NE(ran.out.find("\n" + section + "\n"), std::string::npos)
          << program << ": " << section;
    EXPECT_NE(ManSource(program).find("\"Vok " VOK_VERSION "\""), std::string::npos) << program;
  }
  for (const std::string program : {"vok", "vok-cli"}) {
    const std::string text = RunProgram(*man, {"-l", ManPage(program)}, ManEnvironment()).out;
    for (const char* section : {"\nSERVICES FILE\n", "\nCONFIGURATION FILE\n"})
      EXPECT_NE(text.find(section), std::string::npos) << program << ": " << section;
  }
}

// Whoever gives a program an option writes it into its manual page too.
TEST(InstallTree, ManPagesNameEveryOptionTheirProgramTakes) {
  for (const std::string& program : kPrograms) {
    const Ran help = RunProgram(Program(program), {"--help"});
    ASSERT_TRUE(help.finished) << program;
    ASSERT_EQ(help.exit_code, 0) << program << help.err;
    // The list comes from the program itself, so a new option is demanded of the page as soon as
    // --help prints it.
    const std::set<std::string> options = OptionsOfHelp(help.out);
    // If the help layout changed so that no options were recognized, the loop below would have
    // nothing to check and would pass; this minimum prevents that.
    EXPECT_GE(options.size(), 3u) << program << ":\n" << help.out;
    const std::string page = ManSource(program);
    for (const std::string& option : options)
      EXPECT_TRUE(NamesOption(page, option)) << program << "(1) does not name " << option;
  }
}

TEST(InstallTree, TheInstalledProgramsRunAndTheSimulatorFindsItsCorpus) {
  const Ran version = RunProgram(Program("vok-cli"), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find(" version " VOK_VERSION), std::string::npos) << version.out;

  const Ran help = RunProgram(Program("vok-simulator"), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: vok-simulator", 0), 0u) << help.out;

  // Started far from any checkout, the simulator serves the installed corpus.
  TempDir elsewhere;
  // The simulator keeps serving, so RunProgram, which waits for the end, does not fit. It is
  // started directly and stopped once its first line has been read.
  QProcess simulator;
  simulator.setWorkingDirectory(QString::fromStdString(elsewhere.path()));
  simulator.start(QString::fromStdString(Program("vok-simulator")),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-seconds"),
                   QStringLiteral("20")});
  std::string out;
  LoopbackServer::WaitUntil(
      [&] {
        // The line may arrive in pieces, so the output is gathered until an LF is seen. An early
        // exit also ends the wait, without using up the ten seconds.
        out += simulator.readAllStandardOutput().toStdString();
        return out.find('\n') != std::string::npos || simulator.state() == QProcess::NotRunning;
      },
      10000);
  // The port number after the colon is left out of the check, since the test asks for no
  // particular port.
  EXPECT_EQ(out.rfind("listening on 127.0.0.1:", 0), 0u)
      << out << simulator.readAllStandardError().toStdString();
  simulator.kill();
  // Waits for the killed process to go, so that it is not still running when the QProcess and its
  // working directory are destroyed.
  LoopbackServer::WaitUntil([&] { return simulator.state() == QProcess::NotRunning; }, 5000);

  // The window starts from the tree and pictures itself.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The home and configuration directories point into the temporary directory and both VOK
  // variables are removed, so the settings of whoever runs the test cannot change the window.
  env.insert(QStringLiteral("HOME"), QString::fromStdString(elsewhere.path()));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(elsewhere.File("config")));
  env.remove(QStringLiteral("VOKCONFIG"));
  env.remove(QStringLiteral("VOKSERVICES"));
  const Ran window =
      RunProgram(Program("vok"), {"--screenshot", elsewhere.File("window.png")}, env);
  EXPECT_EQ(window.exit_code, 0) << window.err;
  // A missing or unreadable picture loads as a null image, so this also shows that the file was
  // written.
  EXPECT_FALSE(QImage(QString::fromStdString(elsewhere.File("window.png"))).isNull());
}

}  // namespace
}  // namespace vok::testing
