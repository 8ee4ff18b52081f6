/*
 * Each receive is counted, runs the hooks and then takes its result in a fixed order: the next
 * scripted block, else the filler, else the failure, else an empty block for the close.
 */
#include "support/scripted_block_receiver.h"

#include <utility>

namespace vok::testing {

ScriptedBlockReceiver::ScriptedBlockReceiver(std::vector<std::string> blocks)
    : blocks_(std::move(blocks)) {}

void ScriptedBlockReceiver::FailAfterBlocks(std::string text, int number) {
  failure_.emplace();
  failure_->Set(std::move(text), number);
}

void ScriptedBlockReceiver::RepeatForEver(std::string filler) { filler_ = std::move(filler); }

bool ScriptedBlockReceiver::ReceiveBlock(std::string* block, platform::ErrorRecord* error) {
  ++receive_count_;
  // A position beyond the end of at_hand_ counts as not at hand, so it waits.
  if (before_wait_ && !(next_ < at_hand_.size() && at_hand_[next_])) before_wait_();
  if (on_receive_) on_receive_();
  if (next_ < blocks_.size()) {
    *block = blocks_[next_++];
    return true;
  }
  if (filler_) {
    *block = *filler_;
    return true;
  }
  block->clear();
  if (failure_) {
    *error = *failure_;
    return false;
  }
  return true;
}

}  // namespace vok::testing
