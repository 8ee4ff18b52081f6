/*
 * Drives a window through saving its settings to the configuration file, loading them back, and
 * opening the index page with the browser button. A test first points VOKCONFIG or the default
 * path into a temporary directory, then builds a WindowRig, and then triggers the save action or
 * calls LoadWindowConfiguration. The environment has to be set before the save or load, because
 * the file's name comes from it. Outcomes are read from the window's fields, the bytes of the
 * file, the log text and the recorded dialog calls. ServicesWindow adds a services file, in which
 * the selected service is kept by name beside the configuration.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration_file.h"
#include "settings/service_settings_file.h"
#include "settings/service_settings_store.h"
#include "support/changed_configuration.h"
#include "support/file_size_limit.h"
#include "support/scoped_env.h"
#include "support/scripted_program_starter.h"
#include "support/temp_dir.h"
#include "window/browser_button.h"
#include "window/colours.h"
#include "window/configuration_binding.h"
#include "window/message_view.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using config::ConfigurationRecord;
using config::CurrentConfigurationFiles;
using config::FormatConfiguration;

using platform::MessageAnswer;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::WindowRig;

// Serves both as the content of the file and as the expectation. Several tests also spell its
// values out as literals ("45" for the database timeout, 1200, 1500, 9000 and 7500 for the
// rectangle), so a change to the shared record has to be repeated in them.
ConfigurationRecord SavedRecord() { return testing::ChangedConfiguration(); }

// The default file lives under a temporary XDG_CONFIG_HOME; VOKCONFIG is
// unset unless a test names a file.
class ConfigurationWindowTest : public ::testing::Test {
 protected:
  // Has to spell the path just as the program derives it from XDG_CONFIG_HOME, since the tests
  // compare it with the question and the log text as well as open it.
  std::string DefaultFile() const { return dir_.File("xdg/vok/vok.ini"); }

  // Runs the save to its end before returning, so callers check the file and the log right after
  // it. The ASSERT leaves only this helper when the action is missing; the calling test goes on
  // and fails at its own checks.
  void ChooseSave(WindowRig& rig) {
    QAction* save = rig.Find<QAction>("SaveConfigurationMenu");
    ASSERT_NE(save, nullptr);
    save->trigger();
  }

  // Must stay ahead of xdg_, whose initializer calls dir_.File: members are built in the order
  // they are declared. They are destroyed in reverse, so the environment guards go before the
  // directory does.
  testing::TempDir dir_;
  ScopedEnv xdg_{"XDG_CONFIG_HOME", dir_.File("xdg")};
  // A test that names a file lays a second ScopedEnv for the same variable over this one. That
  // local guard ends with the test body, before the fixture's members, so the two come off in
  // reverse order.
  ScopedEnv named_{"VOKCONFIG", std::nullopt};
};

TEST_F(ConfigurationWindowTest, FirstSaveAsksAndNoLeavesNoFile) {
  WindowRig rig;
  ConnectSaveConfiguration(*rig.window, rig.dialogs);
  // The answer is queued ahead of the trigger because the question is asked, and has to be
  // answered, while the save is running.
  rig.dialogs.QueueAnswer(MessageAnswer::kNo);
  ChooseSave(rig);
  ASSERT_EQ(rig.dialogs.message_calls().size(), 1u);
  const auto& asked = rig.dialogs.message_calls()[0];
  EXPECT_EQ(asked.text, "Save configuration info into file \"" + DefaultFile() + "\"?");
  EXPECT_EQ(asked.title, "Vok");
  EXPECT_EQ(asked.buttons, platform::MessageButtons::kYesNo);
  EXPECT_EQ(asked.icon, platform::MessageIcon::kQuestion);
  EXPECT_FALSE(testing::FileExists(DefaultFile()));
  EXPECT_EQ(rig.LogText(), "Configuration info not saved\r\n");
}

TEST_F(ConfigurationWindowTest, YesCreatesTheDefaultFileAndASecondSaveAsksNothing) {
  WindowRig rig;
  ConnectSaveConfiguration(*rig.window, rig.dialogs);
  rig.dialogs.QueueAnswer(MessageAnswer::kYes);
  ChooseSave(rig);
  // The expected bytes are formatted from the window itself, so the comparison covers every line
  // of the file, the geometry included, without fixing any value here.
  EXPECT_EQ(ReadFile(DefaultFile()), FormatConfiguration(ReadConfigurationRecord(*rig.window)));

  // Changing a field between the saves makes the two files differ; otherwise a second save that
  // wrote nothing would pass unnoticed.
  rig.window->SetFieldText("SearchTextBox", "second");
  ChooseSave(rig);
  // Still the one question of the first save: the file exists by now, so the second save
  // overwrites it without asking.
  EXPECT_EQ(rig.dialogs.message_calls().size(), 1u);
  EXPECT_EQ(ReadConfigurationRecord(*rig.window).search_text, "second");
  EXPECT_EQ(ReadFile(DefaultFile()), FormatConfiguration(ReadConfigurationRecord(*rig.window)));
  const std::string saved = "Configuration info saved in file \"" + DefaultFile() + "\"";
  EXPECT_EQ(rig.LogText(), saved + "\r\n" + saved + "\r\n");
}

TEST_F(ConfigurationWindowTest, AFailedWriteIsReportedAsNotSaved) {
  // The file opens for writing and takes no byte, as on a full disk.
  const std::string file = dir_.File("vok.ini");
  const ScopedEnv named("VOKCONFIG", file);
  WindowRig rig;
  ConnectSaveConfiguration(*rig.window, rig.dialogs);
  {
    // The limit stands for this block alone, so that whatever the test process writes afterwards
    // is not held to zero bytes.
    const testing::FileSizeLimit full(0);
    ChooseSave(rig);
  }
  // EFBIG is the error of a write past the file size limit. Its wording is taken from strerror, as
  // it differs between systems.
  EXPECT_EQ(rig.LogText(), "Could not save configuration info to file \"" + file + "\"\r\n" +
                               std::strerror(EFBIG) + "\r\n");
}

TEST_F(ConfigurationWindowTest, LoadRestoresTheOuterRectangle) {
  const ScopedEnv named("VOKCONFIG", dir_.File("saved.ini"));
  testing::WriteFile(dir_.File("saved.ini"), FormatConfiguration(SavedRecord()));
  WindowRig rig;
  LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());
  // The four numbers are multiples of 15. At 96 dpi a pixel is 15 twips, so they stand for 80,
  // 100, 600 and 500 pixels and come back without a rounding error. The size must also be no less
  // than the controls need, or the window would enlarge it and the comparison would fail.
  EXPECT_EQ(rig.window->RectTwips(), (TwipsBox{1200, 1500, 9000, 7500}));
}

TEST_F(ConfigurationWindowTest, ExtremeGeometryLinesLoadOntoTheScreens) {
  const ScopedEnv named("VOKCONFIG", dir_.File("extreme.ini"));
  // Lines 5 to 20 of a saved file, after four geometry lines of the test's.
  std::string rest = FormatConfiguration(SavedRecord());
  for (int line = 1; line <= 4; ++line) rest.erase(0, rest.find("\r\n") + 2);
  // The rows try both ends of int, then a mixture of the two. The fractions in the third row lie
  // just outside int: 2147483647.4 is more than its largest value and -2147483648.4 less than its
  // smallest.
  const char* lines[][4] = {
      {" 2147483647 ", " 2147483647 ", " 2147483647 ", " 2147483647 "},
      {"-2147483648 ", "-2147483648 ", "-2147483648 ", "-2147483648 "},
      {" 2147483647 ", "-2147483648 ", " 2147483647.4 ", "-2147483648.4 "},
  };
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  for (const auto& geometry : lines) {
    std::string file;
    for (const char* line : geometry) file += std::string(line) + "\r\n";
    testing::WriteFile(dir_.File("extreme.ini"), file + rest);
    WindowRig rig;
    LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());
    // The outer frame has to lie on the desktop whole, so the size must be brought down as well as
    // the position.
    EXPECT_TRUE(desktop.contains(rig.window->frameGeometry())) << geometry[0] << geometry[1];
    // Shows that the lines after the geometry are still read, whatever was done with the first
    // four.
    EXPECT_EQ(rig.window->FieldText("SearchTextBox"), SavedRecord().search_text);
  }
}

TEST_F(ConfigurationWindowTest, LoadShowsTheSavedSettings) {
  const ScopedEnv named("VOKCONFIG", dir_.File("saved.ini"));
  testing::WriteFile(dir_.File("saved.ini"), FormatConfiguration(SavedRecord()));
  WindowRig rig;
  LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());
  MainWindow& w = *rig.window;

  EXPECT_EQ(rig.Find<QComboBox>("DBComboBox")->currentText().toStdString(), "Lycos");
  // Expected texts are written out here rather than taken from the record, so a field that was
  // saved and loaded through the wrong line is noticed.
  const std::pair<const char*, std::string> texts[] = {
      {"SearchTextBox", "offline \"reading\""},
      {"FromBox", "2"},
      {"ToBox", "9"},
      {"PageDirBox", "/srv/pages dir"},
      {"PagePrefixBox", "pg"},
      {"DatabaseTimeoutBox", "45"},
      {"PageTimeoutBox", "7"},
      {"FetchedHtmText", "index.htm"},
      {"MaxDownText", "5000"},
  };
  for (const auto& [name, text] : texts) EXPECT_EQ(w.FieldText(name), text) << name;
  EXPECT_TRUE(rig.Find<QRadioButton>("MaxLinksOption4")->isChecked());
  // The button and the index are checked apart, because the window keeps the number itself and
  // could hold one that the buttons do not show.
  EXPECT_EQ(w.max_links_index(), 4);
  // A window that has loaded nothing selects PlacementOption1, so finding option 0 checked proves
  // that the line was applied.
  EXPECT_TRUE(rig.Find<QRadioButton>("PlacementOption0")->isChecked());
  EXPECT_EQ(w.LinkPlacement(), 0);
  EXPECT_EQ(w.browser_path(), "/opt/Netscape/netscape");
  // Three different colours, none of them a default, show that the saved colours are not
  // interchanged. The two frames take different ones: SearchFrame is green and DatabaseFrame blue.
  EXPECT_EQ(BackgroundOf(rig.Find("SearchTextBox")), platform::kRed);
  EXPECT_EQ(BackgroundOf(rig.Find("SearchFrame")), platform::kGreen);
  EXPECT_EQ(BackgroundOf(rig.Find("DatabaseFrame")), platform::kBlue);
  EXPECT_EQ(rig.LogText(),
            "Loaded configuration info from file \"" + dir_.File("saved.ini") + "\"\r\n");
  // Saved again, the window writes back what it loaded (the rectangle is
  // checked above).
  ConfigurationRecord reread = ReadConfigurationRecord(w);
  // Only width and height are copied from the record. The top and left the window reports are
  // still compared with the saved ones.
  reread.width = SavedRecord().width;
  reread.height = SavedRecord().height;
  EXPECT_EQ(reread, SavedRecord());
}

TEST_F(ConfigurationWindowTest, CappedTimeoutAndPlacementOfNoButton) {
  const ScopedEnv named("VOKCONFIG", dir_.File("edited.ini"));
  ConfigurationRecord edited = SavedRecord();
  edited.database_timeout_text = "99";
  // There are buttons for 0 and 1 only, so 7 selects none of them. The window keeps the number all
  // the same, and a later save writes 7 back instead of the option that happens to be checked.
  edited.link_placement = 7;
  testing::WriteFile(dir_.File("edited.ini"), FormatConfiguration(edited));
  WindowRig rig;
  LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());
  EXPECT_EQ(rig.window->FieldText("DatabaseTimeoutBox"), "60");
  EXPECT_EQ(rig.window->LinkPlacement(), 7);
  // The option selected before the line was read stays selected.
  EXPECT_FALSE(rig.Find<QRadioButton>("PlacementOption0")->isChecked());
  EXPECT_TRUE(rig.Find<QRadioButton>("PlacementOption1")->isChecked());
  EXPECT_EQ(ReadConfigurationRecord(*rig.window).link_placement, 7);
}

TEST_F(ConfigurationWindowTest, LoadedTextsStayByteForByteAndWholeUntilTheUserEditsThem) {
  const ScopedEnv named("VOKCONFIG", dir_.File("texts.ini"));
  ConfigurationRecord loaded = SavedRecord();
  // A lone \xe9 is not valid UTF-8 while \xc3\xa9 is, so no single decoding of the whole text
  // could give these bytes back unless it keeps the invalid ones. A hex escape swallows every hex
  // digit after it; keep a character that is not one, such as the space here, behind each.
  loaded.search_text = "caf\xe9 \xff\xfe \xc3\xa9";  // Latin-1, stray bytes, UTF-8
  loaded.skip_from_text = "1234567";                 // past the limits of typing
  loaded.skip_to_text = "\x80";
  // 209 bytes, and the prefix below has 130: both are longer than the 128 characters that can be
  // typed into these boxes.
  loaded.page_dir_text = "/srv/" + std::string(200, 'd') + "/\xe9t\xe9";
  loaded.page_prefix_text = std::string(130, 'p');
  loaded.database_timeout_text = "120";  // no wait longer than a minute
  loaded.page_timeout_text = "99";       // capped as typing would cap it
  loaded.index_name_text = "index\xa0.htm";
  loaded.max_down_text = "12345678901234";
  testing::WriteFile(dir_.File("texts.ini"), FormatConfiguration(loaded));
  WindowRig rig;
  ConnectSaveConfiguration(*rig.window, rig.dialogs);
  LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());

  const run::RunFields fields = rig.window->ReadFields();
  EXPECT_EQ(fields.search_text, loaded.search_text);
  EXPECT_EQ(fields.skip_from_text, "1234567");
  EXPECT_EQ(fields.skip_to_text, "\x80");
  EXPECT_EQ(fields.page_dir_text, loaded.page_dir_text);
  EXPECT_EQ(fields.page_prefix, loaded.page_prefix_text);
  // Cutting "120" to the two characters of the box would have left "12", a much shorter wait. The
  // expected result is the cap of 60.
  EXPECT_EQ(fields.database_timeout_text, "60");
  EXPECT_EQ(fields.page_timeout_text, "60");
  EXPECT_EQ(fields.index_name_text, "index\xa0.htm");
  EXPECT_EQ(rig.window->ByteLimitText(), "12345678901234");

  // Saved unedited, every text goes back as it came.
  ChooseSave(rig);
  // The two timeouts are the only texts that may differ from the file that was loaded.
  ConfigurationRecord expected = loaded;
  expected.database_timeout_text = "60";
  expected.page_timeout_text = "60";
  const ConfigurationRecord saved = ReadConfigurationRecord(*rig.window);
  EXPECT_EQ(ReadFile(dir_.File("texts.ini")), FormatConfiguration(saved));
  ConfigurationRecord texts_only = saved;
  // The rectangle is left out of the comparison by copying it from the expected record, since this
  // test is about the texts.
  texts_only.top = expected.top, texts_only.left = expected.left;
  texts_only.width = expected.width, texts_only.height = expected.height;
  EXPECT_EQ(texts_only, expected);

  // Typed characters go in around the bytes the user did not touch.
  QLineEdit* search = rig.Box("SearchTextBox");
  search->setFocus();
  // Moves the caret to the end without selecting anything, so the typed character is added instead
  // of replacing the text.
  search->end(false);
  QTest::keyClicks(search, QStringLiteral("!"));
  EXPECT_EQ(rig.window->FieldText("SearchTextBox"), loaded.search_text + "!");
}

TEST_F(ConfigurationWindowTest, MissingNamedFileIsLoggedAndTheDefaultsStay) {
  const ScopedEnv named("VOKCONFIG", dir_.File("missing.ini"));
  WindowRig rig;
  // Taken before the load, so the comparison covers the whole record, the rectangle too, without
  // repeating the defaults here.
  const ConfigurationRecord before = ReadConfigurationRecord(*rig.window);
  LoadWindowConfiguration(*rig.window, CurrentConfigurationFiles());
  EXPECT_EQ(ReadConfigurationRecord(*rig.window), before);
  EXPECT_EQ(rig.LogText(), "Could not open configuration file \"" + dir_.File("missing.ini") +
                               "\"\r\n" + std::strerror(ENOENT) + "\r\n");
}

// A window over the services file at path, as the vok program builds it:
// the services of the user's own in its list, the file as its settings
// store.
struct ServicesWindow {
  // The second path given to the store is where a services file is to be made when path is empty.
  // It follows the configuration file, so VOKCONFIG must be set before a ServicesWindow is built.
  explicit ServicesWindow(const std::string& path)
      : store(path, settings::ServiceSettingsPathToCreate()) {
    std::string error;
    // An empty path or a file that does not exist leaves network at its defaults, so the window
    // lists just the built-in services.
    if (QFileInfo::exists(QString::fromStdString(path))) {
      // EXPECT and not ASSERT, because an ASSERT returns on failure in a way that a constructor
      // does not allow.
      EXPECT_TRUE(settings::LoadServiceSettings(path, &network, &error)) << error;
    }
    rig = std::make_unique<WindowRig>(network, false, &store);
    ConnectSaveConfiguration(*rig->window, rig->dialogs);
  }
  // The window is given the address of store, so rig is declared last: members are destroyed in
  // reverse, and the window goes before the store it writes to. It is a pointer because it can
  // only be built once network has been loaded.
  settings::NetworkSettings network;
  settings::ServiceSettingsStore store;
  std::unique_ptr<WindowRig> rig;
};

// Ends in a line end, so that sections can be joined by plain concatenation.
std::string OwnService(const std::string& name) {
  return "[service:" + name + "]\r\nquery=http://own.test/?q={terms}\r\n";
}

// The position of a service of the user's own changes when another is added
// before it or it is removed; its name does not.
TEST_F(ConfigurationWindowTest, TheSavedServiceIsRestoredByItsName) {
  const ScopedEnv named("VOKCONFIG", dir_.File("conf/vok.ini"));
  const std::string services = dir_.File("conf/services.ini");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.File("conf"))));
  testing::WriteFile(services, "; mine\r\n" + OwnService("Zeta"));
  {
    // Held in a block of its own, so this window is gone before the services file is read and
    // rewritten below.
    ServicesWindow saving(services);
    ASSERT_TRUE(saving.rig->window->SelectDatabaseName("Zeta"));
    ChooseSave(*saving.rig);
    EXPECT_EQ(saving.rig->LogText(),
              "Configuration info saved in file \"" + dir_.File("conf/vok.ini") +
                  "\"\r\nSelected service saved in file \"" + services + "\"\r\n");
  }
  // What was in the file stays byte for byte, the comment included. The new section follows after
  // an empty line and takes over the CR LF line ends.
  const std::string saved = "; mine\r\n" + OwnService("Zeta") + "\r\n[window]\r\nservice=Zeta\r\n";
  EXPECT_EQ(ReadFile(services), saved);

  // Beta now stands where Zeta stood; Zeta is selected all the same.
  testing::WriteFile(services, OwnService("Beta") + saved);
  {
    ServicesWindow loading(services);
    // The configuration file is the one the first window saved. Zeta has moved one place down the
    // list since then, so a restore by position would select Beta.
    LoadWindowConfiguration(*loading.rig->window, CurrentConfigurationFiles());
    EXPECT_EQ(loading.rig->window->database_name(), "Zeta");
  }

  // Gone: the first service, and the log says so.
  testing::WriteFile(services, OwnService("Beta") + "[window]\r\nservice=Zeta\r\n");
  ServicesWindow gone(services);
  LoadWindowConfiguration(*gone.rig->window, CurrentConfigurationFiles());
  EXPECT_EQ(gone.rig->window->database_name(), "Alta Vista");
  EXPECT_EQ(gone.rig->LogText(),
            "Loaded configuration info from file \"" + dir_.File("conf/vok.ini") +
                "\"\r\nThe saved service \"Zeta\" is no longer in the services file; \"Alta "
                "Vista\" is selected\r\n");
}

// Without a services file the first save makes one beside the
// configuration file, and without the key the file's line 5 decides.
TEST_F(ConfigurationWindowTest, SavingTheServiceMakesTheServicesFileBesideTheConfiguration) {
  const ScopedEnv named("VOKCONFIG", dir_.File("conf/vok.ini"));
  const std::string services = dir_.File("conf/services.ini");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.File("conf"))));
  {
    ServicesWindow saving("");
    // Positions count from 0: Alta Vista, Deja News, Infoseek, Lycos.
    saving.rig->window->SetDatabasePosition(3);
    ChooseSave(*saving.rig);
    EXPECT_EQ(saving.store.Path(), services);
  }
  // A file made from nothing gets plain LF line ends, unlike the CR LF file extended in the test
  // above.
  EXPECT_EQ(ReadFile(services), "[window]\nservice=Lycos\n");

  // Replaces the file with one that has no service key, leaving the service named in the
  // configuration file as the only trace of the choice.
  testing::WriteFile(services, "[network]\nport=80\n");
  ServicesWindow loading(services);
  LoadWindowConfiguration(*loading.rig->window, CurrentConfigurationFiles());
  EXPECT_EQ(loading.rig->window->database_name(), "Lycos");
}

TEST_F(ConfigurationWindowTest, BrowserButtonOpensTheIndexTheFieldsNameNow) {
  testing::ScriptedProgramStarter starter;
  WindowRig rig;
  ConnectBrowserButton(*rig.window, starter, rig.dialogs);
  QPushButton* button = rig.Find<QPushButton>("BrowserButton");
  rig.window->SetFieldText("PageDirBox", dir_.path() + "/my dir#1/");
  // With the name left empty the address falls back to fetched.htm.
  rig.window->SetFieldText("FetchedHtmText", "");
  // The space becomes %20 and the # becomes %23, as a bare # would begin a fragment and cut the
  // path short. The double slash comes from the directory's own trailing slash followed by the one
  // that joins the file name. The temporary path is put in unescaped, so it must not hold
  // characters that need escaping.
  const std::string address = "file://" + dir_.path() + "/my%20dir%231//fetched.htm";

  // None chosen: the desktop's default is offered, and taken.
  rig.dialogs.QueueAnswer(platform::MessageAnswer::kYes);
  button->click();
  ASSERT_EQ(rig.dialogs.message_calls().size(), 1u);
  EXPECT_EQ(rig.dialogs.message_calls()[0].buttons, platform::MessageButtons::kYesNo);
  EXPECT_EQ(starter.opened_with_desktop(), std::vector<std::string>{address});

  const std::string program = dir_.File("browser");
  // The content does not matter, since the scripted starter only records what it is asked to
  // start.
  testing::WriteFile(program, "program");
  rig.window->set_browser_path(program);
  button->click();
  // Still the one question from the first click: with a browser chosen, the program is started
  // without asking.
  EXPECT_EQ(rig.dialogs.message_calls().size(), 1u);
  EXPECT_EQ(starter.started(),
            (std::vector<testing::ScriptedProgramStarter::Started>{{program, {address}}}));
}

}  // namespace
}  // namespace vok::window
