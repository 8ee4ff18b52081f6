#pragma once

#include "platform/timer.h"
#include "run/fetch_pool.h"

namespace vok::run {

// How many links a run fetches at once. With one connection a run fetches
// one link at a time over its transport, as it always has; with more, the
// links go through a FetchPool of kept-alive connections while the files,
// the index, the bad links and the log still come out in link order.
struct ParallelFetch {
  static constexpr int kMaxConnections = 16;
  static constexpr int kDefaultPerHost = 4;

  // 1 to kMaxConnections.
  int connections = 1;
  // The most fetches to one host at once, 1 to kMaxConnections.
  int per_host = kDefaultPerHost;
  // Makes the pool's connections, with the program's lookup, proxy and TLS
  // rules; needed when connections is above 1.
  FetchPool::ConnectionFactory make_connection;
  // The pool's timers; needed when connections is above 1.
  platform::TimerSource* timers = nullptr;
};

}  // namespace vok::run
