#include "help/help_form.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include "help/help_text.h"
#include "platform/byte_text.h"
#include "platform/twips.h"

namespace vok::help {

using platform::TwipsRect;
using platform::TwipsToPixels;

HelpForm::HelpForm(QWidget* return_focus, QWidget* parent)
    : QDialog(parent), return_focus_(return_focus) {
  setObjectName(QStringLiteral("HelpForm"));
  setWindowTitle(QStringLiteral("VOK Help"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(TwipsToPixels(7215), TwipsToPixels(4995));
  // A dialog frame: a title and a close button, nothing that would size it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  QPalette grey;
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
  grey.setColor(QPalette::Text, Qt::black);
  setPalette(grey);
  setAutoFillBackground(true);

  help_box_ = new QPlainTextEdit(this);
  help_box_->setObjectName(QStringLiteral("HelpBox"));
  help_box_->setGeometry(TwipsRect(0, 0, 7215, 4335));
  // Nothing can be typed into it, but the caret still moves, so the text can
  // be read and scrolled with the keyboard.
  help_box_->setReadOnly(true);
  help_box_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  help_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  help_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  help_box_->setFocusPolicy(Qt::StrongFocus);

  ok_button_ = new QPushButton(QStringLiteral("OK"), this);
  ok_button_->setObjectName(QStringLiteral("Command1"));
  ok_button_->setGeometry(TwipsRect(2880, 4440, 1572, 492));
  // The window's default button: Enter outside the text box means OK.
  ok_button_->setDefault(true);
  ok_button_->setAutoDefault(true);
  connect(ok_button_, &QPushButton::clicked, this, &HelpForm::OnOk);

  setTabOrder(help_box_, ok_button_);
  help_box_->setFocus(Qt::OtherFocusReason);
}

void HelpForm::SetText(const std::string& text) {
  // The box breaks lines at LF alone; a CR before it would make a second
  // break.
  QString shown = platform::FromBytes(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  help_box_->setPlainText(shown);
  help_box_->moveCursor(QTextCursor::Start);
}

// Works before the window is shown, because its size is already fixed. On a 1920 pixel wide screen
// starting at x = 0, a 480 pixel window lands at 960 - 240 = 720. Without a screen the window is
// not moved.
void HelpForm::Centre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
}

void HelpForm::OnOk() {
  // Hidden first: while this application-modal window is visible, the window behind it cannot take
  // input.
  hide();
  if (return_focus_ != nullptr) {
    return_focus_->activateWindow();
    return_focus_->setFocus(Qt::OtherFocusReason);
  }
}

// return_focus and parent count only when a form is built; a reused form keeps its first ones. The
// focus is set at the end because a reused form may still have it on the OK button.
void ShowHelp(QPointer<HelpForm>* form, QWidget* return_focus, QWidget* parent) {
  if (form->isNull()) {
    *form = new HelpForm(return_focus, parent);
    (*form)->Centre();
  }
  (*form)->SetText(ComposeHelpText());
  (*form)->show();
  (*form)->raise();
  (*form)->activateWindow();
  (*form)->help_box()->setFocus(Qt::OtherFocusReason);
}

}  // namespace vok::help
