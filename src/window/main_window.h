#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "config/link_limits.h"
#include "config/settings_store.h"
#include "output/page_counter.h"
#include "platform/clock.h"
#include "platform/colour.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "platform/path_rules.h"
#include "run/run_controller.h"
#include "run/run_view.h"
#include "run/transport.h"
#include "services/database_table.h"
#include "window/control_builder.h"
#include "window/control_table.h"
#include "window/counter_boxes.h"
#include "window/paint_pacer.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vok::help {
class HelpForm;
}

namespace vok::window {

class MainWindow;
class MessageView;
class SettingsDialog;
class StateLight;

// Everything the window talks to besides its own controls. All references
// must outlive the window.
struct WindowEnvironment {
  run::Transport& transport;
  const services::DatabaseTable& table;
  platform::Clock& clock;
  platform::EventPump& events;
  platform::Dialogs& dialogs;
  platform::PathStyle path_style = platform::NativePathStyle();
  // Read at every run start when empty.
  platform::PathContext path_context{};
  // Restores the saved settings during start-up, after the defaults are set
  // and before the window is shown. May be empty.
  std::function<void(MainWindow&)> load_configuration{};
  // Ends the program at once, without returning to the caller's code: the
  // Exit menu and the closing of the window call it after shutting the
  // transport down, possibly from inside a run's wait. Empty: EndProgramNow.
  std::function<void()> end_program{};
  // Called after every run that Start or Enter began, once it has ended, to
  // add what the front end knows of it to the log. May be empty.
  std::function<void(MainWindow&)> run_finished{};
  // The services settings file: the settings window shows and saves its
  // network settings, and the configuration's load and save restore and
  // keep the selected service by name there. May be null: the window then
  // has no settings to show and keeps the service by its place alone.
  config::SettingsStore* settings = nullptr;
  // How the runs save their HTML pages.
  run::PageSaving saving{};
};

// Flushes the C streams (the page file being received is one) and ends the
// process at once with status 0. Nothing after the call runs: a run in
// progress never reaches its finish, and no destructor is left to touch a
// half-torn window.
[[noreturn]] void EndProgramNow();

// The main window "Client": every setting of a search is one of its fields;
// it shows a run's progress through the state light, the two counters and
// the message log, and its menus lead to the configuration file, the
// browser choice, the colours and the help. It is the run's view and log.
//
// A run is one long call made from the Start click or the Enter in the
// search field; Stop, Skip, the menus and the Browser button run nested
// inside its network waits.
class MainWindow : public QMainWindow, public run::RunView, public platform::MessageLog {
  Q_OBJECT

 public:
  // Builds the window with the settings of config::DefaultConfigurationRecord.
  explicit MainWindow(WindowEnvironment environment, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The rest of the start-up sequence: loads the configuration, shows the
  // window, puts the focus in the search field and the carets at the ends of
  // their fields, and sets the page counter to 0.
  void StartUp();

  // RunView.
  run::RunFields ReadFields() override;
  std::string ByteLimitText() override;
  int LinkPlacement() override { return link_placement_; }
  void SetStateLight(platform::Colour colour, bool clickable) override;
  void ShowLinksFollowed(const std::string& text) override;
  void ShowPagesFetched(const std::string& text) override;
  void SetRunning(bool running) override;
  void SetBusyPointer(bool busy) override;
  void Focus(run::Field field) override;

  // MessageLog: one line at the end of the message box.
  void LogMessage(const std::string& text) override;

  // Window state, for the configuration file and the Browser button.
  platform::Colour text_box_color() const { return text_box_color_; }
  platform::Colour frame_color() const { return frame_color_; }
  platform::Colour background_color() const { return background_color_; }
  // Each setter stores the colour and repaints its controls.
  void SetTextBoxColor(platform::Colour colour);
  void SetFrameColor(platform::Colour colour);
  void SetBackgroundColor(platform::Colour colour);
  const std::string& browser_path() const { return browser_path_; }
  void set_browser_path(std::string path) { browser_path_ = std::move(path); }
  int max_links_index() const { return max_links_index_; }
  // Selects the Max Links option at index (0 to 6; others are ignored).
  void SetMaxLinksIndex(int index);
  // Selects the placement option at placement; a value other than 0 or 1 is
  // kept and leaves the selected option as it was.
  void SetLinkPlacement(int placement);
  // The selected service's position in the list, -1 for none.
  int database_position() const;
  // The number of services the selector lists.
  int database_count() const;
  void SetDatabasePosition(int position);
  // The selected service's name, as bytes; empty for none.
  std::string database_name() const;
  // Selects the service named name, as the list spells it; false, the
  // selection as it was, when the list has no such name.
  bool SelectDatabaseName(const std::string& name);
  config::SettingsStore* settings_store() const { return env_.settings; }

  // The text of the one-line field named name (SearchTextBox, FromBox, ...),
  // as bytes; empty for an unknown name. Bytes set with SetFieldText come
  // back unchanged, also when they are not valid UTF-8 and the user has typed
  // around them (platform::FromBytes).
  std::string FieldText(const char* name) const;
  // Sets it, whole: the length limits hold for typing only. A timeout field's
  // 60-second cap applies.
  void SetFieldText(const char* name, const std::string& text);

  // The outer rectangle of the window in twips, frame included.
  TwipsBox RectTwips() const;
  // Moves and sizes the window so that its outer rectangle, frame included,
  // is twips (brought onto the screens, see OuterPixelsFor), at least as
  // large as the controls need and at most as large as the screens. The
  // window stays fixed at that outer size.
  // A window not shown yet has no frame: its inside is sized again once the
  // window manager has framed it.
  void SetRectTwips(const TwipsBox& twips);

  run::RunController& controller() { return *controller_; }
  output::PageCounter& page_counter() { return page_counter_; }
  MessageView* message_view() const { return messages_; }
  StateLight* state_light() const { return light_; }
  QPointer<help::HelpForm> help_form() const { return help_form_; }

 Q_SIGNALS:
  // "&Save configuration" was chosen.
  void SaveConfigurationRequested();
  // BrowserButton was clicked: open the index file in the browser.
  void BrowserRequested();

 public Q_SLOTS:
  void RunSearch();
  void RequestStop();
  void RequestSkip();
  void SelectBrowser();
  void PickTextBoxColor();
  void PickFrameColor();
  void PickBackgroundColor();
  // The settings window, over settings_store(); one at a time, and the
  // window's menus and fields stay usable while it is open.
  void ShowSettings();
  void ShowHelp();
  void ShowAbout();
  // Exit and closing the window: cancels the open connection and ends the
  // program at once.
  void ShutDown();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow(WindowEnvironment environment, const config::ConfigurationRecord& defaults,
             QWidget* parent);
  // Builds the controls of MainWindowControls() and takes its own of them.
  void BuildControls();
  void BuildMenus();
  void SetTabOrder();
  void InstallFilters();
  void PlaceOnScreen();
  // The frame the window manager has put round the window; none before the
  // window is shown, or where there is no frame.
  QMargins FrameMargins() const;
  // Runs whenever the window moves or changes size: once the frame is known
  // (or changes), sizes the inside so that the outer size is the one asked
  // for, and places a window placed before it had its frame once more, now
  // that the frame's size is known.
  void FitFrame();
  // Sizes the window for wanted_ in the frame it has now, and moves it there
  // when place is true.
  void ApplyWantedRect(bool place);
  // The place of a window placed by the start-up: centred across the
  // screen, its top edge 100 twips below the screen's top.
  QPoint StartPosition() const;
  // The size inside the frame that shows every control, menu bar included.
  QSize NaturalSize() const;
  // Scroll bars on the controls while the window is smaller than
  // NaturalSize, none otherwise.
  void ShowScrollBarsWhenCut();
  // NaturalSize, or less where the screen's free area round the frame the
  // window has now is smaller.
  QSize StartSize() const;

  WindowEnvironment env_;
  output::PageCounter page_counter_;
  std::unique_ptr<run::RunController> controller_;

  platform::Colour text_box_color_;
  platform::Colour frame_color_;
  platform::Colour background_color_;
  std::string browser_path_;
  int max_links_index_;
  int link_placement_;
  // The outer rectangle SetRectTwips asked for; none for a window that
  // keeps the size its controls need.
  std::optional<TwipsBox> wanted_;
  // The frame FitFrame last sized and placed the window for.
  QMargins frame_fitted_;
  // Placed before the window had its frame: by PlaceOnScreen, which needs
  // the frame's width to centre it, or by SetRectTwips.
  bool start_place_pending_ = false;
  bool wanted_place_pending_ = false;
  bool busy_pointer_ = false;
  bool shutting_down_ = false;

  // Every control of the table, by name; the members below are the ones
  // the window itself works with.
  BuiltControls controls_;
  QWidget* client_ = nullptr;
  // The frames a run disables: SearchFrame, SkipLinksFrame, WhereFrame,
  // TimeoutsFrame, MaxLinksFrame.
  std::array<QGroupBox*, 5> input_frames_ = {};
  QComboBox* database_box_ = nullptr;
  QLineEdit* search_box_ = nullptr;
  QLineEdit* from_box_ = nullptr;
  QLineEdit* to_box_ = nullptr;
  QLineEdit* page_dir_box_ = nullptr;
  QLineEdit* page_prefix_box_ = nullptr;
  QLineEdit* database_timeout_box_ = nullptr;
  QLineEdit* page_timeout_box_ = nullptr;
  QLineEdit* index_name_box_ = nullptr;
  QLineEdit* byte_limit_box_ = nullptr;
  QLineEdit* links_followed_box_ = nullptr;
  QLineEdit* pages_fetched_box_ = nullptr;
  // Paced during a run.
  CounterBoxes* counters_ = nullptr;
  std::array<QRadioButton*, config::kLinkLimits.size()> max_links_options_ = {};
  std::array<QRadioButton*, 2> placement_options_ = {};
  QButtonGroup* max_links_group_ = nullptr;
  QButtonGroup* placement_group_ = nullptr;
  StateLight* light_ = nullptr;
  QPushButton* browser_button_ = nullptr;
  QPushButton* start_button_ = nullptr;
  QPushButton* stop_button_ = nullptr;
  MessageView* messages_ = nullptr;
  // The controls each colour setting paints, in painting order.
  std::vector<QWidget*> text_box_coloured_;
  std::vector<QWidget*> frame_coloured_;
  std::vector<QWidget*> background_coloured_;
  QPointer<help::HelpForm> help_form_;
  QPointer<SettingsDialog> settings_dialog_;
  // Paces the repaints while a run is going on.
  PaintPacer paint_pacer_{this};
};

}  // namespace vok::window
