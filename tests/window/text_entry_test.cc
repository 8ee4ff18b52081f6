/*
 * Checks what one-line and digit-only fields accept when text arrives in one piece, by paste, by
 * drop or from the context menu. The first test calls the rule directly without a window; the
 * others act on the fields of a main window built by WindowRig and read the result from them. The
 * clipboard is shared by the whole application and outlives a test, so it is set anew before each
 * use.
 */
#include "window/text_entry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "support/loopback_server.h"
#include "window_rig.h"

namespace vok::window {
namespace {

using testing::WindowRig;

TEST(TakenEntry, PutsALineOnOneLineAndTakesDigitsOnlyWhole) {
  // An empty optional in taken means the text is refused as a whole, which differs from "", a text
  // that is accepted but adds nothing. CR LF counts as one break and gives one blank. For digits,
  // blanks at the ends are dropped, so " 34\r\n" gives 34, while the inner blank of "1 2" refuses
  // it.
  struct Case {
    EntryRule rule;
    const char* inserted;
    std::optional<const char*> taken;
  };
  const Case cases[] = {
      {EntryRule::kLine, "line one\nline two", "line one line two"},
      {EntryRule::kLine, "a\r\nb\rc\td", "a b c d"},
      {EntryRule::kLine, "plain", "plain"},
      {EntryRule::kDigits, "12", "12"},
      {EntryRule::kDigits, " 34\r\n", "34"},
      {EntryRule::kDigits, "", ""},
      {EntryRule::kDigits, "ab12c", std::nullopt},
      {EntryRule::kDigits, "1 2", std::nullopt},
      {EntryRule::kDigits, "-5", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QString> taken = TakenEntry(c.rule, QString::fromUtf8(c.inserted));
    // Stops here on a mismatch, because the comparison below dereferences c.taken whenever taken
    // has a value.
    ASSERT_EQ(taken.has_value(), c.taken.has_value()) << c.inserted;
    if (taken) {
      EXPECT_EQ(*taken, QString::fromUtf8(*c.taken)) << c.inserted;
    }
  }
}

// Pastes text into the field name with Ctrl+V.
void Paste(WindowRig& rig, const char* name, const char* text) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
  QLineEdit* box = rig.Box(name);
  box->setFocus();
  // Moves the cursor to the end without selecting, so the paste adds to the text and replaces none
  // of it.
  box->end(false);
  QTest::keySequence(box, QKeySequence::Paste);
}

TEST(TextEntry, APastedLineBreakBecomesABlankInEveryOneLineField) {
  WindowRig rig;
  for (const char* name : {"SearchTextBox", "PageDirBox", "PagePrefixBox", "FetchedHtmText"}) {
    rig.Box(name)->clear();
    Paste(rig, name, "line one\r\nline two\n");
    EXPECT_EQ(rig.window->FieldText(name), "line one line two ") << name;
    // "line one" and "line two" have 8 characters each, and the two breaks give one blank each:
    // 18, so the cursor stands after the pasted text.
    EXPECT_EQ(rig.Box(name)->cursorPosition(), 18) << name;
  }
  // Cut to the room there is after the line breaks have become blanks.
  rig.Box("PagePrefixBox")->setText(QString(125, u'p'));
  // The 125 characters leave room for 3 more: "a\nbcd" becomes "a bcd", and "a b" is what fits,
  // 128 in all.
  Paste(rig, "PagePrefixBox", "a\nbcd");
  EXPECT_EQ(rig.window->FieldText("PagePrefixBox"), std::string(125, 'p') + "a b");
}

TEST(TextEntry, ADigitFieldRefusesAPasteWithAnythingButDigits) {
  WindowRig rig;
  for (const char* name : {"FromBox", "ToBox", "DatabaseTimeoutBox", "PageTimeoutBox"}) {
    rig.Box(name)->clear();
    Paste(rig, name, "2");
    EXPECT_EQ(rig.window->FieldText(name), "2") << name;
    rig.Box(name)->clear();
    Paste(rig, name, "ab12c");
    EXPECT_EQ(rig.window->FieldText(name), "") << name;
    // No clear is needed before this paste, since the refused one left the field empty. It also
    // leaves "1" in FromBox, which the drops below build on.
    Paste(rig, name, "1\n");
    EXPECT_EQ(rig.window->FieldText(name), "1") << name;
  }
  // A drop is an entry like the others.
  QLineEdit* from = rig.Box("FromBox");
  for (const char* dropped : {"x9", "9"}) {
    // The drop event keeps a bare pointer to the data, so data is declared first and lives longer
    // than the event.
    auto data = std::make_unique<QMimeData>();
    data->setText(QLatin1String(dropped));
    // At the right end, after the text.
    QDropEvent drop(QPointF(from->width() - 2, from->height() / 2), Qt::CopyAction, data.get(),
                    Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(from)->event(&drop);
  }
  // "x9" was refused whole and left "1"; "9" was then added after it.
  EXPECT_EQ(rig.window->FieldText("FromBox"), "19");
}

TEST(TextEntry, TheContextMenuOffersPasteOnlyWhenTheFieldTakesTheClipboard) {
  WindowRig rig;
  // Finds the entry by its object name, which does not change with the language of the menu's
  // text. Null means the menu has no such entry.
  const auto paste_of = [](QMenu* menu) -> QAction* {
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String("edit-paste")) return action;
    return nullptr;
  };
  struct Case {
    const char* field;
    const char* clipboard;
    bool offered;
    const char* after;  // the field's text after the entry is chosen
  };
  // Three blanks hold no digits to enter, so Paste is not offered for them.
  const Case cases[] = {
      {"FromBox", "ab12c", false, ""},      {"FromBox", "   ", false, ""},
      {"FromBox", "42", true, "42"},        {"PageDirBox", "my\ndir", true, "my dir"},
      {"LinksFollowedBox", "7", false, ""},
  };
  for (const Case& c : cases) {
    rig.Box(c.field)->clear();
    QGuiApplication::clipboard()->setText(QLatin1String(c.clipboard));
    const std::unique_ptr<QMenu> menu(EntryContextMenu(rig.Box(c.field)));
    // A display field's menu has no Paste at all.
    QAction* paste = paste_of(menu.get());
    EXPECT_EQ(paste != nullptr && paste->isEnabled(), c.offered) << c.field << " " << c.clipboard;
    if (paste != nullptr && paste->isEnabled()) paste->trigger();
    EXPECT_EQ(rig.window->FieldText(c.field), c.after) << c.field << " " << c.clipboard;
  }
}

TEST(TextEntry, TheFieldsShowTheirOwnContextMenu) {
  WindowRig rig;
  QLineEdit* from = rig.Box("FromBox");
  QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
  QContextMenuEvent request(QContextMenuEvent::Mouse, from->rect().center(),
                            from->mapToGlobal(from->rect().center()));
  // The handler has to return while its menu is still open; one that waited for the menu to close
  // would not let the test reach the check below.
  QApplication::sendEvent(from, &request);
  QMenu* shown = nullptr;
  // The lambda stores the popup in shown as it tests for it, so the pointer is set once the wait
  // succeeds.
  ASSERT_TRUE(testing::LoopbackServer::WaitUntil([&] {
    return (shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr;
  }));
  bool paste_found = false;
  for (QAction* action : shown->actions()) {
    if (action->objectName() != QLatin1String("edit-paste")) continue;
    paste_found = true;
    EXPECT_FALSE(action->isEnabled());
  }
  // Without this the test would also pass for a menu that has no Paste entry, as the loop would
  // then check nothing.
  EXPECT_TRUE(paste_found);
  shown->close();
}

}  // namespace
}  // namespace vok::window
