#pragma once

#include <optional>
#include <string>

#include "platform/event_pump.h"
#include "platform/message_log.h"
#include "run/transport.h"
#include "services/database_table.h"

namespace vok::run {

// The host of a run. For a row without probe hosts its query host. For a
// row with them (Deja News) the probe: each in turn, 3000 ms each, pending
// events run after each failure; the first that accepts is closed at once
// and returned. When none answers, logs "Could not connect with " and the
// row's name, and gives none.
std::optional<std::string> GetQueryHost(const services::DatabaseEntry& entry, Transport& transport,
                                        platform::EventPump& events, platform::MessageLog& log);

inline constexpr int kProbeTimeoutMs = 3000;

}  // namespace vok::run
