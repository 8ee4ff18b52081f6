#include "output/run_header.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vok::output {
namespace {

constexpr char kRule[] = "####################################<br>";

}  // namespace

bool WriteRunHeader(const std::string& file, const std::string& search_text,
                    const std::string& database_name, const std::string& date_time_text,
                    platform::MessageLog& log) {
  errno = 0;
  std::FILE* out = std::fopen(file.c_str(), "ab");
  if (out == nullptr) {
    const int error = errno;
    log.LogMessage("Couldn't open file: " + file);
    log.LogMessage(std::strerror(error));
    return false;
  }
  const std::string block = std::string(kRule) + "\r\n" +                             //
                            "# Database name was : " + database_name + "<br>\r\n" +   //
                            "# Search string was : " + search_text + "<br>\r\n" +     //
                            "# Date/time was     : " + date_time_text + "<br>\r\n" +  //
                            kRule + "\r\n";
  const bool written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  // The block is buffered: a full disk shows only when it is flushed.
  const bool closed = std::fclose(out) == 0;
  return written && closed;
}

}  // namespace vok::output
