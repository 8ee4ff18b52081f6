#include "window/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "config/link_limits.h"
#include "help/about_box.h"
#include "help/help_form.h"
#include "platform/byte_text.h"
#include "platform/twips.h"
#include "window/browser_selection.h"
#include "window/colours.h"
#include "window/control_builder.h"
#include "window/key_filters.h"
#include "window/message_view.h"
#include "window/option_group_tab.h"
#include "window/settings_dialog.h"
#include "window/state_light.h"
#include "window/text_entry.h"
#include "window/window_icon.h"

namespace vok::window {

namespace {

using platform::FromBytes;
using platform::ToBytes;
using platform::TwipsRect;
using platform::TwipsToPixels;

// The client area holds every control with a margin of 120 twips on each
// side; the menu bar sits above it.
constexpr int kClientWidthTwips = 7935;
// The lowest frame, FileFrame, ends at 4920 + 1095 = 6015 twips, and the margin makes it 6135, or
// 409 pixels. The width is 120 + 7695 + 120 = 7935 twips, or 529 pixels. Frames that grow in the
// table need these two changed with them.
constexpr int kClientHeightTwips = 6135;

// "MS Sans Serif" where it is installed, else the platform's sans-serif, at
// 8.25 points either way.
QFont WindowFont() {
  QFont font;
  const QString classic = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::families().contains(classic)) {
    font.setFamily(classic);
  } else {
    font.setStyleHint(QFont::SansSerif);
    // The style hint counts only when the family cannot be matched, so a family is named here too.
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  }
  font.setPointSizeF(8.25);
  return font;
}

// The menu bar, menu by menu, each item with its name, caption and what it
// does. The item without a caption is the separator line.
struct MenuItem {
  const char* name;
  const char* caption;
  // Called on the window when the item is chosen; null for the separator, which BuildMenus leaves
  // unconnected.
  void (MainWindow::*action)();
};
struct Menu {
  const char* name;
  const char* caption;
  // BuildMenus walks all three slots. A menu given fewer items would have null captions in the
  // rest, and each would become a separator line.
  MenuItem items[3];
};
constexpr Menu kMenus[] = {
    {"FileMenu",
     "&File",
     {{"SaveConfigurationMenu", "&Save configuration", &MainWindow::SaveConfigurationRequested},
      {"SelectBrowserMenu", "Select &Browser", &MainWindow::SelectBrowser},
      {"ExitMenu", "E&xit", &MainWindow::ShutDown}}},
    {"ColorMenu",
     "&Color",
     {{"TextBoxesMenu", "&TextBoxes", &MainWindow::PickTextBoxColor},
      {"FramesMenu", "&Frames", &MainWindow::PickFrameColor},
      {"BackgroundMenu", "&Background", &MainWindow::PickBackgroundColor}}},
    {"OptionsMenu", "&Options", {{"SettingsMenu", "&Settings...", &MainWindow::ShowSettings}}},
    {"HelpMenu",
     "&Help",
     {{"ContentsMenu", "&Contents", &MainWindow::ShowHelp},
      {"Null", nullptr, nullptr},
      {"AboutMenu", "&About", &MainWindow::ShowAbout}}},
};

}  // namespace

// Does not return. _Exit runs no destructors and no exit handlers and need not flush open files,
// so the C streams are flushed first; whatever else must be finished has to be done before the
// call.
void EndProgramNow() {
  std::fflush(nullptr);
  std::_Exit(0);
}

// Takes the default record once and hands it on, so that all the defaults come from the same
// record. The temporary lives until the other constructor has finished.
MainWindow::MainWindow(WindowEnvironment environment, QWidget* parent)
    : MainWindow(std::move(environment), config::DefaultConfigurationRecord(), parent) {}

// The controls are created in the default colours, so the colour settings
// start from them without a repaint.
MainWindow::MainWindow(WindowEnvironment environment, const config::ConfigurationRecord& defaults,
                       QWidget* parent)
    : QMainWindow(parent),
      env_(std::move(environment)),
      text_box_color_(defaults.text_box_color),
      frame_color_(defaults.frame_color),
      background_color_(defaults.background_color),
      browser_path_(defaults.browser_path),
      max_links_index_(defaults.max_links_index),
      link_placement_(defaults.link_placement) {
  setObjectName(QStringLiteral("Client"));
  // Fixed in size: no Maximize button, which could do nothing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Vok database client  (version " VOK_VERSION ")"));
  setWindowIcon(MakeWindowIcon());
  setFont(WindowFont());

  controller_ = std::make_unique<run::RunController>(
      run::RunEnvironment{env_.transport, *this, *this, env_.table, page_counter_, env_.clock,
                          env_.events, env_.path_style, env_.path_context, env_.saving});

  // The controls in their default state, the first Max Links option and the
  // first service selected, Start shown, the window placed: everything the
  // configuration file may change later is set here first. The socket was
  // prepared by whoever made the transport.
  BuildControls();
  BuildMenus();
  SetTabOrder();
  InstallFilters();
  for (const config::TextFieldLine& line : config::kTextFieldLines)
    SetFieldText(line.field, defaults.*line.text);
  SetMaxLinksIndex(max_links_index_);
  SetLinkPlacement(link_placement_);
  SetDatabasePosition(defaults.service_position);
  stop_button_->hide();
  start_button_->show();
  PlaceOnScreen();
}

MainWindow::~MainWindow() {
  // The override pointer belongs to the whole application and would outlast the window.
  if (busy_pointer_) QApplication::restoreOverrideCursor();
}

void MainWindow::BuildControls() {
  client_ = new QWidget();
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
  // On a screen too small for the controls (a large scale on a small
  // screen) the window is as large as the screen, and scroll bars reach the
  // rest; otherwise none are shown.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("ClientScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(client_);
  // The window's own background shows through, whatever colour it takes.
  client_->setAutoFillBackground(false);
  setCentralWidget(scroller);
  SetBackground(this, background_color_);
  SetDisabledTextColours(client_);
  controls_ = BuildControlTable(MainWindowControls(), client_);
  const BuiltControls& c = controls_;

  database_box_ = c.Get<QComboBox>("DBComboBox");
  for (const std::string& name : services::SortedDatabaseNames(env_.table))
    database_box_->addItem(FromBytes(name));
  search_box_ = c.Get<QLineEdit>("SearchTextBox");
  from_box_ = c.Get<QLineEdit>("FromBox");
  to_box_ = c.Get<QLineEdit>("ToBox");
  page_dir_box_ = c.Get<QLineEdit>("PageDirBox");
  page_prefix_box_ = c.Get<QLineEdit>("PagePrefixBox");
  database_timeout_box_ = c.Get<QLineEdit>("DatabaseTimeoutBox");
  page_timeout_box_ = c.Get<QLineEdit>("PageTimeoutBox");
  index_name_box_ = c.Get<QLineEdit>("FetchedHtmText");
  byte_limit_box_ = c.Get<QLineEdit>("MaxDownText");
  links_followed_box_ = c.Get<QLineEdit>("LinksFollowedBox");
  pages_fetched_box_ = c.Get<QLineEdit>("PagesFetchedBox");
  links_followed_box_->setReadOnly(true);
  pages_fetched_box_->setReadOnly(true);
  counters_ = new CounterBoxes(links_followed_box_, pages_fetched_box_, this);
  c.Get<QLineEdit>("DummyTextBox")->hide();
  messages_ = c.Get<MessageView>("MessagesTextBox");

  max_links_group_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < max_links_options_.size(); ++i) {
    max_links_options_[i] = c.Get<QRadioButton>("MaxLinksOption" + std::to_string(i));
    max_links_options_[i]->setText(QString::number(config::kLinkLimits[i]));
    max_links_group_->addButton(max_links_options_[i], static_cast<int>(i));
  }
  connect(max_links_group_, &QButtonGroup::idClicked, this,
          [this](int id) { max_links_index_ = id; });
  placement_group_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < placement_options_.size(); ++i) {
    placement_options_[i] = c.Get<QRadioButton>("PlacementOption" + std::to_string(i));
    placement_group_->addButton(placement_options_[i], static_cast<int>(i));
  }
  connect(placement_group_, &QButtonGroup::idClicked, this,
          [this](int id) { link_placement_ = id; });

  light_ = c.Get<StateLight>("StateLight");
  connect(light_, &StateLight::clicked, this, &MainWindow::RequestSkip);
  browser_button_ = c.Get<QPushButton>("BrowserButton");
  connect(browser_button_, &QPushButton::clicked, this, &MainWindow::BrowserRequested);
  start_button_ = c.Get<QPushButton>("StartButton");
  stop_button_ = c.Get<QPushButton>("StopButton");
  connect(start_button_, &QPushButton::clicked, this, &MainWindow::RunSearch);
  connect(stop_button_, &QPushButton::clicked, this, &MainWindow::RequestStop);

  input_frames_ = {c.Get<QGroupBox>("SearchFrame"), c.Get<QGroupBox>("SkipLinksFrame"),
                   c.Get<QGroupBox>("WhereFrame"), c.Get<QGroupBox>("TimeoutsFrame"),
                   c.Get<QGroupBox>("MaxLinksFrame")};
  const auto painted_by = [&](const char* const* names) {
    std::vector<QWidget*> controls;
    for (; *names != nullptr; ++names)
      controls.push_back(objectName() == QLatin1String(*names) ? this : c.Get<QWidget>(*names));
    return controls;
  };
  text_box_coloured_ = painted_by(TextBoxColorControls());
  frame_coloured_ = painted_by(FrameColorControls());
  background_coloured_ = painted_by(BackgroundColorControls());
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  // The bar keeps the platform's colours whatever BackgroundColor becomes.
  QPalette own;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    own.setColor(r, QApplication::palette().color(r));
  }
  bar->setPalette(own);

  for (const Menu& menu : kMenus) {
    QMenu* added = bar->addMenu(QLatin1String(menu.caption));
    added->setObjectName(QLatin1String(menu.name));
    for (const MenuItem& item : menu.items) {
      if (item.name == nullptr) break;  // a menu of fewer items
      QAction* action = item.caption != nullptr ? added->addAction(QLatin1String(item.caption))
                                                : added->addSeparator();
      action->setObjectName(QLatin1String(item.name));
      if (item.action != nullptr) connect(action, &QAction::triggered, this, item.action);
    }
  }
}

// Links neighbours in pairs: for A, B, C it calls setTabOrder(A, B) and then setTabOrder(B, C).
// The pairs have to come in this order, since each call places its second widget right after its
// first.
void MainWindow::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const char* name : MainWindowTabOrder()) {
    QWidget* next = controls_.Get<QWidget>(name);
    if (previous != nullptr) setTabOrder(previous, next);
    previous = next;
  }
}

void MainWindow::InstallFilters() {
  auto start = [this] { RunSearch(); };
  InstallKeyFilter(search_box_, KeyRule::kSearch, search_box_, start);
  InstallKeyFilter(database_box_, KeyRule::kServiceList, search_box_);
  for (QLineEdit* box : {from_box_, to_box_, database_timeout_box_, page_timeout_box_}) {
    InstallKeyFilter(box, KeyRule::kDigits, search_box_);
    SetEntryRule(box, EntryRule::kDigits);
  }
  for (QLineEdit* box : {page_dir_box_, page_prefix_box_})
    InstallKeyFilter(box, KeyRule::kEnterToSearch, search_box_);
  for (QWidget* display :
       {static_cast<QWidget*>(links_followed_box_), static_cast<QWidget*>(pages_fetched_box_),
        static_cast<QWidget*>(messages_)})
    InstallKeyFilter(display, KeyRule::kDisplay, search_box_);
  InstallTimeoutCap(database_timeout_box_);
  InstallTimeoutCap(page_timeout_box_);
  for (QRadioButton* option : max_links_options_) option->installEventFilter(this);
  KeepTabOnTheSelectedOption(max_links_group_);
  KeepTabOnTheSelectedOption(placement_group_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Releasing the mouse over a Max Links option sends the focus back to the
  // search field, so that Enter starts a run at once. The option takes the
  // release as its click first: a button that loses the focus while it is
  // held down lets go without selecting itself. The focus moves before the
  // next event, a key typed right after the click, is handled.
  if (event->type() == QEvent::MouseButtonRelease) {
    for (QRadioButton* option : max_links_options_) {
      if (watched != option) continue;
      // event is protected in the button classes but public in QObject, hence the cast; the call
      // is virtual and still reaches the button's own handler.
      static_cast<QObject*>(option)->event(event);
      search_box_->setFocus(Qt::MouseFocusReason);
      // The button has had the release already; returning true keeps Qt from delivering it a
      // second time.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::StartUp() {
  // Loading before show lets the settings replace the defaults before the window is visible.
  // Without a loader the defaults stay.
  if (env_.load_configuration) env_.load_configuration(*this);
  show();
  search_box_->setFocus(Qt::OtherFocusReason);
  for (QLineEdit* box : {search_box_, page_prefix_box_, page_timeout_box_, database_timeout_box_})
    box->setCursorPosition(static_cast<int>(box->text().size()));
  page_counter_.Reset();
}

run::RunFields MainWindow::ReadFields() {
  run::RunFields fields;
  fields.search_text = ToBytes(search_box_->text());
  fields.page_prefix = ToBytes(page_prefix_box_->text());
  fields.skip_from_text = ToBytes(from_box_->text());
  fields.skip_to_text = ToBytes(to_box_->text());
  fields.page_dir_text = ToBytes(page_dir_box_->text());
  fields.database_name = database_name();
  fields.index_name_text = ToBytes(index_name_box_->text());
  fields.database_timeout_text = ToBytes(database_timeout_box_->text());
  fields.page_timeout_text = ToBytes(page_timeout_box_->text());
  fields.max_links = config::kLinkLimits[static_cast<std::size_t>(max_links_index_)];
  return fields;
}

// Kept apart from ReadFields and read afresh at each call. The box stays enabled during a run, so
// two calls can give different texts.
std::string MainWindow::ByteLimitText() { return ToBytes(byte_limit_box_->text()); }

void MainWindow::SetStateLight(platform::Colour colour, bool clickable) {
  light_->SetClickable(clickable);
  light_->SetColour(colour);
}

// Goes through counters_ instead of the box, which during a run may take the text only at the next
// interval.
void MainWindow::ShowLinksFollowed(const std::string& text) {
  counters_->Show(CounterBoxes::kLinksFollowed, text);
}

void MainWindow::ShowPagesFetched(const std::string& text) {
  counters_->Show(CounterBoxes::kPagesFetched, text);
}

void MainWindow::SetRunning(bool running) {
  // The counters' last values are shown when the run ends.
  counters_->SetPaced(running);
  paint_pacer_.SetActive(running);
  // Disabling a frame disables everything in it. At the end of a run this has to come before the
  // focus moves, because a disabled search field would not take it.
  for (QGroupBox* frame : input_frames_) frame->setEnabled(!running);
  if (running) {
    stop_button_->show();
    start_button_->hide();
    // The focus is given explicitly, since the field that had it may just have been disabled, or
    // its button hidden.
    stop_button_->setFocus(Qt::OtherFocusReason);
  } else {
    start_button_->show();
    stop_button_->hide();
    search_box_->setFocus(Qt::OtherFocusReason);
  }
}

void MainWindow::SetBusyPointer(bool busy) {
  // Qt keeps override pointers on a stack. Without this check, two calls with true and one with
  // false would leave the wait pointer showing.
  if (busy == busy_pointer_) return;
  busy_pointer_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::Focus(run::Field field) {
  QWidget* target = search_box_;
  switch (field) {
    case run::Field::kSearchText:
      target = search_box_;
      break;
    case run::Field::kPagePrefix:
      target = page_prefix_box_;
      break;
    case run::Field::kFromBox:
      target = from_box_;
      break;
    case run::Field::kPageDir:
      target = page_dir_box_;
      break;
    case run::Field::kStopButton:
      target = stop_button_;
      break;
  }
  target->setFocus(Qt::OtherFocusReason);
}

void MainWindow::LogMessage(const std::string& text) { messages_->LogMessage(text); }

void MainWindow::SetTextBoxColor(platform::Colour colour) {
  text_box_color_ = colour;
  Paint(text_box_coloured_, colour);
}

void MainWindow::SetFrameColor(platform::Colour colour) {
  frame_color_ = colour;
  Paint(frame_coloured_, colour);
}

void MainWindow::SetBackgroundColor(platform::Colour colour) {
  background_color_ = colour;
  Paint(background_coloured_, colour);
}

void MainWindow::SetMaxLinksIndex(int index) {
  // An index outside the list is dropped and the earlier choice stays, because the index is used
  // for array access here and in ReadFields.
  if (index < 0 || index >= static_cast<int>(config::kLinkLimits.size())) return;
  max_links_index_ = index;
  max_links_options_[index]->setChecked(true);
}

void MainWindow::SetLinkPlacement(int placement) {
  link_placement_ = placement;
  // A placement that names no button is kept all the same, and the option
  // selected before stays as it was.
  if (placement == 0 || placement == 1) placement_options_[placement]->setChecked(true);
}

int MainWindow::database_position() const { return database_box_->currentIndex(); }

int MainWindow::database_count() const { return database_box_->count(); }

void MainWindow::SetDatabasePosition(int position) {
  // -1 is allowed and clears the selection. With five services, -1 to 4 are taken, and 5 leaves
  // the selection as it is.
  if (position >= -1 && position < database_box_->count()) database_box_->setCurrentIndex(position);
}

std::string MainWindow::database_name() const { return ToBytes(database_box_->currentText()); }

bool MainWindow::SelectDatabaseName(const std::string& name) {
  const int position = database_box_->findText(FromBytes(name));
  if (position < 0) return false;
  database_box_->setCurrentIndex(position);
  return true;
}

// Gives an empty string for a name that is unknown or not that of a text box. If a counter still
// shows 12 while 15 is waiting, the answer is 15.
std::string MainWindow::FieldText(const char* name) const {
  const auto* box = qobject_cast<const QLineEdit*>(controls_.Find(name));
  // A counter's newest text may still wait for the next interval.
  if (const std::optional<std::string> due = counters_->DueText(box)) return *due;
  return box != nullptr ? ToBytes(box->text()) : std::string();
}

void MainWindow::SetFieldText(const char* name, const std::string& text) {
  // Unlike Get, an unknown name is passed over silently. The length limit does not cut a text set
  // here, but the cap of a timeout field does apply.
  if (auto* box = qobject_cast<QLineEdit*>(controls_.Find(name))) box->setText(FromBytes(text));
}

void MainWindow::RunSearch() {
  controller_->RunSearch();
  if (env_.run_finished) env_.run_finished(*this);
}

void MainWindow::RequestStop() { controller_->RequestStop(); }

void MainWindow::RequestSkip() {
  // The light takes clicks only while it is blue; StateLight checks that.
  controller_->RequestSkip();
}

void MainWindow::SelectBrowser() {
  // The qualifier is needed because the member function of the same name hides the free one. The
  // path is passed by address so that the choice can be stored in it.
  window::SelectBrowser(env_.dialogs, *this, &browser_path_, env_.path_style);
}

// The current colour goes in and the returned one goes through the setter, which stores it and
// repaints the controls.
void MainWindow::PickTextBoxColor() { SetTextBoxColor(PickColor(env_.dialogs, text_box_color_)); }

void MainWindow::PickFrameColor() { SetFrameColor(PickColor(env_.dialogs, frame_color_)); }

void MainWindow::PickBackgroundColor() {
  SetBackgroundColor(PickColor(env_.dialogs, background_color_));
}

void MainWindow::ShowSettings() {
  if (env_.settings == nullptr) return;
  if (settings_dialog_ == nullptr)
    settings_dialog_ = new SettingsDialog(*env_.settings, env_.dialogs, this);
  settings_dialog_->Reload();
  settings_dialog_->show();
  settings_dialog_->raise();
  settings_dialog_->activateWindow();
}

void MainWindow::ShowHelp() { help::ShowHelp(&help_form_, search_box_, this); }

void MainWindow::ShowAbout() { help::ShowAbout(env_.dialogs); }

void MainWindow::ShutDown() {
  // Both the Exit item and closeEvent lead here. The flag is set before anything else, so a close
  // that happens during the shutdown, or after an end_program that returned, does not shut the
  // transport down twice.
  if (shutting_down_) return;
  shutting_down_ = true;
  env_.transport.ShutDown();
  if (env_.end_program)
    env_.end_program();
  else
    EndProgramNow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Accepted first, because ShutDown may not return; if it does, the window goes on to close.
  event->accept();
  ShutDown();
}

}  // namespace vok::window
