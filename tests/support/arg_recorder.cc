// A stand-in for a browser program in the tests of program starting: it
// writes the number of its arguments and then each argument on a line of its
// own into the file named by VOK_ARG_RECORD, then ends. The file appears
// whole (written aside, then renamed), so a test may wait for it to exist.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("VOK_ARG_RECORD");
  if (record == nullptr || record[0] == '\0') return 2;
  const std::string part = std::string(record) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << (argc - 1) << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    if (!out) return 1;
  }
  return std::rename(part.c_str(), record) == 0 ? 0 : 1;
}
