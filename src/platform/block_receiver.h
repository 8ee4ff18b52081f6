#pragma once

#include <string>

#include "platform/error_record.h"

namespace vok::platform {

// The part of the transport that the page receiver streams from: an open
// connection on which a request has been sent.
class BlockReceiver {
 public:
  virtual ~BlockReceiver() = default;

  // Sets the timeout, in milliseconds, of every following ReceiveBlock.
  virtual void SetTimeout(int timeout_ms) = 0;

  // One blocking receive of at most 4096 bytes into *block (replacing its
  // content). An empty block with true means the server has closed the
  // connection. On time-out, cancel or a network error returns false with the
  // reason in *error.
  virtual bool ReceiveBlock(std::string* block, ErrorRecord* error) = 0;

  // Closes the connection; harmless when none is open.
  virtual void CloseConnection() = 0;

  // True when the next ReceiveBlock has data at hand and will not wait.
  virtual bool BlockAtHand() const { return false; }
};

}  // namespace vok::platform
