/*
 * Builds full directory paths and the default output and configuration locations by joining
 * strings; the disk is never asked whether they exist. The overloads without a style or context
 * fill these in from the build's platform and the process's directories, read anew at each call,
 * so a change of working directory shows in the next result.
 */
#include "platform/path_rules.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/byte_text.h"
#include "platform/output_defaults.h"

namespace vok::platform {
PathStyle NativePathStyle() {
#ifdef _WIN32
  return PathStyle::kWindows;
#else
  return PathStyle::kPosix;
#endif
}

const char* Separator(PathStyle style) { return style == PathStyle::kWindows ? "\\" : "/"; }

PathContext CurrentPathContext() {
  PathContext context;
  // Qt spells paths with "/" on every platform; the Windows rules of GetFullPath join with "\".
  context.current_dir = ToBytes(QDir::toNativeSeparators(QDir::currentPath()));
  context.home_dir = ToBytes(QDir::toNativeSeparators(QDir::homePath()));
  return context;
}

std::string GetFullPath(const std::string& path, PathStyle style, const PathContext& context) {
  if (path.empty()) return context.current_dir;
  if (style == PathStyle::kWindows) {
    if (path.find(':') != std::string::npos) return path;
    // With the current directory "d:\work", "\logs" becomes "d:\logs".
    if (path[0] == '\\') return context.current_dir.substr(0, 2) + path;
    return context.current_dir + "\\" + path;
  }
  if (path[0] == '/') return path;
  if (path == "~") return context.home_dir;
  // Dropping only the "~" keeps the slash: "~/a" under "/home/u" gives "/home/u/a". "~bob" fails
  // this test and is taken as a name in the current directory.
  if (path.rfind("~/", 0) == 0) return context.home_dir + path.substr(1);
  return context.current_dir + "/" + path;
}

std::string GetFullPath(const std::string& path) {
  return GetFullPath(path, NativePathStyle(), CurrentPathContext());
}

std::string DefaultOutputDir(PathStyle style, const PathContext& context) {
  if (style == PathStyle::kWindows) return std::string("c:\\") + kDefaultOutputDirName;
  return context.home_dir + "/" + kDefaultOutputDirName;
}

std::string DefaultOutputDir() { return DefaultOutputDir(NativePathStyle(), CurrentPathContext()); }

std::string DefaultConfigDir() {
  if (NativePathStyle() == PathStyle::kWindows) return "c:\\windows";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A variable set but empty counts as unset; otherwise the folder would be "/vok".
  if (xdg != nullptr && xdg[0] != '\0') return std::string(xdg) + "/vok";
  return CurrentPathContext().home_dir + "/.config/vok";
}

std::string SiblingPath(const std::string& file, const std::string& name, PathStyle style) {
  const std::size_t last = file.find_last_of(style == PathStyle::kWindows ? "\\/:" : "/");
  if (last == std::string::npos) return name;
  return file.substr(0, last + 1) + name;
}

std::string DefaultConfigFile() {
  return DefaultConfigDir() + Separator(NativePathStyle()) + "vok.ini";
}

}  // namespace vok::platform
