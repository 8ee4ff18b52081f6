#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace vok::help {

// The help window: a read-only, scrollable text and an OK button, on a
// light grey dialog frame of fixed size. OK hides it and sends the focus back
// to the main window's search field; the window's own close command
// destroys it, so the next opening builds and centres a new one.
class HelpForm : public QDialog {
  Q_OBJECT

 public:
  // return_focus gets the focus after OK; it may be null.
  explicit HelpForm(QWidget* return_focus, QWidget* parent = nullptr);

  // Replaces the whole text of the box with text (lines ending in CR LF).
  void SetText(const std::string& text);
  // Places the window in the middle of its screen.
  void Centre();

  QPlainTextEdit* help_box() const { return help_box_; }
  QPushButton* ok_button() const { return ok_button_; }

 private:
  void OnOk();

  QPointer<QWidget> return_focus_;
  QPlainTextEdit* help_box_;
  QPushButton* ok_button_;
};

// The help handler: composes the text, builds the window if *form holds
// none (centring it then), fills it and shows it modally without blocking
// the caller: the rest of the program takes no input until it is hidden or
// closed. *form keeps the window between openings.
void ShowHelp(QPointer<HelpForm>* form, QWidget* return_focus, QWidget* parent);

}  // namespace vok::help
