/*
 * Works the settings window with key presses and mouse clicks, then checks both the messages it
 * shows and the exact bytes left in the services file. A test writes its services file first, if
 * it has one, and then calls Open, which builds the store, the main window over that store and the
 * dialog in turn. An empty path means running without a services file, so that the first save or
 * import makes services.ini in the test's temporary folder. Import tests queue the user's choices
 * in the rig's scripted dialogs before the click and read back from them what was asked.
 */
#include "window/settings_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "settings/service_setting_keys.h"
#include "settings/service_settings_store.h"
#include "simulator/web_formats.h"
#include "support/temp_dir.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WindowRig;
using testing::WriteFile;

// A file the way a user keeps one: comments, blanks around a value, CR LF
// line ends, sections the settings window does not show.
const std::string kFile =
    "; my services\r\n"
    "[network]\r\n"
    "; the office proxy\r\n"
    "proxy = 10.0.0.1:3128 \r\n"
    "port=8080\r\n"
    "\r\n"
    "[lycos]\r\n"
    "host=ly.test\r\n"
    "[resolve]\r\n"
    "ly.test=127.0.0.1\r\n";

// The vok program's window over a services file, its settings window opened
// through the Options menu.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // Must run before any helper that uses dialog_, and after the test has written the file at path.
  // The second path given to the store is the file that a first save creates when path is empty.
  // The function returns void because ASSERT_ macros leave the function they stand in with a plain
  // return.
  void Open(const std::string& path) {
    store_ = std::make_unique<settings::ServiceSettingsStore>(path, dir_.File("services.ini"));
    // The window gets a bare pointer to the store, so the store is made first and has to outlive
    // the rig.
    rig_ = std::make_unique<WindowRig>(settings::NetworkSettings{}, false, store_.get());
    QAction* item = rig_->Find<QAction>("SettingsMenu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    dialog_ = rig_->Find<SettingsDialog>("SettingsDialog");
    ASSERT_NE(dialog_, nullptr);
    ASSERT_TRUE(dialog_->isVisible());
  }
  // Rows carry "section/key" as their object name, such as "network/proxy". The lookup is for line
  // edits, so the name of a check box row gives null here.
  QLineEdit* Text(const char* name) const {
    return dialog_->findChild<QLineEdit*>(QLatin1String(name));
  }
  // Replaces the box's text by key events, as a user would, instead of calling setText. The old
  // text is selected and deleted first; otherwise the new characters would be added to the value
  // loaded from the file.
  void Type(const char* name, const QString& text) {
    QLineEdit* box = Text(name);
    ASSERT_NE(box, nullptr) << name;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  // The click is handled before mouseClick returns, so tests read the message and the file
  // straight afterwards.
  void ClickSave() {
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("SaveSettings")),
                      Qt::LeftButton);
  }
  // Clicks "Import search description..." with path as the file chosen
  // (none: the file dialog is cancelled) and answer queued for the question.
  void ClickImport(const std::string& path,
                   std::optional<platform::MessageAnswer> answer = std::nullopt) {
    // Both replies are queued before the click because the import asks for them while the click is
    // being handled.
    if (!path.empty()) rig_->dialogs.QueueFile(path);
    if (answer) rig_->dialogs.QueueAnswer(*answer);
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("ImportDescription")),
                      Qt::LeftButton);
  }
  // Writes the simulator's description of the format to a file named after that format and returns
  // its path, ready for ClickImport. Host search.vok.test ends up in the query address of the
  // imported section.
  std::string Description(simulator::WebFormat format) {
    const std::string path = dir_.File(std::string(simulator::WebFormatName(format)) + ".xml");
    WriteFile(path, simulator::BuildDescription(format, "search.vok.test"));
    return path;
  }
  std::string Label(const char* name) const {
    return dialog_->findChild<QLabel*>(QLatin1String(name))->text().toStdString();
  }

  // The order of these members matters: they are destroyed from last to first, so the window goes
  // before the store it points to, and the store before the folder with its file. dialog_ owns
  // nothing; it points into the window that rig_ holds.
  TempDir dir_;
  std::unique_ptr<settings::ServiceSettingsStore> store_;
  std::unique_ptr<WindowRig> rig_;
  SettingsDialog* dialog_ = nullptr;
};

// Covers a value replaced in place and keys added to a section. The blanks around the old proxy
// value stay, new keys go after port=8080 and before the blank line that ends [network], and they
// take the file's CR LF line ends.
TEST_F(SettingsDialogTest, SavesTheChangedValuesAndKeepsEveryOtherByte) {
  const std::string path = dir_.File("mine.ini");
  WriteFile(path, kFile);
  Open(path);
  EXPECT_EQ(Label("SettingsFile"), "Services file: \"" + path + "\"");
  EXPECT_EQ(Text("network/proxy")->text(), QStringLiteral("10.0.0.1:3128"));
  // A key the file does not set shows as an empty box, not as a default value.
  EXPECT_EQ(Text("network/deadline_seconds")->text(), QString());

  Type("network/proxy", QStringLiteral("127.0.0.1:3129"));
  Type("network/no_proxy", QStringLiteral("localhost,.test"));
  Type("network/deadline_seconds", QStringLiteral("300"));
  // Typed before the check box is clicked, yet expected after modern_requests in the file: the
  // order of added keys does not follow the order of editing.
  Type("network/connections", QStringLiteral("6"));
  QTest::mouseClick(dialog_->findChild<QCheckBox*>(QStringLiteral("network/modern_requests")),
                    Qt::LeftButton);
  ClickSave();
  EXPECT_EQ(Label("SettingsMessage"), "Saved in file \"" + path + "\".");
  EXPECT_EQ(ReadFile(path),
            "; my services\r\n"
            "[network]\r\n"
            "; the office proxy\r\n"
            "proxy = 127.0.0.1:3129 \r\n"
            "port=8080\r\n"
            "no_proxy=localhost,.test\r\n"
            "deadline_seconds=300\r\n"
            "modern_requests=true\r\n"
            "connections=6\r\n"
            "\r\n"
            "[lycos]\r\n"
            "host=ly.test\r\n"
            "[resolve]\r\n"
            "ly.test=127.0.0.1\r\n");

  // Saved values are the dialog's new starting point: a second save with
  // nothing changed writes nothing, and a switch turned back is written.
  const std::string once = ReadFile(path);
  ClickSave();
  EXPECT_EQ(Label("SettingsMessage"), "Nothing to save: no setting was changed.");
  EXPECT_EQ(ReadFile(path), once);
  QTest::mouseClick(dialog_->findChild<QCheckBox*>(QStringLiteral("network/modern_requests")),
                    Qt::LeftButton);
  ClickSave();
  std::string off = once;
  // Swaps just the 20 characters of "modern_requests=true", so the comparison also proves that the
  // rest of the file stayed. Switching off writes an explicit false; the key is not removed.
  off.replace(off.find("modern_requests=true"), 20, "modern_requests=false");
  EXPECT_EQ(ReadFile(path), off);
}

// One bad value stops the whole save, and the message names its key and the reason. The values 17
// and 0 lie just outside the range from 1 to 16 on either side.
TEST_F(SettingsDialogTest, ARefusedValueIsNamedAndNothingIsSaved) {
  const std::string path = dir_.File("mine.ini");
  WriteFile(path, kFile);
  Open(path);
  // message holds what follows the fixed start "Nothing was saved: a bad value for ".
  const struct {
    const char* key;
    QString value;
    std::string message;
  } cases[] = {
      {"network/deadline_seconds", QStringLiteral("abc"), "network/deadline_seconds: abc"},
      {"network/deadline_seconds", QStringLiteral("86401"), "network/deadline_seconds: 86401"},
      {"network/connections", QStringLiteral("17"),
       "network/connections: 17 (a whole number from 1 to 16)"},
      {"network/connections_per_host", QStringLiteral("0"),
       "network/connections_per_host: 0 (a whole number from 1 to 16)"},
      // A relative name is taken from the services file's folder.
      {"network/ca_file", QStringLiteral("missing.pem"),
       "network/ca_file: Cannot read the CA file \"" + dir_.File("missing.pem") + "\""},
      {"network/proxy", QStringLiteral("127.0.0.1:99999"),
       "network/proxy: The proxy \"127.0.0.1:99999\" has no port from 1 to 65535"},
      {"network/proxy", QStringLiteral("socks5://127.0.0.1:1080"),
       "network/proxy: The proxy \"socks5://127.0.0.1:1080\" is not an HTTP proxy; give it as "
       "HOST:PORT or http://HOST:PORT"},
  };
  for (const auto& c : cases) {
    // Puts the file's values back into the boxes. Without it the 86401 typed for deadline_seconds
    // would still be there when connections is tried, and the message could name the wrong key.
    dialog_->Reload();
    // A good value beside the refused one is not saved either.
    Type("network/no_proxy", QStringLiteral("localhost"));
    Type(c.key, c.value);
    ClickSave();
    EXPECT_EQ(Label("SettingsMessage"), "Nothing was saved: a bad value for " + c.message);
    EXPECT_EQ(ReadFile(path), kFile) << c.key;
  }
}

TEST_F(SettingsDialogTest, WithoutAFileItSaysWhereTheFirstSaveMakesOne) {
  Open("");
  const std::string made = dir_.File("services.ini");
  EXPECT_EQ(Label("SettingsFile"),
            "Services file: none: the built-in services (saving creates \"" + made + "\")");
  // The new file gets the one section and key that were changed, with plain LF line ends since
  // there is no older file to follow. The label then names it as the file in use.
  Type("network/deadline_seconds", QStringLiteral("60"));
  ClickSave();
  EXPECT_EQ(ReadFile(made), "[network]\ndeadline_seconds=60\n");
  EXPECT_EQ(Label("SettingsFile"), "Services file: \"" + made + "\"");
}

// A row shows exactly when the file's reader takes its key, so keys that
// join the reader join the window.
TEST_F(SettingsDialogTest, ShowsTheRowsOfTheKeysTheReaderKnows) {
  Open("");
  for (const SettingRow& row : SettingRows()) {
    const QString name =
        QString::fromStdString(std::string(row.section) + "/" + std::string(row.key));
    // Looks for any QWidget because a row may be a line edit or a check box. Both sides must
    // agree: a row without a known key fails, and so does a known key without a row.
    EXPECT_EQ(dialog_->findChild<QWidget*>(name) != nullptr,
              settings::FindServiceSettingKey(row.section, row.key) != nullptr)
        << name.toStdString();
  }
  // The comparison above would also hold if the window showed nothing and the reader knew nothing,
  // so these keys are required by name.
  for (const char* shown :
       {"network/proxy", "network/no_proxy", "network/deadline_seconds", "network/modern_requests",
        "network/ca_file", "network/connections", "network/connections_per_host"})
    EXPECT_NE(dialog_->findChild<QWidget*>(QLatin1String(shown)), nullptr) << shown;
}

// The section vok-cli --import-opensearch makes of the simulator's RSS
// description.
const std::string kRssSection =
    "[service:Vok Web RSS]\nformat=rss\n"
    "query=http://search.vok.test/search?q={searchTerms}&format=rss&start={startIndex}&count="
    "{count}\nresults_per_page=10\nindex_offset=0\n";

// The section is added after the existing text with one blank line between them, and the question
// shows the same section text that is then written.
TEST_F(SettingsDialogTest, ImportsASearchDescriptionIntoTheFileInUse) {
  const std::string path = dir_.File("mine.ini");
  const std::string mine = "; my services\n[network]\nport=8080\n";
  WriteFile(path, mine);
  Open(path);
  const std::string rss = Description(simulator::WebFormat::kRss);
  ClickImport(rss, platform::MessageAnswer::kYes);
  EXPECT_EQ(ReadFile(path), mine + "\n" + kRssSection);
  EXPECT_EQ(Label("SettingsMessage"),
            "Added [service:Vok Web RSS] to file \"" + path +
                "\". The new service is listed from the next start of Vok.");
  // ASSERT rather than EXPECT, since the next line indexes the first call and must not run on an
  // empty list.
  ASSERT_EQ(rig_->dialogs.file_calls().size(), 1u);
  EXPECT_EQ(rig_->dialogs.file_calls()[0].filter,
            "Search descriptions (*.xml *.osdx);;All files (*)");
  ASSERT_EQ(rig_->dialogs.message_calls().size(), 1u);
  const testing::ScriptedDialogs::MessageCall& asked = rig_->dialogs.message_calls()[0];
  EXPECT_EQ(asked.text, "Add this section to the services file \"" + path + "\"?\n\n" +
                            kRssSection +
                            "\nNothing the description offers was left out.\n\n"
                            "The new service is listed from the next start of Vok.");
  EXPECT_EQ(asked.buttons, platform::MessageButtons::kYesNo);

  // The name is now taken: the reader's reason, asked nothing, the file as
  // it was.
  const std::string once = ReadFile(path);
  ClickImport(rss, platform::MessageAnswer::kYes);
  EXPECT_EQ(Label("SettingsMessage"),
            "Nothing was imported: Cannot add [service:Vok Web RSS] to the services settings "
            "file \"" +
                path +
                "\": the file would then be refused, for it names a second service Vok Web RSS "
                "(letter case does not tell names apart, and the built-in names are taken)");
  // Still one question, the one from the first import: the clash of names is found before the user
  // is asked, so the queued Yes is not what stops or allows it.
  EXPECT_EQ(rig_->dialogs.message_calls().size(), 1u);
  EXPECT_EQ(ReadFile(path), once);
}

TEST_F(SettingsDialogTest, WithoutAFileTheImportMakesOne) {
  Open("");
  const std::string made = dir_.File("services.ini");
  ClickImport(Description(simulator::WebFormat::kRss), platform::MessageAnswer::kYes);
  ASSERT_EQ(rig_->dialogs.message_calls().size(), 1u);
  EXPECT_TRUE(rig_->dialogs.message_calls()[0].text.starts_with(
      "Create the services file \"" + made + "\" with this section?\n\n" + kRssSection))
      << rig_->dialogs.message_calls()[0].text;
  // A new file starts directly with the section, without the blank line that separates it from
  // existing text.
  EXPECT_EQ(ReadFile(made), kRssSection);
  EXPECT_EQ(Label("SettingsFile"), "Services file: \"" + made + "\"");
}

// The cases stop at different stages: parsing the file, reading it, the user's No, and the
// cancelled file dialog.
TEST_F(SettingsDialogTest, AnImportThatTakesNothingSaysWhyAndLeavesTheFile) {
  const std::string path = dir_.File("mine.ini");
  WriteFile(path, kFile);
  Open(path);
  const std::string page = dir_.File("page.htm");
  WriteFile(page, "<html><body>a page</body></html>");
  // The order of the rows counts. The last one expects "Nothing was imported." because the No
  // before it left that message standing.
  const struct {
    std::string file;
    std::optional<platform::MessageAnswer> answer;
    std::string message;
  } cases[] = {
      {page, std::nullopt,
       "Nothing was imported: \"" + page +
           "\": The file is no search description: its root element is <html>"},
      {dir_.File("gone.xml"), std::nullopt,
       "Nothing was imported: \"" + dir_.File("gone.xml") +
           "\": cannot read the search description: No such file or directory"},
      {Description(simulator::WebFormat::kAtom), platform::MessageAnswer::kNo,
       "Nothing was imported."},
      // A cancelled file dialog leaves the dialog's message as it was.
      {"", std::nullopt, "Nothing was imported."},
  };
  for (const auto& c : cases) {
    ClickImport(c.file, c.answer);
    EXPECT_EQ(Label("SettingsMessage"), c.message) << c.file;
    EXPECT_EQ(ReadFile(path), kFile) << c.file;
  }
  // Just the Atom description got as far as the question; the other three cases ended earlier.
  EXPECT_EQ(rig_->dialogs.message_calls().size(), 1u);
}

// What the description offers that the section cannot say is shown before
// anything is added.
TEST_F(SettingsDialogTest, TheQuestionSaysWhatCouldNotBeTaken) {
  Open("");
  // Answering No lets the test read the question and also check, at the end, that asking alone
  // creates no services file.
  ClickImport(Description(simulator::WebFormat::kHtml), platform::MessageAnswer::kNo);
  ASSERT_EQ(rig_->dialogs.message_calls().size(), 1u);
  const std::string& text = rig_->dialogs.message_calls()[0].text;
  EXPECT_NE(text.find("\n\n[service:Vok Web]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nNot taken from the description:\nThe address asks for no number of "
                      "results per page: 10 are assumed; results_per_page says how many a page "
                      "lists.\n"),
            std::string::npos)
      << text;
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir_.File("services.ini"))));
}

}  // namespace
}  // namespace vok::window
