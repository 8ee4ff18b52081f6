#include "window/message_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vok::window
