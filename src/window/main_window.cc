#include "window/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "config/link_limits.h"
#include "help/about_box.h"
#include "help/help_form.h"
#include "platform/byte_text.h"
#include "platform/twips.h"
#include "window/browser_selection.h"
#include "window/colours.h"
#include "window/key_filters.h"
#include "window/message_view.h"
#include "window/state_light.h"
#include "window/window_icon.h"

namespace vok::window {

namespace {

using platform::FromBytes;
using platform::kTwipsPerPixel;
using platform::ToBytes;
using platform::TwipsRect;
using platform::TwipsToPixels;

// The client area holds every control with a margin of 120 twips on each
// side; the menu bar sits above it.
constexpr int kClientWidthTwips = 7935;
constexpr int kClientHeightTwips = 6135;
constexpr int kTopOffsetTwips = 100;

QString Name(const char* name) { return QLatin1String(name); }

// "MS Sans Serif" where it is installed, else the platform's sans-serif, at
// 8.25 points either way.
QFont WindowFont() {
  QFont font;
  const QString classic = QStringLiteral("MS Sans Serif");
  if (QFontDatabase::families().contains(classic)) {
    font.setFamily(classic);
  } else {
    font.setStyleHint(QFont::SansSerif);
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  }
  font.setPointSizeF(8.25);
  return font;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect twips,
                     platform::Colour colour) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(Name(name));
  frame->setGeometry(twips);
  frame->setFlat(false);
  SetBackground(frame, colour);
  return frame;
}

void MakeLabel(QWidget* parent, int index, const QString& caption, QRect twips) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QStringLiteral("Labels%1").arg(index));
  label->setGeometry(twips);
  SetBackground(label, platform::kLightGrey);
}

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, int max_length,
                   QRect twips, platform::Colour colour) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(Name(name));
  // No length limit is Qt's own maximum; set it before the text.
  if (max_length > 0) box->setMaxLength(max_length);
  box->setText(text);
  box->setGeometry(twips);
  SetBackground(box, colour);
  return box;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, int index, const QString& caption,
                         QRect twips) {
  auto* option = new QRadioButton(caption, parent);
  option->setObjectName(QStringLiteral("%1%2").arg(Name(name)).arg(index));
  option->setGeometry(twips);
  SetBackground(option, platform::kLightGrey);
  return option;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect twips) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(Name(name));
  button->setGeometry(twips);
  button->setAutoDefault(false);
  return button;
}

QAction* MakeItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(Name(name));
  return item;
}

}  // namespace

void EndProgramNow() {
  std::fflush(nullptr);
  std::_Exit(0);
}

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
  setWindowTitle(QStringLiteral("Vok database client  (version " VOK_VERSION ")"));
  setWindowIcon(MakeWindowIcon());
  setFont(WindowFont());

  controller_ = std::make_unique<run::RunController>(run::RunEnvironment{
      env_.transport, *this, *this, env_.table, page_counter_, env_.clock, env_.events,
      env_.path_style, env_.path_context});

  // Start-up steps 1 to 6; the socket was prepared by whoever made the
  // transport.
  counter_timer_.setSingleShot(true);
  counter_timer_.setInterval(PaintPacer::kIntervalMs);
  connect(&counter_timer_, &QTimer::timeout, this, &MainWindow::ShowDueCounters);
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
  if (busy_pointer_) QApplication::restoreOverrideCursor();
}

void MainWindow::BuildControls() {
  using platform::kLightGrey;
  using platform::kTeal;
  using platform::kWhite;

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
  setCentralWidget(client_);
  SetBackground(this, kTeal);

  QGroupBox* database =
      MakeFrame(client_, "DatabaseFrame", QString(), TwipsRect(120, 0, 7695, 4935), kTeal);

  QGroupBox* search = MakeFrame(database, "SearchFrame", QStringLiteral("Search"),
                                TwipsRect(240, 240, 6015, 1335), kLightGrey);
  database_box_ = new QComboBox(search);
  database_box_->setObjectName(QStringLiteral("DBComboBox"));
  database_box_->setEditable(false);
  database_box_->setGeometry(TwipsRect(720, 360, 2175, 315));
  SetBackground(database_box_, kWhite);
  for (const std::string& name : services::SortedDatabaseNames(env_.table))
    database_box_->addItem(FromBytes(name));
  MakeLabel(search, 0, QStringLiteral("For:"), TwipsRect(240, 840, 375, 255));
  search_box_ = MakeBox(search, "SearchTextBox", QString(), 0, TwipsRect(720, 840, 5055, 285),
                        kWhite);

  QGroupBox* max_links = MakeFrame(database, "MaxLinksFrame", QStringLiteral("Max Links"),
                                   TwipsRect(6360, 240, 1095, 1935), kLightGrey);
  max_links_group_ = new QButtonGroup(this);
  constexpr int kOptionWidths[] = {495, 495, 615, 615, 735, 735, 855};
  for (int i = 0; i < 7; ++i) {
    max_links_options_[i] =
        MakeOption(max_links, "MaxLinksOption", i, QString::number(config::kLinkLimits[i]),
                   TwipsRect(120, 240 + 240 * i, kOptionWidths[i], 195));
    max_links_group_->addButton(max_links_options_[i], i);
  }
  connect(max_links_group_, &QButtonGroup::idClicked, this,
          [this](int id) { max_links_index_ = id; });

  QGroupBox* skip = MakeFrame(database, "SkipLinksFrame", QStringLiteral("Skip links"),
                              TwipsRect(240, 1680, 1815, 975), kLightGrey);
  MakeLabel(skip, 1, QStringLiteral("From:"), TwipsRect(120, 240, 495, 255));
  MakeBox(skip, "FromBox", QString(), 5, TwipsRect(720, 255, 735, 285), kWhite);
  MakeLabel(skip, 2, QStringLiteral("To:"), TwipsRect(120, 600, 495, 255));
  MakeBox(skip, "ToBox", QString(), 5, TwipsRect(720, 600, 735, 300), kWhite);

  QGroupBox* where = MakeFrame(database, "WhereFrame", QStringLiteral("Where To Put Fetched Pages"),
                               TwipsRect(2160, 1680, 4095, 975), kLightGrey);
  MakeLabel(where, 3, QStringLiteral("Directory:"), TwipsRect(120, 240, 855, 255));
  MakeBox(where, "PageDirBox", QString(), 128, TwipsRect(1080, 240, 2775, 300), kWhite);
  MakeLabel(where, 4, QStringLiteral("Prefix:"), TwipsRect(120, 600, 615, 255));
  MakeBox(where, "PagePrefixBox", QString(), 128, TwipsRect(1080, 600, 2775, 300), kWhite);

  light_ = new StateLight(database);
  light_->setObjectName(QStringLiteral("StateLight"));
  light_->setGeometry(TwipsRect(6360, 2280, 1095, 975));
  connect(light_, &StateLight::clicked, this, &MainWindow::RequestSkip);

  QGroupBox* placement =
      MakeFrame(database, "Frame3", QStringLiteral("Placement of \"original page\" link"),
                TwipsRect(240, 2760, 3135, 855), kLightGrey);
  placement_group_ = new QButtonGroup(this);
  placement_options_[0] = MakeOption(placement, "PlacementOption", 0, QStringLiteral("Top of page"),
                                     TwipsRect(360, 240, 1575, 255));
  placement_options_[1] = MakeOption(placement, "PlacementOption", 1,
                                     QStringLiteral("Bottom of page"), TwipsRect(360, 480, 1575, 255));
  placement_group_->addButton(placement_options_[0], 0);
  placement_group_->addButton(placement_options_[1], 1);
  connect(placement_group_, &QButtonGroup::idClicked, this,
          [this](int id) { link_placement_ = id; });

  QGroupBox* index = MakeFrame(database, "Frame1", QStringLiteral("Name of \"fetched.htm\" file"),
                               TwipsRect(3480, 2760, 2775, 855), kLightGrey);
  MakeBox(index, "FetchedHtmText", QString(), 0, TwipsRect(480, 360, 2055, 285), kWhite);

  browser_button_ =
      MakeButton(database, "BrowserButton", QStringLiteral("Browser"), TwipsRect(6360, 3360, 1095, 375));
  connect(browser_button_, &QPushButton::clicked, this, &MainWindow::BrowserRequested);

  QGroupBox* statistics = MakeFrame(database, "StatisticsFrame", QStringLiteral("Statistics"),
                                    TwipsRect(240, 3720, 2535, 1095), kLightGrey);
  MakeLabel(statistics, 5, QStringLiteral("Links Followed:"), TwipsRect(120, 360, 1335, 255));
  links_followed_box_ = MakeBox(statistics, "LinksFollowedBox", QString(), 0,
                                TwipsRect(1560, 360, 855, 285), kLightGrey);
  MakeLabel(statistics, 6, QStringLiteral("Pages fetched:"), TwipsRect(120, 720, 1335, 255));
  pages_fetched_box_ = MakeBox(statistics, "PagesFetchedBox", QString(), 0,
                               TwipsRect(1560, 720, 855, 285), kLightGrey);
  links_followed_box_->setReadOnly(true);
  pages_fetched_box_->setReadOnly(true);

  QGroupBox* timeouts = MakeFrame(database, "TimeoutsFrame", QStringLiteral("Timeouts"),
                                  TwipsRect(2880, 3720, 1695, 1095), kLightGrey);
  MakeLabel(timeouts, 7, QStringLiteral("Database:"), TwipsRect(120, 360, 855, 255));
  MakeBox(timeouts, "DatabaseTimeoutBox", QString(), 2, TwipsRect(1080, 360, 495, 285), kWhite);
  MakeLabel(timeouts, 8, QStringLiteral("Pages:"), TwipsRect(120, 720, 615, 255));
  MakeBox(timeouts, "PageTimeoutBox", QString(), 2, TwipsRect(1080, 720, 495, 285), kWhite);

  QGroupBox* bytes = MakeFrame(database, "Frame2", QStringLiteral("Bytes per page"),
                               TwipsRect(4680, 3720, 1575, 1095), kLightGrey);
  byte_limit_box_ =
      MakeBox(bytes, "MaxDownText", QString(), 10, TwipsRect(120, 480, 1215, 285), kWhite);

  start_button_ =
      MakeButton(database, "StartButton", QStringLiteral("Start"), TwipsRect(6360, 3840, 1095, 975));
  stop_button_ =
      MakeButton(database, "StopButton", QStringLiteral("Stop"), TwipsRect(6360, 3840, 1095, 975));
  start_button_->hide();
  stop_button_->hide();
  connect(start_button_, &QPushButton::clicked, this, &MainWindow::RunSearch);
  connect(stop_button_, &QPushButton::clicked, this, &MainWindow::RequestStop);

  QGroupBox* file = MakeFrame(client_, "FileFrame", QStringLiteral("Messages"),
                              TwipsRect(120, 4920, 7695, 1095), kTeal);
  messages_ = new MessageView(file);
  messages_->setObjectName(QStringLiteral("MessagesTextBox"));
  messages_->setGeometry(TwipsRect(240, 240, 7215, 735));
  SetBackground(messages_, kLightGrey);

  // Kept for the names only: the browser conversation of this platform needs
  // no text box of its own.
  QLineEdit* dummy =
      MakeBox(client_, "DummyTextBox", QStringLiteral("Text1"), 0, TwipsRect(1080, 5760, 180, 285),
              kWhite);
  dummy->hide();

  input_frames_[0] = search;
  input_frames_[1] = skip;
  input_frames_[2] = where;
  input_frames_[3] = timeouts;
  input_frames_[4] = max_links;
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

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  connect(MakeItem(file, "SaveConfigurationMenu", QStringLiteral("&Save configuration")),
          &QAction::triggered, this, &MainWindow::SaveConfigurationRequested);
  connect(MakeItem(file, "SelectBrowserMenu", QStringLiteral("Select &Browser")),
          &QAction::triggered, this, &MainWindow::SelectBrowser);
  connect(MakeItem(file, "ExitMenu", QStringLiteral("E&xit")), &QAction::triggered, this,
          &MainWindow::ShutDown);

  QMenu* colour = bar->addMenu(QStringLiteral("&Color"));
  colour->setObjectName(QStringLiteral("ColorMenu"));
  connect(MakeItem(colour, "TextBoxesMenu", QStringLiteral("&TextBoxes")), &QAction::triggered,
          this, &MainWindow::PickTextBoxColor);
  connect(MakeItem(colour, "FramesMenu", QStringLiteral("&Frames")), &QAction::triggered, this,
          &MainWindow::PickFrameColor);
  connect(MakeItem(colour, "BackgroundMenu", QStringLiteral("&Background")), &QAction::triggered,
          this, &MainWindow::PickBackgroundColor);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  connect(MakeItem(help, "ContentsMenu", QStringLiteral("&Contents")), &QAction::triggered, this,
          &MainWindow::ShowHelp);
  help->addSeparator()->setObjectName(QStringLiteral("Null"));
  connect(MakeItem(help, "AboutMenu", QStringLiteral("&About")), &QAction::triggered, this,
          &MainWindow::ShowAbout);
}

void MainWindow::SetTabOrder() {
  static constexpr const char* kOrder[] = {
      "SearchTextBox",   "FromBox",         "ToBox",           "PageDirBox",
      "PagePrefixBox",   "LinksFollowedBox", "PagesFetchedBox", "DatabaseTimeoutBox",
      "PageTimeoutBox",  "MaxLinksOption0", "MaxLinksOption1", "MaxLinksOption2",
      "MaxLinksOption3", "MaxLinksOption4", "MaxLinksOption5", "MaxLinksOption6",
      "StopButton",      "MessagesTextBox", "DBComboBox",      "StateLight",
      "StartButton",     "BrowserButton",   "FetchedHtmText",  "MaxDownText",
      "PlacementOption0", "PlacementOption1"};
  QWidget* previous = nullptr;
  for (const char* name : kOrder) {
    QWidget* next = findChild<QWidget*>(Name(name));
    if (previous != nullptr && next != nullptr) setTabOrder(previous, next);
    if (next != nullptr) previous = next;
  }
}

void MainWindow::InstallFilters() {
  auto start = [this] { RunSearch(); };
  InstallKeyFilter(search_box_, KeyRule::kSearch, search_box_, start);
  InstallKeyFilter(database_box_, KeyRule::kServiceList, search_box_);
  for (const char* name : {"FromBox", "ToBox", "DatabaseTimeoutBox", "PageTimeoutBox"})
    InstallKeyFilter(LineEdit(name), KeyRule::kDigits, search_box_);
  for (const char* name : {"PageDirBox", "PagePrefixBox"})
    InstallKeyFilter(LineEdit(name), KeyRule::kEnterToSearch, search_box_);
  for (QWidget* display : {static_cast<QWidget*>(links_followed_box_),
                           static_cast<QWidget*>(pages_fetched_box_),
                           static_cast<QWidget*>(messages_)})
    InstallKeyFilter(display, KeyRule::kDisplay, search_box_);
  InstallTimeoutCap(LineEdit("DatabaseTimeoutBox"));
  InstallTimeoutCap(LineEdit("PageTimeoutBox"));
  for (QRadioButton* option : max_links_options_) option->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Releasing the mouse over a Max Links option sends the focus back to the
  // search field, so that Enter starts a run at once.
  if (event->type() == QEvent::MouseButtonRelease) {
    for (QRadioButton* option : max_links_options_) {
      if (watched == option) search_box_->setFocus(Qt::MouseFocusReason);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceOnScreen() {
  adjustSize();
  natural_size_ = size();
  setFixedSize(natural_size_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // The outer width, border included, is known once the platform window
  // exists.
  winId();
  const int outer_width = frameGeometry().width();
  move(area.x() + (area.width() - outer_width) / 2, area.y() + TwipsToPixels(kTopOffsetTwips));
}

void MainWindow::StartUp() {
  if (env_.load_configuration) env_.load_configuration(*this);
  show();
  search_box_->setFocus(Qt::OtherFocusReason);
  for (const char* name : {"SearchTextBox", "PagePrefixBox", "PageTimeoutBox",
                           "DatabaseTimeoutBox"}) {
    QLineEdit* box = LineEdit(name);
    box->setCursorPosition(static_cast<int>(box->text().size()));
  }
  page_counter_.Reset();
}

QLineEdit* MainWindow::LineEdit(const char* name) const {
  return findChild<QLineEdit*>(Name(name));
}

run::RunFields MainWindow::ReadFields() {
  run::RunFields fields;
  fields.search_text = FieldText("SearchTextBox");
  fields.page_prefix = FieldText("PagePrefixBox");
  fields.skip_from_text = FieldText("FromBox");
  fields.skip_to_text = FieldText("ToBox");
  fields.page_dir_text = FieldText("PageDirBox");
  fields.database_name = ToBytes(database_box_->currentText());
  fields.index_name_text = FieldText("FetchedHtmText");
  fields.database_timeout_text = FieldText("DatabaseTimeoutBox");
  fields.page_timeout_text = FieldText("PageTimeoutBox");
  fields.max_links = config::kLinkLimits[static_cast<std::size_t>(max_links_index_)];
  return fields;
}

// Read for every page: the box is kept at hand rather than looked up by name.
std::string MainWindow::ByteLimitText() { return ToBytes(byte_limit_box_->text()); }

void MainWindow::SetStateLight(platform::Colour colour, bool clickable) {
  light_->SetClickable(clickable);
  light_->SetColour(colour);
}

void MainWindow::ShowLinksFollowed(const std::string& text) {
  ShowCounter(links_followed_, text);
}

void MainWindow::ShowPagesFetched(const std::string& text) {
  ShowCounter(pages_fetched_, text);
}

void MainWindow::ShowCounter(CounterText& counter, const std::string& text) {
  counter.text = text;
  counter.due = true;
  if (!running_) {
    ShowDueCounters();
    return;
  }
  // A text box lays its text out again at every change, which the profile of
  // a run showed among the largest costs per link. During a run the window is
  // repainted at most once per interval anyway, so the boxes take the newest
  // texts once per interval; between two, no picture could show the others.
  if (!counter_timer_.isActive()) counter_timer_.start();
}

void MainWindow::ShowDueCounters() {
  counter_timer_.stop();
  for (auto [box, counter] : {std::pair{links_followed_box_, &links_followed_},
                              std::pair{pages_fetched_box_, &pages_fetched_}}) {
    if (!counter->due) continue;
    counter->due = false;
    box->setText(FromBytes(counter->text));
  }
}

void MainWindow::SetRunning(bool running) {
  running_ = running;
  // The counters' last values are shown when the run ends.
  if (!running) ShowDueCounters();
  paint_pacer_.SetActive(running);
  for (QGroupBox* frame : input_frames_) frame->setEnabled(!running);
  if (running) {
    stop_button_->show();
    start_button_->hide();
    stop_button_->setFocus(Qt::OtherFocusReason);
  } else {
    start_button_->show();
    stop_button_->hide();
    search_box_->setFocus(Qt::OtherFocusReason);
  }
}

void MainWindow::SetBusyPointer(bool busy) {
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
      target = LineEdit("PagePrefixBox");
      break;
    case run::Field::kFromBox:
      target = LineEdit("FromBox");
      break;
    case run::Field::kPageDir:
      target = LineEdit("PageDirBox");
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
  ApplyTextBoxColor(this, colour);
}

void MainWindow::SetFrameColor(platform::Colour colour) {
  frame_color_ = colour;
  ApplyFrameColor(this, colour);
}

void MainWindow::SetBackgroundColor(platform::Colour colour) {
  background_color_ = colour;
  ApplyBackgroundColor(this, colour);
}

void MainWindow::SetMaxLinksIndex(int index) {
  if (index < 0 || index >= static_cast<int>(config::kLinkLimits.size())) return;
  max_links_index_ = index;
  max_links_options_[index]->setChecked(true);
}

void MainWindow::SetLinkPlacement(int placement) {
  link_placement_ = placement;
  if (placement == 0 || placement == 1) {
    placement_options_[placement]->setChecked(true);
    return;
  }
  // An exclusive group always keeps one button checked; let go of it briefly.
  placement_group_->setExclusive(false);
  for (QRadioButton* option : placement_options_) option->setChecked(false);
  placement_group_->setExclusive(true);
}

int MainWindow::database_position() const { return database_box_->currentIndex(); }

void MainWindow::SetDatabasePosition(int position) {
  if (position >= -1 && position < database_box_->count()) database_box_->setCurrentIndex(position);
}

std::string MainWindow::FieldText(const char* name) const {
  const QLineEdit* box = LineEdit(name);
  // A counter's newest text may still wait for the next interval.
  if (box == links_followed_box_ && links_followed_.due) return links_followed_.text;
  if (box == pages_fetched_box_ && pages_fetched_.due) return pages_fetched_.text;
  return box != nullptr ? ToBytes(box->text()) : std::string();
}

void MainWindow::SetFieldText(const char* name, const std::string& text) {
  if (QLineEdit* box = LineEdit(name)) box->setText(FromBytes(text));
}

QRect MainWindow::RectTwips() const {
  const QRect outer = frameGeometry();
  return QRect(outer.x() * kTwipsPerPixel, outer.y() * kTwipsPerPixel,
               outer.width() * kTwipsPerPixel, outer.height() * kTwipsPerPixel);
}

void MainWindow::SetRectTwips(const QRect& twips) {
  // The rectangle is the outer one, border included; the window is never
  // made smaller than the size that shows every control whole, which is
  // where a file written with the designed size lands.
  const QSize border = frameGeometry().size() - size();
  const QSize client(TwipsToPixels(twips.width()) - border.width(),
                     TwipsToPixels(twips.height()) - border.height());
  setFixedSize(client.expandedTo(natural_size_));
  move(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()));
}

void MainWindow::RunSearch() { controller_->RunSearch(); }

void MainWindow::RequestStop() { controller_->RequestStop(); }

void MainWindow::RequestSkip() {
  // The light takes clicks only while it is blue; StateLight checks that.
  controller_->RequestSkip();
}

void MainWindow::SelectBrowser() {
  window::SelectBrowser(env_.dialogs, *this, &browser_path_, env_.path_style);
}

void MainWindow::PickTextBoxColor() { SetTextBoxColor(PickColor(env_.dialogs, text_box_color_)); }

void MainWindow::PickFrameColor() { SetFrameColor(PickColor(env_.dialogs, frame_color_)); }

void MainWindow::PickBackgroundColor() {
  SetBackgroundColor(PickColor(env_.dialogs, background_color_));
}

void MainWindow::ShowHelp() { help::ShowHelp(&help_form_, search_box_, this); }

void MainWindow::ShowAbout() { help::ShowAbout(env_.dialogs); }

void MainWindow::ShutDown() {
  if (shutting_down_) return;
  shutting_down_ = true;
  env_.transport.ShutDown();
  if (env_.end_program)
    env_.end_program();
  else
    EndProgramNow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  ShutDown();
}

}  // namespace vok::window
