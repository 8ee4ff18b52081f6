#pragma once

#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>

#include "program/program_core.h"
#include "support/scripted_dialogs.h"
#include "window/main_window.h"
#include "window/message_view.h"

namespace vok::testing {

// A started main window over the program core the vok program builds (the
// real socket and transport), with scripted dialogs and an end-of-program
// hook that only counts, so a test can choose Exit and look at what
// happened.
struct WindowRig {
  // real_end: Exit and closing end the process, as in the program.
  // settings: the window's settings store, none when null.
  explicit WindowRig(const settings::NetworkSettings& network = {}, bool real_end = false,
                     config::SettingsStore* settings = nullptr)
      : core(network) {
    window = std::make_unique<window::MainWindow>(
        window::WindowEnvironment{core.transport,
                                  core.table,
                                  core.ControllerMaker(),
                                  dialogs,
                                  platform::NativePathStyle(),
                                  {},
                                  real_end ? std::function<void()>() : [this] { ++ended; },
                                  {},
                                  settings});
    window->StartUp();
  }

  QLineEdit* Box(const char* name) const {
    return window->findChild<QLineEdit*>(QLatin1String(name));
  }
  template <typename T = QWidget>
  T* Find(const char* name) const {
    return window->findChild<T*>(QLatin1String(name));
  }
  // The log as the window holds it: every line followed by CR LF.
  std::string LogText() const { return window->message_view()->Text(); }

  program::ProgramCore core;
  ScriptedDialogs dialogs;
  int ended = 0;
  std::unique_ptr<window::MainWindow> window;
};

}  // namespace vok::testing
