#include "window/length_limit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace vok::window {

LengthLimit::LengthLimit(int max_length, QLineEdit* box)
    : QValidator(box), box_(box), max_length_(max_length), before_(box->text()) {
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State LengthLimit::validate(QString& input, int& pos) const {
  // The text the box may hold: the limit, or a longer text it already holds.
  const qsizetype room = std::max<qsizetype>(max_length_, before_.size());
  // A text the program sets leaves the box unmodified: it is taken whole.
  if (input.size() <= room || !box_->isModified()) return Acceptable;
  // What the edit inserted lies between what it kept of the text before it
  // and after it; the end of the insertion goes.
  qsizetype head = 0;
  const qsizetype shorter = std::min(input.size(), before_.size());
  while (head < shorter && input.at(head) == before_.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head &&
         input.at(input.size() - 1 - tail) == before_.at(before_.size() - 1 - tail))
    ++tail;
  const qsizetype excess = input.size() - room;
  const qsizetype inserted_end = input.size() - tail;
  if (inserted_end - head < excess) return Invalid;
  input.remove(inserted_end - excess, excess);
  if (pos > inserted_end - excess)
    pos = static_cast<int>(std::max(inserted_end - excess, pos - excess));
  return Acceptable;
}

void SetLengthLimit(QLineEdit* box, int max_length) {
  box->setMaxLength(std::numeric_limits<int>::max());
  if (max_length > 0) box->setValidator(new LengthLimit(max_length, box));
}

int LengthLimitOf(const QLineEdit* box) {
  const auto* limit = qobject_cast<const LengthLimit*>(box->validator());
  return limit != nullptr ? limit->max_length() : 0;
}

}  // namespace vok::window
