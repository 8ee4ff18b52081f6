#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace vok::testing {

// A platform::Socket that plays scripted connections instead of talking to
// the network, and records every call. Each Connect to a host takes the next
// exchange scripted for that host; a host with none left refuses.
//
// Hooks run inside the call they belong to, as a window's handler runs inside
// a real wait: a hook that calls Cancel() (directly or through the run's
// RequestStop/RequestSkip) makes that call fail with kCancelledText.
class ScriptedSocket : public platform::Socket {
 public:
  static constexpr const char* kCancelledText = platform::kSocketCancelledText;
  static constexpr const char* kRefusedText = "Connection refused";
  static constexpr const char* kNotConnectedText = "Socket is not connected";

  // What one connection does.
  struct Exchange {
    std::string connect_error;  // non-empty: Connect fails with this text
    std::string send_error;     // non-empty: Send fails with this text
    // Handed out by successive receives, each cut to the size asked for;
    // after the last one the far end closes (an empty block).
    std::vector<std::string> blocks;
    // Non-empty: the receive after the last block fails with this text
    // (a time-out or a reset) instead of reporting the close. Every
    // scripted failure carries EIO, but platform::kSocketTimedOutText and
    // platform::kTlsTruncatedText, which carry the numbers the real
    // failures do.
    std::string receive_error;
    std::function<void()> during_connect;
    std::function<void()> during_send;
    // Called with the receive's number on this connection (0 = first).
    std::function<void(std::size_t)> during_receive;
    // Called when the run closes this connection after it was opened.
    std::function<void()> on_close;
  };

  // Appends an exchange for host.
  void Script(const std::string& host, Exchange exchange);
  // An exchange that answers with bytes, in blocks of at most 4096.
  static Exchange Answer(const std::string& bytes);

  // Every call in order: "connect HOST MS" ("connect HOST:PORT MS" for a
  // connect that names its port; "connect-tls ..." for ConnectSecure),
  // "send MS", "receive MS", "close", "cancel" (only a cancel that met a
  // call in progress).
  const std::vector<std::string>& calls() const { return calls_; }
  // The bytes of every Send, in order.
  const std::vector<std::string>& sent() const { return sent_; }
  // The hosts of every Connect, in order, successful or not; the scripts are
  // looked up by host alone.
  const std::vector<std::string>& hosts() const { return hosts_; }
  // Exchanges still scripted and not used.
  std::size_t unused() const;

  bool Connect(const std::string& host, int port, int timeout_ms,
               platform::ErrorRecord* error) override;
  // Plays the host's next exchange as Connect does.
  bool ConnectSecure(const std::string& host, int port, int timeout_ms,
                     platform::ErrorRecord* error) override;
  // While set, every open connection counts as one to a proxy.
  void set_proxied(bool proxied) { proxied_ = proxied; }
  bool Proxied() const override { return proxied_ && open_; }
  bool Send(const std::string& bytes, int timeout_ms, platform::ErrorRecord* error) override;
  bool Receive(std::string* block, std::size_t max_bytes, int timeout_ms,
               platform::ErrorRecord* error) override;
  void Close() override;
  void Cancel() override;
  bool Busy() const override { return busy_; }
  bool Connected() const override { return open_; }

 private:
  // Runs hook as the inside of a call; true when it was cancelled meanwhile.
  bool RunInside(const std::function<void()>& hook);
  bool Fail(platform::ErrorRecord* error, const std::string& text, int number);
  bool Open(const std::string& call, const std::string& host, int port, int timeout_ms,
            platform::ErrorRecord* error);

  std::map<std::string, std::deque<Exchange>> script_;
  Exchange current_;
  std::string pending_;  // the rest of the block being handed out
  std::size_t next_block_ = 0;
  std::size_t receives_ = 0;
  bool open_ = false;
  bool busy_ = false;
  bool cancelled_ = false;
  bool proxied_ = false;
  std::vector<std::string> calls_;
  std::vector<std::string> sent_;
  std::vector<std::string> hosts_;
};

}  // namespace vok::testing
