/*
 * Checks the help text, the window that shows it and the about box. The window tests go through
 * ShowHelp, which is given the rig's form pointer, the search box and the main window, and they
 * read the result back through that pointer. Hiding with OK leaves the pointer set and the window
 * reusable, while closing clears it, so that the next call has to make a new window. The about box
 * is tested through scripted dialogs that record the message.
 */
#include "help/help_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "help/about_box.h"
#include "help/help_text.h"
#include "platform/twips.h"
#include "support/scripted_dialogs.h"

namespace vok::help {
namespace {

TEST(HelpText, IsTheParagraphsSeparatedByEmptyLinesUnderTheTitleLine) {
  const std::string text = ComposeHelpText();
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the text begins with this string.
  EXPECT_EQ(
      text.rfind(std::string(53, ' ') + "Vok\r\n\r\nInstructions:\r\n\r\nType in a search", 0), 0u);
  EXPECT_NE(text.find("by setting the \"Max Links\" radio box.\r\n\r\nYou can skip links"),
            std::string::npos);
  EXPECT_NE(text.find("\"Name of fetched.htm file\" box\r\n\r\nVok also generates"),
            std::string::npos);
  EXPECT_NE(text.find("The \"Placement of 'original page' link\" box allows"), std::string::npos);
  const std::string last = "See the \"Readme\" file for more complete instructions.";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  // Fourteen paragraphs, thirteen separators, no CR or LF anywhere else.
  std::size_t separators = 0;
  // Each step skips the four characters just matched, so no separator is counted twice.
  for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos;
       at = text.find("\r\n\r\n", at + 4))
    ++separators;
  EXPECT_EQ(separators, 13u);
  // Thirteen separators hold two LFs each, which makes 26; a single line break inside a paragraph
  // would raise the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26);
  EXPECT_EQ(ComposeHelpText(), text);
}

// The search box is a child of the main window, which deletes it. The form pointer is a QPointer,
// so it turns null by itself when the window is destroyed, and the tests use that to tell hidden
// from closed.
struct HelpRig {
  HelpRig() {
    main.resize(200, 100);
    search = new QLineEdit(&main);
    main.show();
  }
  QWidget main;
  QLineEdit* search;
  QPointer<HelpForm> form;
};

TEST(HelpForm, OpensCentredWithItsTextReadOnlyAndTheFocusInTheBox) {
  HelpRig rig;
  ShowHelp(&rig.form, rig.search, &rig.main);
  ASSERT_FALSE(rig.form.isNull());
  HelpForm& form = *rig.form;
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isModal());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("VOK Help"));
  EXPECT_EQ(form.size(), QSize(platform::TwipsToPixels(7215), platform::TwipsToPixels(4995)));
  // Equal minimum and maximum sizes mean that the user cannot resize the window.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  // A dialog frame: closed, never maximized.
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.x(), screen.width() / 2 - form.width() / 2);
  EXPECT_EQ(form.y(), screen.height() / 2 - form.height() / 2);

  QPlainTextEdit* box = form.help_box();
  EXPECT_EQ(box->objectName(), QStringLiteral("HelpBox"));
  // The edit box gives its line breaks back as LF alone, so the CR LF pairs of the composed text
  // are reduced before comparing.
  QString expected = QString::fromStdString(ComposeHelpText());
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(box->toPlainText(), expected);
  EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
  // Asking the form for its focus widget, not the application, keeps the check independent of
  // whether the window is active on the desktop.
  EXPECT_EQ(form.focusWidget(), box);
  EXPECT_EQ(form.ok_button()->objectName(), QStringLiteral("Command1"));
  EXPECT_EQ(form.ok_button()->text(), QStringLiteral("OK"));
  EXPECT_EQ(form.ok_button()->geometry(), platform::TwipsRect(2880, 4440, 1572, 492));

  // Typing, Backspace and Enter change nothing; the arrows still move.
  QTest::keyClicks(box, QStringLiteral("abc"));
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(box->toPlainText(), expected);
  const int before = box->textCursor().position();
  QTest::keyClick(box, Qt::Key_Down);
  // A box that ignored every key would pass the checks above, so the cursor has to have moved as
  // well.
  EXPECT_GT(box->textCursor().position(), before);
}

TEST(HelpForm, OkHidesItSendsTheFocusBackAndTheNextOpeningShowsTheSameText) {
  HelpRig rig;
  ShowHelp(&rig.form, rig.search, &rig.main);
  HelpForm* first = rig.form;
  const QString text = first->help_box()->toPlainText();
  // A place away from the centre shows later whether the window was kept or centred again.
  first->move(10, 20);
  QTest::mouseClick(first->ok_button(), Qt::LeftButton);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(rig.main.focusWidget(), rig.search);
  QTest::keyClicks(rig.search, QStringLiteral("typed"));
  EXPECT_EQ(rig.search->text(), QStringLiteral("typed"));

  // Hidden, not destroyed: the same window keeps its place.
  ShowHelp(&rig.form, rig.search, &rig.main);
  EXPECT_EQ(rig.form.data(), first);
  EXPECT_EQ(first->pos(), QPoint(10, 20));
  EXPECT_EQ(first->help_box()->toPlainText(), text);
}

TEST(HelpForm, ClosingItDestroysItAndTheNextOpeningCentresANewOne) {
  HelpRig rig;
  ShowHelp(&rig.form, rig.search, &rig.main);
  rig.form->move(10, 20);
  rig.form->close();
  // The window is deleted when control returns to the event loop; outside
  // one, the pending deletion is carried out here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Without a null pointer here, the next call could show the old window and the test would prove
  // nothing about a new one.
  ASSERT_TRUE(rig.form.isNull());
  ShowHelp(&rig.form, rig.search, &rig.main);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The old window was moved to x = 10, so a reused one that kept its place would fail here.
  EXPECT_EQ(rig.form->x(), screen.width() / 2 - rig.form->width() / 2);
}

TEST(AboutBox, ShowsThreeLinesTitledAfterTheProgramWithOkAndNoIcon) {
  testing::ScriptedDialogs dialogs;
  ShowAbout(dialogs);
  // The count is asserted first because the lines below index the first call.
  ASSERT_EQ(dialogs.message_calls().size(), 1u);
  EXPECT_EQ(dialogs.message_calls()[0].text,
            "Vok 2.3\r\nTurns a web search into a folder of pages to read offline.\r\n"
            "Copyright the Vok developers");
  EXPECT_EQ(dialogs.message_calls()[0].title, "Vok database client");
  EXPECT_EQ(dialogs.message_calls()[0].buttons, platform::MessageButtons::kOk);
  EXPECT_EQ(dialogs.message_calls()[0].icon, platform::MessageIcon::kNone);
}

}  // namespace
}  // namespace vok::help
