#pragma once

#include <string>

namespace vok::platform {

// The one place that knows how paths are written on each platform. The rules
// are pure functions of their inputs, so both styles are tested everywhere.
enum class PathStyle {
  kPosix,    // "/" separator; "~/" is the home directory
  kWindows,  // "\" separator; drive letters
};

// The style of the platform this program was built for.
PathStyle NativePathStyle();

// "/" or "\".
const char* Separator(PathStyle style);

// What the process knows about where it stands.
struct PathContext {
  std::string current_dir;  // full path of the working directory
  std::string home_dir;     // full path of the home directory (POSIX only)
};

// The context of this process: its working directory and home directory.
PathContext CurrentPathContext();

// The full form of a directory path.
// POSIX: empty gives the current directory; a path beginning with "/" is kept;
// "~" alone or a leading "~/" stands for the home directory; anything else is
// current directory + "/" + path.
// Windows: empty gives the current directory; a path containing ":" is kept;
// a path beginning with "\" gets the current directory's drive (its first two
// characters) in front; anything else is current directory + "\" + path.
// Nothing else is normalised: trailing separators, "." and ".." stay.
std::string GetFullPath(const std::string& path, PathStyle style, const PathContext& context);

// GetFullPath with the native style and this process's context.
std::string GetFullPath(const std::string& path);

// The default output directory shown in the directory field: "~/vokout" on
// POSIX (expanded to the home directory), "c:\vokout" on Windows.
std::string DefaultOutputDir(PathStyle style, const PathContext& context);
std::string DefaultOutputDir();

// The default configuration file: on POSIX $XDG_CONFIG_HOME/vok/vok.ini, else
// ~/.config/vok/vok.ini; on Windows "c:\windows\vok.ini".
std::string DefaultConfigFile();

// The folder that holds the default configuration file.
std::string DefaultConfigDir();

// The file called name in the folder of file: file up to and including its
// last separator, then name; just name when file has no folder part (both
// are then taken from the current directory). POSIX separates with "/";
// Windows with "\" or "/", and a drive ("c:") is a folder part too.
std::string SiblingPath(const std::string& file, const std::string& name, PathStyle style);

}  // namespace vok::platform
