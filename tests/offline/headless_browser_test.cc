// The instruments of the render check on their own: the pixel comparison,
// and the bounds on a browser that hangs, fails or leaves no picture (a
// shell script stands in for it, so no browser is needed).
#include "support/headless_browser.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vok::testing {
namespace {

// A picture of width x height in white, with the pixels of marks black.
std::string Picture(const TempDir& dir, const std::string& name, int width, int height,
                    const std::vector<QPoint>& marks = {}) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (const QPoint& mark : marks) image.setPixel(mark, qRgb(0, 0, 0));
  const std::string path = dir.File(name);
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  return path;
}

TEST(ComparePictures, CountsThePixelsThatDiffer) {
  TempDir dir;
  const std::string plain = Picture(dir, "plain.png", 10, 10);
  const struct {
    const char* name;
    std::string other;
    std::int64_t pixels;
    std::int64_t differing;
  } cases[] = {
      {"the same", Picture(dir, "same.png", 10, 10), 100, 0},
      {"two pixels", Picture(dir, "two.png", 10, 10, {{0, 0}, {9, 9}}), 100, 2},
      // The pixels only the larger one has count as differing.
      {"wider", Picture(dir, "wide.png", 20, 10), 200, 100},
      {"taller", Picture(dir, "tall.png", 10, 11), 110, 10},
  };
  for (const auto& c : cases) {
    const PictureDifference d = ComparePictures(plain, c.other);
    ASSERT_TRUE(d.read) << c.name << ": " << d.error;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
    EXPECT_EQ(d.differing, c.differing) << c.name;
  }
  const PictureDifference missing = ComparePictures(plain, dir.File("none.png"));
  EXPECT_FALSE(missing.read);
  EXPECT_NE(missing.error.find("none.png"), std::string::npos) << missing.error;
}

// A browser stand-in: a shell script with this body.
std::string Script(const TempDir& dir, const std::string& body) {
  const std::string path = dir.File("browser");
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  QFile::setPermissions(QString::fromStdString(path),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(HeadlessBrowser, FailsWhenTheBrowserHangsFailsOrLeavesNoPicture) {
  const struct {
    const char* name;
    std::string body;
    std::string error;
  } cases[] = {
      {"hangs", "exec sleep 60", "took longer than 1 seconds"},
      {"fails", "echo 'cannot open the display' >&2; exit 3", "cannot open the display"},
      {"no picture", "exit 0", "left no picture"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    HeadlessBrowser browser(Script(dir, c.body));
    browser.set_timeout_ms(1000);
    QElapsedTimer clock;
    clock.start();
    std::string error;
    EXPECT_FALSE(browser.Screenshot("file:///nowhere.htm", dir.File("out.png"),
                                    BrowserNetwork::kClosed, &error))
        << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_LT(clock.elapsed(), 10000) << c.name;
  }
}

// True while the process pid runs (is neither gone nor a zombie).
bool Running(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  const std::size_t state = stat.rfind(") ");
  return state != std::string::npos && stat.compare(state + 2, 1, "Z") != 0;
}

TEST(HeadlessBrowser, AHungBrowserIsKilledWithItsHelpers) {
  TempDir dir;
  HeadlessBrowser browser(
      Script(dir, "sleep 60 & echo $! > '" + dir.File("helper") + "'; exec sleep 60"));
  browser.set_timeout_ms(1000);
  std::string error;
  EXPECT_FALSE(browser.Screenshot("file:///nowhere.htm", dir.File("out.png"),
                                  BrowserNetwork::kClosed, &error));
  std::string helper = ReadFile(dir.File("helper"));
  while (!helper.empty() && helper.back() == '\n') helper.pop_back();
  ASSERT_FALSE(helper.empty());
  EXPECT_TRUE(LoopbackServer::WaitUntil([&] { return !Running(helper); })) << helper;
}

TEST(HeadlessBrowser, FindsTheProgramTheSettingNames) {
  TempDir dir;
  const std::string program = Script(dir, "exit 0");
  qputenv("VOK_CHROMIUM", QByteArray::fromStdString(program));
  std::string reason;
  EXPECT_EQ(HeadlessBrowser::Find(&reason), program);
  qputenv("VOK_CHROMIUM", QByteArray::fromStdString(dir.File("none")));
  EXPECT_EQ(HeadlessBrowser::Find(&reason), "");
  EXPECT_NE(reason.find("VOK_CHROMIUM names no program"), std::string::npos) << reason;
  qunsetenv("VOK_CHROMIUM");
}

}  // namespace
}  // namespace vok::testing
