#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/block_receiver.h"

namespace vok::testing {

// A connection that hands out chosen blocks, one per receive, and then
// either reports the close (an empty block) or fails with a chosen error.
// It can also hand out one filler block for ever, like a server whose answer
// never ends. Records every SetTimeout and CloseConnection call.
class ScriptedBlockReceiver : public platform::BlockReceiver {
 public:
  explicit ScriptedBlockReceiver(std::vector<std::string> blocks);

  // After the scripted blocks, every receive fails with this error.
  void FailAfterBlocks(std::string text, int number);
  // After the scripted blocks, every receive hands out filler.
  void RepeatForEver(std::string filler);
  // Blocks that count as already at hand, by position (0 for the first), as
  // the rest of one read of the system would; every other receive (the
  // close and a failure included) waits first. None unless set.
  void SetAtHand(std::vector<bool> at_hand) { at_hand_ = std::move(at_hand); }
  // Called at every receive, before it hands anything out.
  void OnReceive(std::function<void()> hook) { on_receive_ = std::move(hook); }

  void SetTimeout(int timeout_ms) override { timeouts_.push_back(timeout_ms); }
  bool ReceiveBlock(std::string* block, platform::ErrorRecord* error) override;
  void CloseConnection() override { ++close_count_; }
  void SetBeforeWait(std::function<void()> hook) override { before_wait_ = std::move(hook); }

  const std::vector<int>& timeouts() const { return timeouts_; }
  int close_count() const { return close_count_; }
  // Receives asked for so far, the failing ones and the close included.
  std::size_t receive_count() const { return receive_count_; }

 private:
  std::vector<std::string> blocks_;
  std::size_t next_ = 0;
  std::optional<platform::ErrorRecord> failure_;
  std::optional<std::string> filler_;
  std::vector<bool> at_hand_;
  std::function<void()> on_receive_;
  std::function<void()> before_wait_;
  std::vector<int> timeouts_;
  int close_count_ = 0;
  std::size_t receive_count_ = 0;
};

}  // namespace vok::testing
