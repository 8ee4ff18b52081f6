#pragma once

// Headless Chromium for tests that compare how pages look: it renders an
// address (a page of a loopback server, or a stored file) into a PNG at a
// fixed window size, in a new empty profile, with everything switched off
// that would reach out of the machine by itself (updates, sync, background
// requests), and with the network closed as far as the render asks. Each
// render is bounded in time and waits in a nested event loop, so a loopback
// server on the test's thread answers the browser meanwhile.
//
//   std::string reason;
//   const std::string program = HeadlessBrowser::Find(&reason);
//   if (program.empty()) GTEST_SKIP() << reason;
//   HeadlessBrowser browser(program);
//   ASSERT_TRUE(browser.Screenshot(address, png, BrowserNetwork::kLoopbackOnly, &error)) << error;
//   const PictureDifference d = ComparePictures(png, other_png);

#include <cstdint>
#include <string>
#include <utility>

namespace vok::testing {

// What a render may reach.
enum class BrowserNetwork {
  // 127.0.0.1 alone, where the test serves the page: every other host is
  // unresolvable and every other request goes to a proxy on a closed port.
  kLoopbackOnly,
  // Nothing, loopback included: for a copy that must stand on its own.
  kClosed,
};

class HeadlessBrowser {
 public:
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;
  static constexpr int kDefaultTimeoutMs = 30000;

  // The browser to run: the program the environment variable VOK_CHROMIUM
  // names (a path, or a name looked up on PATH), else chromium on PATH.
  // Empty, with the reason in *reason, when there is none.
  static std::string Find(std::string* reason);

  explicit HeadlessBrowser(std::string program) : program_(std::move(program)) {}

  void set_window_size(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // How long a render may take before the browser is killed.
  void set_timeout_ms(int timeout_ms) { timeout_ms_ = timeout_ms; }

  // Renders address (http://127.0.0.1:PORT/... or file:///...) at the
  // window size into png_path. False, with why in *error (the end of what
  // the browser wrote on failure), when it could not start, ended with an
  // error, left no picture or had to be killed.
  bool Screenshot(const std::string& address, const std::string& png_path, BrowserNetwork network,
                  std::string* error) const;

 private:
  std::string program_;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  int timeout_ms_ = kDefaultTimeoutMs;
};

// How far two pictures differ, pixel by pixel.
struct PictureDifference {
  bool read = false;  // both pictures could be read; else why in error
  std::string error;
  std::int64_t pixels = 0;     // of the larger picture
  std::int64_t differing = 0;  // pixels whose colour differs, or that only one picture has
  double fraction() const {
    return pixels == 0 ? 1.0 : static_cast<double>(differing) / static_cast<double>(pixels);
  }
};

// Compares the PNG files a and b. Pictures of different sizes are compared
// over the larger one: a pixel that only one of them has counts as differing.
PictureDifference ComparePictures(const std::string& a_png, const std::string& b_png);

}  // namespace vok::testing
