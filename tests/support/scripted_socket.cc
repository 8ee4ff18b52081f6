/*
 * Plays scripted connections in place of the network and logs what the code under test calls. A
 * connect that finds an exchange for its host moves it from script_ into current_, and Send and
 * Receive act on that until the connection closes. Connect, Send and Receive run their hook
 * through RunInside, the one span in which Cancel has an effect. Failures go through Fail, which
 * fills the caller's error record.
 */
#include "support/scripted_socket.h"

#include <algorithm>
#include <cerrno>

namespace vok::testing {
namespace {

constexpr std::size_t kBlockSize = 4096;
using platform::kCancelledNumber;
// Every scripted failure but a cancel, among the errno values real errors
// carry.
constexpr int kScriptedErrorNumber = EIO;

}  // namespace

void ScriptedSocket::Script(const std::string& host, Exchange exchange) {
  script_[host].push_back(std::move(exchange));
}

ScriptedSocket::Exchange ScriptedSocket::Answer(const std::string& bytes) {
  Exchange exchange;
  // 10000 bytes become blocks of 4096, 4096 and 1808. An empty text gives no blocks, so the first
  // receive already reports the close.
  for (std::size_t at = 0; at < bytes.size(); at += kBlockSize)
    exchange.blocks.push_back(bytes.substr(at, kBlockSize));
  return exchange;
}

std::size_t ScriptedSocket::unused() const {
  std::size_t count = 0;
  for (const auto& [host, exchanges] : script_) count += exchanges.size();
  return count;
}

bool ScriptedSocket::RunInside(const std::function<void()>& hook) {
  // Cleared for each call, so a cancel that ended an earlier call does not fail this one.
  cancelled_ = false;
  busy_ = true;
  if (hook) hook();
  busy_ = false;
  return cancelled_;
}

// Returns false in every case, so a caller can record the error and leave in one statement.
bool ScriptedSocket::Fail(platform::ErrorRecord* error, const std::string& text, int number) {
  // A scripted time-out, or TLS stream cut short, is one: it carries the
  // number a real one does.
  if (text == platform::kSocketTimedOutText) number = platform::kTimedOutNumber;
  if (text == platform::kTlsTruncatedText) number = platform::kTlsTruncatedNumber;
  error->Set(text, number);
  return false;
}

bool ScriptedSocket::Connect(const std::string& host, int port, int timeout_ms,
                             platform::ErrorRecord* error) {
  return Open("connect", host, port, timeout_ms, error);
}

bool ScriptedSocket::ConnectSecure(const std::string& host, int port, int timeout_ms,
                                   platform::ErrorRecord* error) {
  return Open("connect-tls", host, port, timeout_ms, error);
}

bool ScriptedSocket::Open(const std::string& call, const std::string& host, int port,
                          int timeout_ms, platform::ErrorRecord* error) {
  const std::string port_text = port == platform::kConfiguredPort
                                    ? std::string()
                                    : std::string(":").append(std::to_string(port));
  calls_.push_back(call + " " + host + port_text + " " + std::to_string(timeout_ms));
  hosts_.push_back(host);
  // Ends a connection still open even if the new one is then refused. It must come before current_
  // is replaced, or the old exchange's on_close would be lost.
  Close();
  auto found = script_.find(host);
  if (found == script_.end() || found->second.empty())
    return Fail(error, kRefusedText, kScriptedErrorNumber);
  // Taken before the hook runs, so a cancelled or failing connect uses up its exchange too.
  current_ = std::move(found->second.front());
  found->second.pop_front();
  next_block_ = 0;
  receives_ = 0;
  pending_.clear();
  // A cancel wins over a scripted connect_error. Either way open_ stays false, and a later Close
  // logs nothing.
  if (RunInside(current_.during_connect)) return Fail(error, kCancelledText, kCancelledNumber);
  if (!current_.connect_error.empty())
    return Fail(error, current_.connect_error, kScriptedErrorNumber);
  open_ = true;
  return true;
}

bool ScriptedSocket::Send(const std::string& bytes, int timeout_ms, platform::ErrorRecord* error) {
  calls_.push_back("send " + std::to_string(timeout_ms));
  if (!open_) return Fail(error, kNotConnectedText, kScriptedErrorNumber);
  if (RunInside(current_.during_send)) return Fail(error, kCancelledText, kCancelledNumber);
  if (!current_.send_error.empty()) return Fail(error, current_.send_error, kScriptedErrorNumber);
  // Reached by successful sends alone: a cancelled or failed one leaves its entry in calls_ but no
  // bytes here.
  sent_.push_back(bytes);
  return true;
}

bool ScriptedSocket::Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
                             platform::ErrorRecord* error) {
  calls_.push_back("receive " + std::to_string(timeout_ms));
  block->clear();
  if (!open_) return Fail(error, kNotConnectedText, kScriptedErrorNumber);
  // Counted before the hook, so a cancelled receive takes a number but no bytes.
  const std::size_t number = receives_++;
  if (RunInside([&] {
        if (current_.during_receive) current_.during_receive(number);
      }))
    return Fail(error, kCancelledText, kCancelledNumber);
  // Each scripted block stands for one read of the network: the socket
  // waits for it, and the rest of a block is at hand.
  if (pending_.empty()) BeforeWait();
  // The next block is taken only when the last is used up, so one receive never joins two blocks.
  if (pending_.empty() && next_block_ < current_.blocks.size())
    pending_ = current_.blocks[next_block_++];
  if (pending_.empty()) {
    if (!current_.receive_error.empty())
      return Fail(error, current_.receive_error, kScriptedErrorNumber);
    return true;  // the far end has closed
  }
  // With max_bytes 1000, a block of 4096 takes five receives: four of 1000 and one of 96.
  const std::size_t take = std::min(max_bytes, pending_.size());
  *block = pending_.substr(0, take);
  pending_.erase(0, take);
  return true;
}

void ScriptedSocket::Close() {
  if (!open_) return;
  calls_.push_back("close");
  // Cleared before the hook, so a Close called from on_close returns at once.
  open_ = false;
  if (current_.on_close) current_.on_close();
}

void ScriptedSocket::Cancel() {
  if (!busy_) return;
  calls_.push_back("cancel");
  // Only a mark: the hook still runs to its end, and then the call around it fails.
  cancelled_ = true;
}

}  // namespace vok::testing
