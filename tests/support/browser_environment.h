#pragma once

// One headless browser for every test of a program that renders pages:
// registered as a GoogleTest environment, it finds the browser once, and
// where there is none it skips every test with one message.
//
//   const auto* const kEnvironment =
//       ::testing::AddGlobalTestEnvironment(new BrowserEnvironment(renders_dir));
//   const std::string png = BrowserEnvironment::Render(address, "name", BrowserNetwork::kClosed);

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "support/headless_browser.h"

namespace vok::testing {

class BrowserEnvironment : public ::testing::Environment {
 public:
  // The pictures go to renders_dir, which stays for a developer to look at.
  explicit BrowserEnvironment(std::string renders_dir) { renders() = std::move(renders_dir); }

  void SetUp() override {
    std::string reason;
    const std::string program = HeadlessBrowser::Find(&reason);
    if (program.empty()) GTEST_SKIP() << "no browser to render pages with: " << reason;
    browser() = std::make_unique<HeadlessBrowser>(program);
    QDir().mkpath(QString::fromStdString(renders()));
  }
  void TearDown() override { browser().reset(); }

  // Renders address into renders_dir/name.png; that file's path. A failed
  // render fails the test.
  static std::string Render(const std::string& address, const std::string& name,
                            BrowserNetwork network) {
    const std::string png = renders() + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(browser()->Screenshot(address, png, network, &error)) << error;
    return png;
  }

  static std::unique_ptr<HeadlessBrowser>& browser() {
    static std::unique_ptr<HeadlessBrowser> instance;
    return instance;
  }

 private:
  static std::string& renders() {
    static std::string dir;
    return dir;
  }
};

inline std::string FileAddress(const std::string& path) { return "file://" + path; }

}  // namespace vok::testing
