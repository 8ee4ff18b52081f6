#include "window/key_filters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <utility>

#include "config/timeout_cap.h"
#include "platform/byte_text.h"

namespace vok::window {

namespace {

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// Carries out the rule of one field on its key presses.
class KeyFilter : public QObject {
 public:
  KeyFilter(KeyRule rule, QWidget* search_field, std::function<void()> start, QObject* parent)
      : QObject(parent), rule_(rule), search_field_(search_field), start_(std::move(start)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Selecting and copying change no text: a display field leaves them to
    // its control.
    if (rule_ == KeyRule::kDisplay &&
        (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll)))
      return false;
    const std::optional<char16_t> ch = TypedCharacter(key);
    if (!ch) return false;
    switch (FilterKey(rule_, *ch)) {
      case KeyAction::kPass:
        return false;
      case KeyAction::kDiscard:
        return true;
      case KeyAction::kDiscardAndFocusSearch:
        if (search_field_ != nullptr) search_field_->setFocus(Qt::OtherFocusReason);
        return true;
      case KeyAction::kPassAndStart:
        // The whole run happens inside this call; the Enter reaches the
        // field only after it, and a one-line field inserts nothing for it.
        if (start_) start_();
        return false;
    }
    return false;
  }

 private:
  KeyRule rule_;
  QWidget* search_field_;
  std::function<void()> start_;
};

}  // namespace

KeyAction FilterKey(KeyRule rule, char16_t ch) {
  switch (rule) {
    case KeyRule::kSearch:
      return ch == kEnter ? KeyAction::kPassAndStart : KeyAction::kPass;
    case KeyRule::kServiceList:
      return KeyAction::kDiscardAndFocusSearch;
    case KeyRule::kDigits:
      if (ch == kEnter) return KeyAction::kDiscardAndFocusSearch;
      return IsDigit(ch) || ch == kBackspace ? KeyAction::kPass : KeyAction::kDiscard;
    case KeyRule::kEnterToSearch:
      return ch == kEnter ? KeyAction::kDiscardAndFocusSearch : KeyAction::kPass;
    case KeyRule::kDisplay:
      return KeyAction::kDiscard;
  }
  return KeyAction::kPass;
}

std::optional<char16_t> TypedCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kEnter;
    case Qt::Key_Backspace:
      return kBackspace;
    // These type a control character on some platforms but are editing and
    // navigation keys, not typed characters.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return std::nullopt;
    default:
      break;
  }
  // A key held with Ctrl (without Alt, which some layouts need for
  // characters) is a shortcut whatever text the platform gives it.
  const Qt::KeyboardModifiers held = event.modifiers();
  if ((held & Qt::ControlModifier) && !(held & Qt::AltModifier)) return std::nullopt;
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  // Any other control character comes from a shortcut (Ctrl+V pastes, Ctrl+A
  // selects, Esc closes): the field carries it out, and whatever text it
  // brings in goes through the field's entry rule (text_entry.h).
  if (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F) return std::nullopt;
  return text.at(0).unicode();
}

void InstallKeyFilter(QWidget* field, KeyRule rule, QWidget* search_field,
                      std::function<void()> start) {
  field->installEventFilter(new KeyFilter(rule, search_field, std::move(start), field));
}

void ApplyTimeoutCap(QLineEdit* box) {
  const std::string text = platform::ToBytes(box->text());
  const std::string capped = config::CapTimeoutText(text);
  if (capped == text) return;
  // setText changes the text again; the cap then finds "60" and stops.
  box->setText(platform::FromBytes(capped));
  box->setCursorPosition(static_cast<int>(box->text().size()));
}

void InstallTimeoutCap(QLineEdit* box) {
  QObject::connect(box, &QLineEdit::textChanged, box, [box] { ApplyTimeoutCap(box); });
}

}  // namespace vok::window
