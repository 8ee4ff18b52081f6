#include "window/text_entry.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <limits>

namespace vok::window {

namespace {

// A character that ends a line or moves to a tab stop: it has no place in a
// one-line box.
bool BreaksTheLine(QChar ch) {
  const char16_t code = ch.unicode();
  return code == u'\r' || code == u'\n' || code == u'\t' || code == 0x2028 || code == 0x2029;
}

bool IsDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

QString OnOneLine(const QString& text) {
  QString line;
  line.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A CR LF pair is one line break.
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    line += BreaksTheLine(text.at(i)) ? QChar(u' ') : text.at(i);
  }
  return line;
}

// Shows EntryContextMenu for the box it watches.
class ContextMenuFilter : public QObject {
 public:
  explicit ContextMenuFilter(QLineEdit* box) : QObject(box), box_(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::ContextMenu)
      return QObject::eventFilter(watched, event);
    QMenu* menu = EntryContextMenu(box_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }

 private:
  QLineEdit* box_;
};

}  // namespace

std::optional<QString> TakenEntry(EntryRule rule, const QString& inserted) {
  const QString line = OnOneLine(inserted);
  if (rule == EntryRule::kLine) return line;
  const QString digits = line.trimmed();
  if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  return digits;
}

TextEntry::TextEntry(EntryRule rule, int max_length, QLineEdit* box)
    : QValidator(box), box_(box), rule_(rule), max_length_(max_length), before_(box->text()) {
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State TextEntry::validate(QString& input, int& pos) const {
  // A text the program sets leaves the box unmodified: it is taken whole.
  if (!box_->isModified()) return Acceptable;
  // What the edit inserted lies between what it kept of the text before it
  // and after it.
  qsizetype head = 0;
  const qsizetype shorter = std::min(input.size(), before_.size());
  while (head < shorter && input.at(head) == before_.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head &&
         input.at(input.size() - 1 - tail) == before_.at(before_.size() - 1 - tail))
    ++tail;
  qsizetype inserted_end = input.size() - tail;
  const QString inserted = input.mid(head, inserted_end - head);
  const std::optional<QString> taken = TakenEntry(rule_, inserted);
  if (!taken) return Invalid;
  if (*taken != inserted) {
    input.replace(head, inserted_end - head, *taken);
    const qsizetype shift = taken->size() - inserted.size();
    if (pos >= inserted_end)
      pos = static_cast<int>(pos + shift);
    else if (pos > head + taken->size())
      pos = static_cast<int>(head + taken->size());
    inserted_end += shift;
  }

  // The text the box may hold: the limit, or a longer text it already holds.
  if (max_length_ <= 0) return Acceptable;
  const qsizetype room = std::max<qsizetype>(max_length_, before_.size());
  if (input.size() <= room) return Acceptable;
  // The end of the insertion goes.
  const qsizetype excess = input.size() - room;
  if (inserted_end - head < excess) return Invalid;
  input.remove(inserted_end - excess, excess);
  if (pos > inserted_end - excess)
    pos = static_cast<int>(std::max(inserted_end - excess, pos - excess));
  return Acceptable;
}

void SetLengthLimit(QLineEdit* box, int max_length) {
  box->setMaxLength(std::numeric_limits<int>::max());
  box->setValidator(new TextEntry(EntryRule::kLine, max_length, box));
}

void SetEntryRule(QLineEdit* box, EntryRule rule) {
  // A const validator is all QLineEdit hands out; this one belongs to box.
  if (auto* entry = qobject_cast<TextEntry*>(const_cast<QValidator*>(box->validator())))
    entry->set_rule(rule);
}

int LengthLimitOf(const QLineEdit* box) {
  const auto* entry = qobject_cast<const TextEntry*>(box->validator());
  return entry != nullptr ? entry->max_length() : 0;
}

bool TakesPaste(const QLineEdit* box, const QString& text) {
  if (box->isReadOnly() || text.isEmpty()) return false;
  const auto* entry = qobject_cast<const TextEntry*>(box->validator());
  if (entry == nullptr) return true;
  const std::optional<QString> taken = TakenEntry(entry->rule(), text);
  return taken && !taken->isEmpty();
}

QMenu* EntryContextMenu(QLineEdit* box) {
  QMenu* menu = box->createStandardContextMenu();
  const QString clipboard = QGuiApplication::clipboard()->text();
  for (QAction* action : menu->actions()) {
    // The entry's caption, without the shortcut Qt writes after a tab.
    if (action->text().section(u'\t', 0, 0) != QLineEdit::tr("&Paste")) continue;
    action->setObjectName(QStringLiteral("edit-paste"));
    action->setEnabled(TakesPaste(box, clipboard));
  }
  return menu;
}

void InstallEntryContextMenu(QLineEdit* box) {
  box->installEventFilter(new ContextMenuFilter(box));
}

}  // namespace vok::window
