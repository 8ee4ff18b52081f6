#!/usr/bin/env bash
# script/check-tree against a violation planted in a scratch copy of the tree:
# each plant_NAME function below is one case (tests/tree/CMakeLists.txt makes
# a ctest of each), which changes the copy and says what the check must
# answer: `expect_failure TEXT`, a failure whose output holds TEXT (the
# planted file, or why nothing could be checked), or `expect_success`. The
# copy's own files pass (plant_clean), so a failure is the planted one's.
#
#   tests/tree/check_tree_test.sh SOURCE_DIR NAME
set -euo pipefail
source_dir=$1
name=$2

plant() {  # FILE LINE...: writes the lines into FILE of the copy
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
append() {  # FILE LINE...: adds the lines to the end of FILE of the copy
  local file=$1
  shift
  printf '%s\n' "$@" >>"$file"
}
expect_failure() { expected=$1; }
expect_success() { expected=""; }

plant_clean() { expect_success; }
plant_include_up() {
  plant src/services/planted.cc '#include "run/transport.h"'
  expect_failure src/services/planted.cc
}
plant_include_across() {
  plant src/output/planted.cc '#include "services/link_list.h"'
  expect_failure src/output/planted.cc
}
plant_relative_include() {
  plant src/run/planted.cc '#include "../program/program_core.h"'
  expect_failure src/run/planted.cc
}
plant_include_from_own_folder() {
  # Found beside the file, so it reaches platform/qt from the interfaces.
  plant src/platform/planted.cc '#include "qt/fd_socket.h"'
  expect_failure src/platform/planted.cc
}
plant_interfaces_include_qt() {
  plant src/platform/planted.h '#include "platform/qt/fd_socket.h"'
  expect_failure src/platform/planted.h
}
plant_include_without_blank() {
  plant src/run/planted.cc '#include"window/main_window.h"'
  expect_failure src/run/planted.cc
}
plant_include_in_hpp() {
  plant src/run/planted.hpp '#  include "window/main_window.h"'
  expect_failure src/run/planted.hpp
}
plant_angle_include_up() {
  plant src/run/planted.cc '#include <window/main_window.h>'
  expect_failure src/run/planted.cc
}
plant_widgets_class_header() {
  plant src/run/planted.cc '#include <QWidget>'
  expect_failure src/run/planted.cc
}
plant_widgets_lower_case_header() {
  plant src/run/planted.cc '#include <QtWidgets/qwidget.h>'
  expect_failure src/run/planted.cc
}
plant_widgets_bare_lower_case_header() {
  plant src/config/planted.cc '#include <qwidget.h>'
  expect_failure src/config/planted.cc
}
plant_widgets_module_header() {
  plant src/output/planted.cc '#include <QtWidgets>'
  expect_failure src/output/planted.cc
}
plant_folder_outside_layers() {
  plant src/planted/planted.cc '#include "platform/socket.h"'
  expect_failure src/planted/planted.cc
}
plant_widgets_link() {
  append src/run/CMakeLists.txt 'target_link_libraries(vok_run' '  PUBLIC Qt6::Widgets)'
  expect_failure src/run/CMakeLists.txt
}
plant_dialogs_link() {
  append src/cli/CMakeLists.txt 'target_link_libraries(vok_cli PRIVATE vok_platform_widgets)'
  expect_failure src/cli/CMakeLists.txt
}
plant_widgets_link_of_core_test() {
  append tests/run/CMakeLists.txt \
    'vok_add_test(planted_test LABEL unit SOURCES planted_test.cc LIBS vok_run Qt6::Widgets)'
  expect_failure tests/run/CMakeLists.txt
}
plant_allowed_includes() {
  # The real implementations above the interfaces, and QtGui's header that
  # QtWidgets forwards.
  plant src/program/planted.cc '#include "platform/qt/fd_socket.h"' '#include <qaction.h>' \
    '#include "run/transport.h"' '#include "program_core.h"'
  append tests/run/CMakeLists.txt \
    'vok_add_test(planted_test GUI LABEL window SOURCES planted_test.cc LIBS vok_run Qt6::Widgets)'
  expect_success
}
plant_no_git() {
  # Every program of the PATH but git.
  local dir bin=$scratch_bin
  mkdir -p "$bin"
  for dir in $(echo "${PATH//:/ }" | xargs -n1 realpath -e 2>/dev/null | sort -u); do
    find "$dir" -maxdepth 1 ! -name git ! -type d -exec ln -sf -t "$bin" {} + 2>/dev/null || true
  done
  check_path=$bin
  expect_failure "git not found"
}
plant_not_a_checkout() {
  checkout=""
  expect_failure "not a git checkout"
}

if ! declare -F "plant_$name" >/dev/null; then
  echo "check_tree_test: no case $name" >&2
  exit 2
fi
work=$(mktemp -d)
# A checkout around the scratch folder must not be taken for its own.
export GIT_CEILING_DIRECTORIES=$work
trap 'rm -rf "$work"' EXIT
copy=$work/tree
scratch_bin=$work/bin
mkdir -p "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$copy" -xf -
checkout=1
check_path=$PATH
cd "$copy"
"plant_$name"
[ -z "$checkout" ] || { git -c init.defaultBranch=main init -q . && git add -A; }

status=0
output=$(PATH=$check_path script/check-tree layers 2>&1) || status=$?
if [ -z "$expected" ]; then
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output"
    echo "check_tree_test: $name: script/check-tree failed where it should pass" >&2
    exit 1
  fi
elif [ "$status" -eq 0 ] || [[ $output != *"$expected"* ]]; then
  printf '%s\n' "$output"
  echo "check_tree_test: $name: script/check-tree passed, or failed without naming \"$expected\"" >&2
  exit 1
fi
printf '%s\n' "$output"
