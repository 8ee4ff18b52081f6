#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace vok::window {

// The typing rules of the window's fields. A filter sees each typed
// character before its field does; keys that type no character (arrows,
// Delete, Tab, function keys) pass it untouched.
enum class KeyRule {
  kSearch,         // Enter starts a run and is let through; all else typed normally
  kServiceList,    // every character discarded, focus to the search field
  kDigits,         // Enter: focus to the search field; digits and Backspace only
  kEnterToSearch,  // Enter: focus to the search field; all else typed normally
  kDisplay,        // every character discarded; Ctrl+C and Ctrl+A still copy and select
};

// What a filter does with one typed character.
enum class KeyAction {
  kPass,                   // the field gets it
  kDiscard,                // nobody gets it
  kDiscardAndFocusSearch,  // nobody gets it; the focus goes to the search field
  kPassAndStart,           // a run starts; then the field gets it
};

inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kBackspace = 8;

// The decision of rule for the typed character ch.
KeyAction FilterKey(KeyRule rule, char16_t ch);

// The character a key press types (Enter as 13, Backspace as 8), or none for
// a key that types nothing.
std::optional<char16_t> TypedCharacter(const QKeyEvent& event);

// Installs the filter of rule on field. search_field is where the focus
// goes; start is called for Enter under kSearch. Both must outlive field.
void InstallKeyFilter(QWidget* field, KeyRule rule, QWidget* search_field,
                      std::function<void()> start = {});

// The 60-second cap of a timeout field (config::CapTimeoutText) after every
// change of its text, typed or set; a capped text gets the caret after it.
void InstallTimeoutCap(QLineEdit* box);
// The cap applied once to box as it stands.
void ApplyTimeoutCap(QLineEdit* box);

}  // namespace vok::window
