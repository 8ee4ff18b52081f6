#include "window/settings_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "settings/service_setting_keys.h"
#include "settings/service_settings_store.h"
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
  void Open(const std::string& path) {
    store_ = std::make_unique<settings::ServiceSettingsStore>(path, dir_.File("services.ini"));
    rig_ = std::make_unique<WindowRig>(settings::NetworkSettings{}, false, store_.get());
    QAction* item = rig_->Find<QAction>("SettingsMenu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    dialog_ = rig_->Find<SettingsDialog>("SettingsDialog");
    ASSERT_NE(dialog_, nullptr);
    ASSERT_TRUE(dialog_->isVisible());
  }
  QLineEdit* Text(const char* name) const {
    return dialog_->findChild<QLineEdit*>(QLatin1String(name));
  }
  void Type(const char* name, const QString& text) {
    QLineEdit* box = Text(name);
    ASSERT_NE(box, nullptr) << name;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  void ClickSave() {
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("SaveSettings")),
                      Qt::LeftButton);
  }
  std::string Label(const char* name) const {
    return dialog_->findChild<QLabel*>(QLatin1String(name))->text().toStdString();
  }

  TempDir dir_;
  std::unique_ptr<settings::ServiceSettingsStore> store_;
  std::unique_ptr<WindowRig> rig_;
  SettingsDialog* dialog_ = nullptr;
};

TEST_F(SettingsDialogTest, SavesTheChangedValuesAndKeepsEveryOtherByte) {
  const std::string path = dir_.File("mine.ini");
  WriteFile(path, kFile);
  Open(path);
  EXPECT_EQ(Label("SettingsFile"), "Services file: \"" + path + "\"");
  EXPECT_EQ(Text("network/proxy")->text(), QStringLiteral("10.0.0.1:3128"));
  EXPECT_EQ(Text("network/deadline_seconds")->text(), QString());

  Type("network/proxy", QStringLiteral("127.0.0.1:3129"));
  Type("network/no_proxy", QStringLiteral("localhost,.test"));
  Type("network/deadline_seconds", QStringLiteral("300"));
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
  off.replace(off.find("modern_requests=true"), 20, "modern_requests=false");
  EXPECT_EQ(ReadFile(path), off);
}

TEST_F(SettingsDialogTest, ARefusedValueIsNamedAndNothingIsSaved) {
  const std::string path = dir_.File("mine.ini");
  WriteFile(path, kFile);
  Open(path);
  const struct {
    const char* key;
    QString value;
    std::string message;
  } cases[] = {
      {"network/deadline_seconds", QStringLiteral("abc"), "network/deadline_seconds: abc"},
      {"network/deadline_seconds", QStringLiteral("86401"), "network/deadline_seconds: 86401"},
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
    EXPECT_EQ(dialog_->findChild<QWidget*>(name) != nullptr,
              settings::FindServiceSettingKey(row.section, row.key) != nullptr)
        << name.toStdString();
  }
  for (const char* shown : {"network/proxy", "network/no_proxy", "network/deadline_seconds",
                            "network/modern_requests", "network/ca_file"})
    EXPECT_NE(dialog_->findChild<QWidget*>(QLatin1String(shown)), nullptr) << shown;
}

}  // namespace
}  // namespace vok::window
