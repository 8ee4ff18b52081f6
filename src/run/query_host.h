#pragma once

#include <optional>
#include <string>

#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "run/transport.h"
#include "services/database_table.h"

namespace vok::run {

// The host of a run. For every row but Deja News its query host. For Deja
// News the probe: "xp1" ... "xp5" + suffix, 3000 ms each, pending events run
// after each failure; the first that accepts is closed at once and returned.
// When none answers, logs "Could not connect with Deja News" and gives none.
std::optional<std::string> GetQueryHost(const services::DatabaseEntry& entry,
                                        Transport& transport, platform::EventPump& events,
                                        platform::MessageLog& log);

inline constexpr int kDejaNewsProbeTimeoutMs = 3000;

}  // namespace vok::run
