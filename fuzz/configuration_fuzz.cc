// Loads an arbitrary configuration file: never crashes, and whatever the
// file holds, the settings stay within what the window can show: a service
// position from -1 to 4, a "Max Links" button from 0 to 6, texts without line
// ends, timeouts past the 60-second cap, and a record that saves as exactly
// twenty lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/configuration_file.h"
#include "platform/leading_number.h"
#include "platform/message_log.h"
#include "scratch_file.h"

namespace {

class DroppedLog : public vok::platform::MessageLog {
 public:
  void LogMessage(const std::string&) override {}
};

const std::string& FileName() {
  static const ScratchFile file("config");
  return file.name();
}

bool HasLineEnd(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool PastTheCap(const std::string& timeout) {
  return timeout.size() == 2 && vok::platform::ReadLeadingNumber(timeout) > 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vok::config;
  std::FILE* out = std::fopen(FileName().c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  ConfigurationRecord record;
  DroppedLog log;
  int applied = 0;
  if (!LoadConfiguration(&record, log, ConfigurationFiles{FileName(), ""},
                         [&](ConfigLine, const ConfigurationRecord&) { ++applied; }))
    std::abort();  // the file exists, so it is loaded
  if (applied > kConfigLineCount) std::abort();
  if (record.service_position < -1 || record.service_position > 4) std::abort();
  if (record.max_links_index < 0 || record.max_links_index > 6) std::abort();
  for (const std::string* text :
       {&record.search_text, &record.skip_from_text, &record.skip_to_text, &record.page_dir_text,
        &record.page_prefix_text, &record.database_timeout_text, &record.page_timeout_text,
        &record.browser_path, &record.index_name_text, &record.max_down_text}) {
    if (HasLineEnd(*text)) std::abort();
  }
  if (PastTheCap(record.database_timeout_text) || PastTheCap(record.page_timeout_text))
    std::abort();

  const std::string saved = FormatConfiguration(record);
  std::size_t lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos;
       at = saved.find("\r\n", at + 2))
    ++lines;
  if (lines != kConfigLineCount || saved.size() < 2 ||
      saved.compare(saved.size() - 2, 2, "\r\n") != 0)
    std::abort();
  return 0;
}
