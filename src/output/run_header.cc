#include "output/run_header.h"

#include "output/html_escape.h"
#include "platform/file_system.h"

namespace vok::output {
namespace {

constexpr char kRule[] = "####################################<br>";

}  // namespace

bool WriteRunHeader(const std::string& file, const std::string& search_text,
                    const std::string& database_name, const std::string& date_time_text,
                    platform::MessageLog& log) {
  platform::OutputFile out;
  if (const int error = out.Open(file, platform::OutputFile::Mode::kAppend); error != 0) {
    log.LogMessage("Couldn't open file: " + file);
    log.LogMessage(platform::FileErrorText(error));
    return false;
  }
  // The texts are shown, not read as markup: a term like "<b>bold</b>"
  // stands in the file as typed, as the links of the entries do.
  const std::string block =
      std::string(kRule) + "\r\n" +                                                          //
      "# Database name was : " + EscapeHtml(database_name, HtmlPlace::kText) + "<br>\r\n" +  //
      "# Search string was : " + EscapeHtml(search_text, HtmlPlace::kText) + "<br>\r\n" +    //
      "# Date/time was     : " + date_time_text + "<br>\r\n" +                               //
      kRule + "\r\n";
  // One write: a block that does not fit leaves nothing of itself behind.
  const bool written = out.Write(block) == 0;
  const bool closed = out.Close() == 0;
  return written && closed;
}

}  // namespace vok::output
