#pragma once

#include <functional>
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

  // A call made each time a following ReceiveBlock is about to wait for the
  // network (not when its data is already at hand); none when empty.
  virtual void SetBeforeWait(std::function<void()> hook) = 0;
};

}  // namespace vok::platform
