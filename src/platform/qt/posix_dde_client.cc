/*
 * Turns a WWW_OpenURL request into a detached start of the server program, with the address cut
 * out of the item.
 */
#include "platform/qt/posix_dde_client.h"

#include <QStringList>

#include "platform/byte_text.h"
#include "platform/qt/qt_program_starter.h"

namespace vok::platform {

std::string AddressOfOpenUrlItem(const std::string& item) {
  std::size_t end = item.size();
  // Cuts fields from the right: "a,b,f,w,0" gives "a,b". Searching from end - 1 skips the comma
  // found last, and the zero check keeps that subtraction from wrapping.
  for (int field = 0; field < 3; ++field) {
    if (end == 0) return item;
    const std::size_t comma = item.rfind(',', end - 1);
    if (comma == std::string::npos) return item;
    end = comma;
  }
  return item.substr(0, end);
}

void PosixDdeClient::Request(const std::string& /*service*/, const std::string& topic,
                             const std::string& item, const std::string& server_program) {
  if (topic != "WWW_OpenURL" || server_program.empty()) return;
  const QString address = FromBytes(AddressOfOpenUrlItem(item));
  StartDetachedProgram(server_program, {address}, nullptr);
}

}  // namespace vok::platform
