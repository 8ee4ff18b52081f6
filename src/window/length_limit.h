#pragma once

#include <QValidator>

class QLineEdit;

namespace vok::window {

// The most characters the user can bring a text box to. The limit holds for
// what is typed and pasted, never for a text the program sets: a line of the
// configuration file is shown whole, however long, and the user can shorten
// it but not lengthen it. An insertion that does not fit is cut to the room
// there is, as a text box with a length limit does with a paste.
class LengthLimit : public QValidator {
  Q_OBJECT

 public:
  // Limits box to max_length characters; the limit belongs to box.
  LengthLimit(int max_length, QLineEdit* box);

  int max_length() const { return max_length_; }

  State validate(QString& input, int& pos) const override;

 private:
  const QLineEdit* box_;
  int max_length_;
  // The box's text before the change under validation.
  QString before_;
};

// Puts a LengthLimit of max_length on box. No text of box, set or typed, is
// ever cut by Qt's own length limit.
void SetLengthLimit(QLineEdit* box, int max_length);

// The length limit of box, 0 for none.
int LengthLimitOf(const QLineEdit* box);

}  // namespace vok::window
