#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_record.h"
#include "platform/qt/socket_options.h"

namespace vok::platform {

class LookupReceiver;

// Finds the addresses to try for a host: the options' resolve table first,
// then a literal address, then the resolver. The resolver runs on Qt's
// resolver threads (which also cache answers for a while) and its answer
// comes back through the owner's event loop, so a socket waits for it like
// for any other event and can abandon it on a cancel or a time-out.
//
// Must live and be used on one thread, which must run a Qt event dispatcher.
class HostLookup {
 public:
  // on_answer is called (from the event loop) when an answer of the
  // resolver has arrived for the lookup in progress.
  explicit HostLookup(std::function<void()> on_answer);
  ~HostLookup();

  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // The resolve table's entry for host (letter case ignored), else host.
  static const std::string& Override(const SocketOptions& options, const std::string& host);

  // Returns true with the one address in *addresses when host is a literal
  // address or the table leads to one. Otherwise starts the resolver and
  // returns false; done() then tells when Take() may be called.
  bool Start(const SocketOptions& options, const std::string& host,
             std::vector<QHostAddress>* addresses);

  // True when the lookup started last has its answer.
  bool done() const { return done_; }

  // Takes the resolver's answer: the addresses, IPv4 first, or false with
  // the resolver's text and kHostNotFoundNumber in *error.
  bool Take(std::vector<QHostAddress>* addresses, ErrorRecord* error);

  // Forgets the lookup in progress; its late answer is then ignored.
  void Abandon();

 private:
  std::function<void()> on_answer_;
  // Answers of the stand-in resolver carry ids below -1, Qt's are positive.
  void StartStandIn(const SocketOptions& options, const std::string& name);

  int id_ = -1;
  int stand_in_id_ = -1;
  bool done_ = false;
  QHostInfo answer_;
  std::unique_ptr<LookupReceiver> receiver_;
  // The stand-in resolver's answers, each from a thread of its own.
  std::vector<std::thread> stand_in_answers_;
  // The literal address read last: a run connects to the same host link
  // after link, and reading the text again each time is wasted.
  std::string literal_text_;
  QHostAddress literal_;
};

// Connects to one address of a host within one time budget for the lookup
// and every address tried: resolve(timeout_ms, &addresses, error) finds the
// addresses, connect_to(address, remaining_ms, error) tries one of them. A
// failure for which ends_attempt(*error) holds (a time-out, a cancel) ends
// the attempt; any other (a refusal) tries the next address. A timeout of 0
// or less means no limit.
template <typename Resolve, typename ConnectTo, typename EndsAttempt>
bool ConnectInTurn(int timeout_ms, ErrorRecord* error, Resolve resolve, ConnectTo connect_to,
                   EndsAttempt ends_attempt) {
  QElapsedTimer clock;
  clock.start();
  const auto remaining = [&] {
    if (timeout_ms <= 0) return 0;
    return std::max(1, timeout_ms - static_cast<int>(clock.elapsed()));
  };
  std::vector<QHostAddress> addresses;
  if (!resolve(timeout_ms, &addresses, error)) return false;
  for (const QHostAddress& address : addresses) {
    if (connect_to(address, remaining(), error)) return true;
    if (ends_attempt(*error)) break;
  }
  return false;
}

}  // namespace vok::platform
