/*
 * Checks what the window makes of keystrokes: which characters a field takes, where Enter leads,
 * how length limits work and how the timeouts are capped. The first test asks FilterKey directly,
 * rule by rule. The others send key events to the controls of a WindowRig and read back the field
 * text, the caret, the focus or the log. Text set by the program is tried beside typed text,
 * because the length limits treat the two differently while the timeout cap does not.
 */
#include "window/key_filters.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <cstring>

#include "window_rig.h"

namespace vok::window {
namespace {

using testing::WindowRig;

TEST(FilterKey, DecidesEveryRuleForEnterDigitsBackspaceAndOthers) {
  // These two arrive as control characters and not as printable ones, so they test that a rule
  // does not mistake them for text.
  constexpr char16_t kEsc = 27, kCtrlA = 1;
  using A = KeyAction;
  // One expected action for each class of key. The last one, other, has to hold for all five
  // characters tried in the loop below.
  struct Case {
    KeyRule rule;
    A enter, digit, backspace, letter, other;
  };
  // Enter is what tells the rules for text apart: the search rule passes it on and starts a run,
  // kDigits and kEnterToSearch swallow it and move the focus. The service list and display rules
  // treat every key alike.
  const Case cases[] = {
      {KeyRule::kSearch, A::kPassAndStart, A::kPass, A::kPass, A::kPass, A::kPass},
      {KeyRule::kServiceList, A::kDiscardAndFocusSearch, A::kDiscardAndFocusSearch,
       A::kDiscardAndFocusSearch, A::kDiscardAndFocusSearch, A::kDiscardAndFocusSearch},
      {KeyRule::kDigits, A::kDiscardAndFocusSearch, A::kPass, A::kPass, A::kDiscard, A::kDiscard},
      {KeyRule::kEnterToSearch, A::kDiscardAndFocusSearch, A::kPass, A::kPass, A::kPass, A::kPass},
      {KeyRule::kDisplay, A::kDiscard, A::kDiscard, A::kDiscard, A::kDiscard, A::kDiscard},
  };
  for (const Case& c : cases) {
    // The rule is an enum class, which has no stream output of its own, so it is printed as a
    // number.
    const int rule = static_cast<int>(c.rule);
    EXPECT_EQ(FilterKey(c.rule, kEnter), c.enter) << rule;
    // Both ends of the digit range and one from the middle, to catch a comparison that is off by
    // one.
    for (char16_t digit : {u'0', u'5', u'9'}) EXPECT_EQ(FilterKey(c.rule, digit), c.digit) << rule;
    EXPECT_EQ(FilterKey(c.rule, kBackspace), c.backspace) << rule;
    EXPECT_EQ(FilterKey(c.rule, u'a'), c.letter) << rule;
    // The minus sign and the point can be part of a number, yet the digits rule discards them too.
    for (char16_t other : {u' ', u'-', u'.', kEsc, kCtrlA})
      EXPECT_EQ(FilterKey(c.rule, other), c.other) << rule << " " << int(other);
  }
}

// Types keys into field, one QTest key click each.
void Type(QWidget* field, const char* keys) {
  field->setFocus();
  // The keys are added to whatever the field already holds, so a caller that wants a fresh text
  // clears it first.
  QTest::keyClicks(field, QLatin1String(keys));
}

TEST(KeyFilters, FieldsKeepToTheirCharacters) {
  WindowRig rig;
  struct Case {
    const char* field;
    const char* typed;
    const char* shown;
  };
  // In "1a -.2" the letter, the space, the minus sign and the point are dropped, leaving "12". In
  // "x99999y9" the letters go and the sixth 9 finds no room, leaving "99999". MaxDownText takes
  // letters as well, and the last two boxes only display, so nothing typed shows in them.
  const Case cases[] = {
      {"FromBox", "1a -.2", "12"},       {"ToBox", "x99999y9", "99999"},  // five digits at most
      {"DatabaseTimeoutBox", "a4", "4"}, {"PageDirBox", "d 1", "d 1"},
      {"MaxDownText", "12ab", "12ab"},   {"SearchTextBox", "a+b \"c\"", "a+b \"c\""},
      {"LinksFollowedBox", "12ab", ""},  {"PagesFetchedBox", "3", ""},
  };
  for (const Case& c : cases) {
    // Some of these fields start with a default text, which would otherwise stand in front of the
    // typed one.
    rig.Box(c.field)->clear();
    Type(rig.Box(c.field), c.typed);
    EXPECT_EQ(rig.window->FieldText(c.field), c.shown) << c.field;
  }
}

TEST(LengthLimits, HoldForTypingAndPastingButNotForTextTheProgramSets) {
  WindowRig rig;
  QLineEdit* box = rig.Box("FromBox");
  // Set by the program (a configuration line): shown whole.
  rig.window->SetFieldText("FromBox", "1234567");
  EXPECT_EQ(rig.window->FieldText("FromBox"), "1234567");
  // The user cannot lengthen it, but can shorten it.
  box->setFocus();
  box->end(false);
  // Seven characters are already beyond the limit of five, so the new digit is refused and nothing
  // of the old text is cut.
  QTest::keyClicks(box, QStringLiteral("8"));
  EXPECT_EQ(rig.window->FieldText("FromBox"), "1234567");
  // Backspace leaves six characters, which is still too many, so the 9 typed next is refused as
  // well.
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, QStringLiteral("9"));
  EXPECT_EQ(rig.window->FieldText("FromBox"), "123456");

  // A paste is cut to the room there is, where it goes in.
  box->clear();
  QTest::keyClicks(box, QStringLiteral("12"));
  box->home(false);
  // Two characters leave room for three, so "345678" is cut to "345". It goes in at the caret,
  // before the "12", and the caret ends behind it at 3.
  box->insert(QStringLiteral("345678"));
  EXPECT_EQ(rig.window->FieldText("FromBox"), "34512");
  EXPECT_EQ(box->cursorPosition(), 3);
  // Selected text makes room for what replaces it.
  box->selectAll();
  // The selection covers the whole text, so all five places count as free and "9876543" is cut to
  // "98765".
  box->insert(QStringLiteral("9876543"));
  EXPECT_EQ(rig.window->FieldText("FromBox"), "98765");

  // No length limit: as long as it comes.
  const std::string long_name(40000, 'n');
  rig.window->SetFieldText("FetchedHtmText", long_name);
  EXPECT_EQ(rig.window->FieldText("FetchedHtmText"), long_name);
}

TEST(KeyFilters, BackspaceStillDeletesInDigitFields) {
  WindowRig rig;
  rig.window->SetFieldText("FromBox", "123");
  rig.Box("FromBox")->setFocus();
  rig.Box("FromBox")->end(false);
  QTest::keyClick(rig.Box("FromBox"), Qt::Key_Backspace);
  EXPECT_EQ(rig.window->FieldText("FromBox"), "12");
}

TEST(KeyFilters, EnterMovesTheFocusToTheSearchFieldWithoutStartingARun) {
  WindowRig rig;
  for (const char* name : {"FromBox", "ToBox", "DatabaseTimeoutBox", "PageTimeoutBox", "PageDirBox",
                           "PagePrefixBox"}) {
    rig.Box(name)->setFocus();
    QTest::keyClick(rig.Box(name), Qt::Key_Return);
    // The window's own focus widget is asked, because it is kept even while the window is not the
    // active one.
    EXPECT_EQ(rig.window->focusWidget(), rig.Box("SearchTextBox")) << name;
  }
  // Enter in these two has no meaning of its own.
  for (const char* name : {"FetchedHtmText", "MaxDownText"}) {
    rig.Box(name)->setFocus();
    QTest::keyClick(rig.Box(name), Qt::Key_Return);
    EXPECT_EQ(rig.window->focusWidget(), rig.Box(name)) << name;
  }
  // A run started with an empty search field would have logged its refusal, so an empty log shows
  // that none began.
  EXPECT_EQ(rig.LogText(), "");
}

TEST(KeyFilters, EnterInTheSearchFieldStartsARun) {
  WindowRig rig;
  // The search field is empty: the run refuses at its first check, which
  // shows that Enter reached it.
  QTest::keyClick(rig.Box("SearchTextBox"), Qt::Key_Return);
  EXPECT_EQ(rig.LogText(), "No search string entered\r\n");
}

TEST(KeyFilters, ServiceListRefusesLettersAndSendsTheFocusToTheSearchField) {
  WindowRig rig;
  auto* services = rig.Find<QComboBox>("DBComboBox");
  // By default a combo box jumps to the entry that begins with a typed letter, here Webcrawler or
  // Lycos, and opens its list on a space. Both must be suppressed.
  for (const char* key : {"w", "L", "1", " "}) {
    // Repeated in every round, because the key before has sent the focus away.
    services->setFocus();
    QTest::keyClicks(services, QLatin1String(key));
    EXPECT_EQ(services->currentText(), QStringLiteral("Alta Vista")) << key;
    EXPECT_EQ(rig.window->focusWidget(), rig.Box("SearchTextBox")) << key;
  }
  // The refused keys are swallowed; they do not follow the focus into the search field.
  EXPECT_EQ(rig.window->FieldText("SearchTextBox"), "");
  // Arrow keys type nothing and still move the selection.
  services->setFocus();
  QTest::keyClick(services, Qt::Key_Down);
  EXPECT_EQ(services->currentText(), QStringLiteral("Deja News"));
}

TEST(KeyFilters, TypingIntoTheLogChangesNothing) {
  WindowRig rig;
  // Gives Backspace something it could delete; with an empty log that key would prove nothing.
  rig.window->LogMessage("line");
  window::MessageView* log = rig.window->message_view();
  log->setFocus();
  QTest::keyClicks(log, QStringLiteral("xyz"));
  QTest::keyClick(log, Qt::Key_Backspace);
  QTest::keyClick(log, Qt::Key_Return);
  EXPECT_EQ(rig.LogText(), "line\r\n");
}

TEST(TimeoutCap, CapsTwoCharacterTextsAboveSixtyTypedOrSet) {
  WindowRig rig;
  struct Case {
    const char* typed;
    const char* shown;
  };
  // "75" and "99" exceed sixty and become "60", while "60" itself stays. "05" keeps its leading
  // zero, so the text is not rewritten as a number, and "9" is a single character that is left
  // alone.
  const Case typed[] = {{"75", "60"}, {"60", "60"}, {"05", "05"}, {"9", "9"}, {"99", "60"}};
  for (const char* name : {"DatabaseTimeoutBox", "PageTimeoutBox"}) {
    for (const Case& c : typed) {
      QLineEdit* box = rig.Box(name);
      box->clear();
      Type(box, c.typed);
      EXPECT_EQ(rig.window->FieldText(name), c.shown) << name << " " << c.typed;
      // Replacing the text must leave the caret behind it, or the next key would go in at the
      // wrong place.
      EXPECT_EQ(box->cursorPosition(), static_cast<int>(std::strlen(c.shown))) << c.typed;
    }
    // The cap holds for text the program sets too, unlike the length limits.
    rig.window->SetFieldText(name, "99");
    EXPECT_EQ(rig.window->FieldText(name), "60");
    EXPECT_EQ(rig.Box(name)->cursorPosition(), 2);
    rig.window->SetFieldText(name, "7");
    EXPECT_EQ(rig.window->FieldText(name), "7");
  }
}

}  // namespace
}  // namespace vok::window
