#pragma once

#include <QWidget>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "window/control_table.h"

namespace vok::window {

// The controls built from the rows of a control table, one for each row, in
// row order. The controls belong to their containers; this only points at
// them.
class BuiltControls {
 public:
  BuiltControls() = default;
  BuiltControls(std::span<const ControlRow> rows, std::vector<QWidget*> controls)
      : rows_(rows), controls_(std::move(controls)) {}

  // The control of the row named name, or null when no row has that name.
  QWidget* Find(std::string_view name) const;
  // The control of the row named name as the class its kind builds. A name
  // the table lacks, or a class that does not fit, is a fault of the table
  // and ends the program with a message.
  template <typename T>
  T* Get(std::string_view name) const {
    T* control = qobject_cast<T*>(Find(name));
    if (control == nullptr) Missing(name);
    return control;
  }

 private:
  [[noreturn]] static void Missing(std::string_view name);

  std::span<const ControlRow> rows_;
  std::vector<QWidget*> controls_;
};

// Builds the controls of rows under client: each gets its row's name as its
// object name, its container (a row before it, or client), its caption or
// text, its rectangle in pixels (15 twips to the pixel), its length limit
// for typing (TextEntry), its own context menu and, unless it draws itself, its background
// colour.
BuiltControls BuildControlTable(std::span<const ControlRow> rows, QWidget* client);

}  // namespace vok::window
