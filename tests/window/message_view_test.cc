#include "window/message_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "window_rig.h"

namespace vok::window {
namespace {

TEST(MessageView, KeepsEveryLineByteForByteEachFollowedByCrLf) {
  MessageView view;
  const std::string lines[] = {"", "caf\xe9 \"x\"", "  a\tb <BR>", ""};
  for (const std::string& line : lines) view.LogMessage(line);
  EXPECT_EQ(view.Text(), "\r\ncaf\xe9 \"x\"\r\n  a\tb <BR>\r\n\r\n");
  ASSERT_EQ(view.line_count(), 4);
  for (long long i = 0; i < 4; ++i) EXPECT_EQ(view.Line(i), lines[i]) << i;
}

TEST(MessageView, ShowsTheNewestLineAfterEachMessageAndScrollsBackByLines) {
  MessageView view;
  view.resize(481, 49);  // the window's box
  view.show();
  // Every seventh line is far wider than the box and wraps, taller than it.
  for (int i = 0; i < 500; ++i)
    view.LogMessage(i % 7 == 3 ? std::string(300, 'w') : "line " + std::to_string(i));
  QScrollBar* bar = view.verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 499);
  EXPECT_EQ(bar->value(), 499);
  std::vector<long long> shown = view.WholeLinesShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 499);

  QTest::keyClick(&view, Qt::Key_Up);
  EXPECT_EQ(bar->value(), 498);
  bar->setValue(0);
  shown = view.WholeLinesShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0);

  // A new message brings the end back into view whatever was scrolled to.
  view.LogMessage("newest");
  shown = view.WholeLinesShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 500);
}

TEST(MessageView, SelectsWithTheMouseAndCopiesWithoutBecomingEditable) {
  testing::WindowRig rig;
  rig.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
  MessageView* log = rig.window->message_view();
  log->LogMessage("Connecting with host");
  log->LogMessage("caf\xc3\xa9 found");
  QWidget* area = log->viewport();
  const int spacing = log->fontMetrics().lineSpacing();
  // From the left of the first line to the right of the second, dragged;
  // the first lines of a log stand at its top.
  const QPoint start(1, 2 + spacing / 2);
  const QPoint end(area->width() - 1, 2 + spacing + spacing / 2);
  ASSERT_EQ(log->WholeLinesShown(), (std::vector<long long>{0, 1}));
  QTest::mousePress(area, Qt::LeftButton, {}, start);
  QMouseEvent drag(QEvent::MouseMove, end, area->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(area, &drag);
  QTest::mouseRelease(area, Qt::LeftButton, {}, end);
  EXPECT_EQ(log->SelectedText(), QStringLiteral("Connecting with host\ncaf\u00e9 found"));

  // Ctrl+C reaches the log through the window's display filter.
  QApplication::clipboard()->clear();
  QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), log->SelectedText());
  // Typing still changes nothing.
  QTest::keyClicks(log, QStringLiteral("xyz"));
  EXPECT_EQ(log->Text(), "Connecting with host\r\ncaf\xc3\xa9 found\r\n");

  // The context menu copies too, and selects everything.
  QApplication::clipboard()->clear();
  std::unique_ptr<QMenu> menu(log->MakeContextMenu());
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&Copy"));
  EXPECT_TRUE(items[0]->isEnabled());
  items[0]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), log->SelectedText());
  // A click without a drag selects nothing, and there is nothing to copy.
  QTest::mouseClick(area, Qt::LeftButton, {}, start);
  EXPECT_EQ(log->SelectedText(), QString());
  std::unique_ptr<QMenu> empty(log->MakeContextMenu());
  EXPECT_FALSE(empty->actions()[0]->isEnabled());
  EXPECT_EQ(empty->actions()[1]->text(), QStringLiteral("Select &All"));
  empty->actions()[1]->trigger();
  EXPECT_EQ(log->SelectedText(), QStringLiteral("Connecting with host\ncaf\u00e9 found"));
  QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(log->SelectedText(), QStringLiteral("Connecting with host\ncaf\u00e9 found"));
}

TEST(MessageView, ShowsWholeLinesOnlyAtTheEndAndWhenScrolledBack) {
  MessageView view;
  view.resize(481, 49);  // the window's box
  view.show();
  for (int i = 0; i < 10; ++i) view.LogMessage("line " + std::to_string(i));
  for (const int bottom : {9, 5, 2}) {
    view.verticalScrollBar()->setValue(bottom);
    const std::vector<long long> shown = view.LinesShown();
    ASSERT_FALSE(shown.empty()) << bottom;
    EXPECT_EQ(shown, view.WholeLinesShown()) << bottom;
    // Near the top the log is shown from its first line, as a text box is.
    EXPECT_GE(shown.back(), bottom);
  }
}

TEST(MessageView, MarksThatItHasTheFocus) {
  testing::WindowRig rig;
  rig.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
  MessageView* log = rig.window->message_view();
  rig.window->LogMessage("line");
  rig.Box("SearchTextBox")->setFocus(Qt::OtherFocusReason);
  const QImage plain = log->viewport()->grab().toImage();
  log->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(log->hasFocus());
  const QImage marked = log->viewport()->grab().toImage();
  // A mark of the text's colour along the edges, which the log without the
  // focus lacks.
  const QRgb mark = log->palette().color(QPalette::Text).rgb();
  int marks = 0;
  for (int x = 0; x < marked.width(); ++x)
    marks += marked.pixel(x, 0) == mark && plain.pixel(x, 0) != mark;
  EXPECT_GT(marks, marked.width() / 4);
}

}  // namespace
}  // namespace vok::window
