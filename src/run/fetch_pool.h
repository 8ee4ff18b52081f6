#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/http1_exchange.h"
#include "net/web_request.h"
#include "platform/async_connection.h"
#include "platform/clock.h"
#include "platform/timer.h"

namespace vok::run {

// The bounds of a pool of fetches.
struct FetchLimits {
  // The most fetches in flight, and the most connections open (in flight
  // and idle together).
  int connections = 4;
  // The most fetches in flight to one host (scheme, name and port).
  int per_host = 2;
  // How long a kept-alive connection waits idle for its host's next
  // request before the pool closes it.
  int idle_timeout_ms = 5000;
};

// One GET for the pool.
struct FetchRequest {
  net::RequestTarget target;
  int step_timeout_ms = 30000;  // each step (net::ExchangeOptions); 0: no limit
  // The most ms the fetch may take from its start (its turn in the pool)
  // to its last byte, Retry-After waits included; 0: no limit.
  int deadline_ms = 0;
  // What fails a fetch at its deadline; net::DeadlineText(deadline_ms)
  // when empty.
  std::string deadline_text;
  net::ExchangeSink sink;
  // How it ended: called once, from an event, unless the fetch is
  // cancelled first. It may submit and cancel fetches.
  std::function<void(net::ExchangeResult& result)> done;
};

// Runs fetches at once over kept-alive HTTP/1.1 connections: up to
// limits.connections in flight and limits.per_host to one host, started in
// the order they were submitted as far as the limits let them (a fetch for
// a host at its limit lets the ones behind it for other hosts go first).
// Each fetch is a net::Http1Exchange moved on by the events of its
// connection and its timers; the pool never waits, and every call returns
// at once. The run's steps wait on the pool by running the thread's one
// event loop (one wait serves every fetch).
//
// A connection whose exchange leaves it reusable waits idle for the next
// request to its host, and is closed when the server closes it (or sends
// anything), after limits.idle_timeout_ms, or when a fetch for another host
// needs its place. A request that fails on a kept-alive connection before a
// byte of its answer came (the server had closed it between requests) goes
// once more on a new connection. A 429 or 503 whose Retry-After ends within
// the deadline is asked once more after that wait.
//
// Must live and be used on one thread with its connections and timers.
class FetchPool {
 public:
  using ConnectionFactory = std::function<std::unique_ptr<platform::AsyncConnection>()>;

  FetchPool(ConnectionFactory make_connection, platform::Clock& clock,
            platform::TimerSource& timers, FetchLimits limits);
  // Cancels everything (CancelAll).
  ~FetchPool();

  FetchPool(const FetchPool&) = delete;
  FetchPool& operator=(const FetchPool&) = delete;

  // Queues request; its id, from 1 up. It starts at once when the limits let
  // it (never calling done from inside Submit).
  int Submit(FetchRequest request);

  // Skip: drops the fetch, queued or in flight, and closes its connection at
  // once; its done is not called. False for an id that has ended.
  bool Cancel(int id);

  // Stop: drops every fetch and closes every connection at once, the idle
  // ones too.
  void CancelAll();

  const FetchLimits& limits() const { return limits_; }
  // Nothing queued and nothing in flight.
  bool Idle() const { return queue_.empty() && running_.empty(); }
  std::size_t queued() const { return queue_.size(); }
  std::size_t in_flight() const { return running_.size(); }
  std::size_t idle_connections() const { return idle_.size(); }
  // Connections of fetches in flight and idle ones.
  std::size_t open_connections() const;

 private:
  struct Fetch;
  class IdleConnection;

  static std::string HostKey(const net::RequestTarget& target);
  // Starts what the limits let start.
  void Pump();
  int RunningTo(const std::string& host_key) const;
  // Runs the exchange of fetch, on an idle connection of its host unless
  // fresh, else on a new one.
  void Attempt(Fetch& fetch, bool fresh);
  void ExchangeDone(int id, net::ExchangeResult& result);
  void KeepIdle(std::unique_ptr<platform::AsyncConnection> connection, const std::string& key);
  void DropIdle(IdleConnection* idle);
  // Objects whose calls may be on the stack now go at the next turn of the
  // event loop.
  void Retire(std::unique_ptr<platform::AsyncConnection> connection);
  void Retire(std::unique_ptr<Fetch> fetch);

  ConnectionFactory make_connection_;
  platform::Clock& clock_;
  platform::TimerSource& timers_;
  FetchLimits limits_;
  int next_id_ = 1;
  std::deque<std::unique_ptr<Fetch>> queue_;
  std::map<int, std::unique_ptr<Fetch>> running_;
  std::list<std::unique_ptr<IdleConnection>> idle_;  // longest idle first
  bool pumping_ = false;
  bool pump_again_ = false;
  std::vector<std::unique_ptr<platform::AsyncConnection>> retired_connections_;
  std::vector<std::unique_ptr<Fetch>> retired_fetches_;
  std::vector<std::unique_ptr<IdleConnection>> retired_idle_;
  std::unique_ptr<platform::Timer> reaper_;
};

}  // namespace vok::run
