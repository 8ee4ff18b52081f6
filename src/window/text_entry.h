#pragma once

#include <QString>
#include <QValidator>
#include <optional>

class QLineEdit;
class QMenu;

namespace vok::window {

// What a one-line box takes of a text that enters it other than by a typed
// character (a paste from the menu, Ctrl+V or the X selection's middle click,
// a drop, an input method): the typed characters have their key filter
// (key_filters.h), and this holds the same box to the same rule for the rest.
enum class EntryRule {
  // Any text, on one line: CR, LF and TAB become blanks (a CR LF pair one
  // blank), so that a pasted line break never reaches the field's value, the
  // configuration file or a request.
  kLine,
  // Digits only: a text with anything else but blanks and line breaks around
  // its digits is refused whole, as typing its characters would have
  // discarded them.
  kDigits,
};

// The text rule lets into a box for inserted, or none when the box refuses
// it.
std::optional<QString> TakenEntry(EntryRule rule, const QString& inserted);

// The rule and the length limit of a one-line box, applied to every change
// the user makes. The length is the most characters the user can bring the
// box to. Neither holds for a text the program sets: a line of the
// configuration file is shown whole, however long and whatever it holds, and
// the user can shorten it but not lengthen it. An insertion that does not
// fit is cut to the room there is, as a text box with a length limit does
// with a paste.
class TextEntry : public QValidator {
  Q_OBJECT

 public:
  // Holds box to rule and to max_length characters (0: no limit); the
  // validator belongs to box.
  TextEntry(EntryRule rule, int max_length, QLineEdit* box);

  EntryRule rule() const { return rule_; }
  void set_rule(EntryRule rule) { rule_ = rule; }
  int max_length() const { return max_length_; }

  State validate(QString& input, int& pos) const override;

 private:
  const QLineEdit* box_;
  EntryRule rule_;
  int max_length_;
  // The box's text before the change under validation.
  QString before_;
};

// Puts a TextEntry of kLine and max_length on box. No text of box, set or
// typed, is ever cut by Qt's own length limit.
void SetLengthLimit(QLineEdit* box, int max_length);

// Holds box, which SetLengthLimit has prepared, to rule.
void SetEntryRule(QLineEdit* box, EntryRule rule);

// The length limit of box, 0 for none.
int LengthLimitOf(const QLineEdit* box);

// Whether box would take any of text as a paste: false for a read-only box
// and for a text its rule refuses.
bool TakesPaste(const QLineEdit* box, const QString& text);

// The box's own context menu, its Paste entry (named "edit-paste") disabled
// unless the box takes the clipboard's text. The caller owns the menu.
QMenu* EntryContextMenu(QLineEdit* box);

// Shows EntryContextMenu instead of the box's standard menu on every context
// menu request of box.
void InstallEntryContextMenu(QLineEdit* box);

}  // namespace vok::window
