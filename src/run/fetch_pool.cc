/*
 * Moves each fetch from queue_ to running_ in Pump, gives it a connection in Attempt and settles
 * it in ExchangeDone, which tries it again or ends it and pumps. Connections pass between running
 * fetches and idle_. Dropped objects go through the retired lists, which the reaper timer empties
 * from the event loop, because a callback of theirs may still be running. Callbacks carry a
 * fetch's id and look it up in running_, so one that comes after a cancel finds nothing.
 */
#include "run/fetch_pool.h"

#include <algorithm>
#include <utility>

#include "net/deadline_text.h"
#include "platform/ascii.h"
#include "platform/error_record.h"

namespace vok::run {

struct FetchPool::Fetch {
  int id = 0;
  FetchRequest request;
  std::string host_key;
  std::unique_ptr<platform::AsyncConnection> connection;
  std::unique_ptr<net::Http1Exchange> exchange;
  std::unique_ptr<platform::Timer> retry_timer;  // the wait Retry-After asked for
  // Set once when the fetch leaves the queue and kept through both kinds of retry, so a second
  // attempt gets only the time left; 0 means no deadline.
  std::int64_t deadline_at_ms = 0;
  bool reused = false;         // the connection of the attempt was kept from before
  bool retried_stale = false;  // went again after a kept-alive connection failed it
  bool retried_after = false;  // went again after Retry-After
};

// A kept-alive connection waiting for its host's next request; the server
// closing it, or saying anything, ends it.
class FetchPool::IdleConnection : public platform::ConnectionEvents {
 public:
  IdleConnection(FetchPool& pool, std::unique_ptr<platform::AsyncConnection> connection,
                 std::string key)
      : pool_(pool),
        connection(std::move(connection)),
        key(std::move(key)),
        timer(pool.timers_.MakeTimer([this] { pool_.DropIdle(this); })) {
    this->connection->SetEvents(this);
    timer->Start(pool.limits_.idle_timeout_ms);
  }
  void OnConnected() override {}
  void OnData(std::string_view) override { pool_.DropIdle(this); }
  void OnClosed() override { pool_.DropIdle(this); }
  void OnFailed(const platform::ErrorRecord&) override { pool_.DropIdle(this); }

  FetchPool& pool_;
  std::unique_ptr<platform::AsyncConnection> connection;
  std::string key;
  std::unique_ptr<platform::Timer> timer;
};

FetchPool::FetchPool(ConnectionFactory make_connection, platform::Clock& clock,
                     platform::TimerSource& timers, FetchLimits limits)
    : make_connection_(std::move(make_connection)),
      clock_(clock),
      timers_(timers),
      limits_(limits),
      reaper_(timers.MakeTimer([this] {
        retired_fetches_.clear();
        retired_idle_.clear();
        retired_connections_.clear();
      })) {
  // At least one connection, or nothing would ever start; per_host is then fitted within it:
  // limits of 0 and 5 become 1 and 1, 3 and 5 become 3 and 3.
  limits_.connections = std::max(limits_.connections, 1);
  limits_.per_host = std::clamp(limits_.per_host, 1, limits_.connections);
}

FetchPool::~FetchPool() { CancelAll(); }

// The host is lowercased, so names that differ only in case share idle connections and the
// per_host count, while another scheme or port keeps them apart.
std::string FetchPool::HostKey(const net::RequestTarget& target) {
  std::string key = target.tls ? "https://" : "http://";
  return key + platform::AsciiLower(target.host) + ":" + std::to_string(target.port);
}

// A fetch waiting out Retry-After holds no connection, so this can be less than the idle and
// in-flight counts added together.
std::size_t FetchPool::open_connections() const {
  std::size_t open = idle_.size();
  for (const auto& [id, fetch] : running_)
    if (fetch->connection) ++open;
  return open;
}

int FetchPool::Submit(FetchRequest request) {
  auto fetch = std::make_unique<Fetch>();
  fetch->id = next_id_++;
  fetch->host_key = HostKey(request.target);
  fetch->request = std::move(request);
  const int id = fetch->id;
  queue_.push_back(std::move(fetch));
  Pump();
  return id;
}

int FetchPool::RunningTo(const std::string& host_key) const {
  int n = 0;
  for (const auto& [id, fetch] : running_)
    if (fetch->host_key == host_key) ++n;
  return n;
}

void FetchPool::Pump() {
  // A done call or a sink may submit or cancel from inside a pump.
  if (pumping_) {
    pump_again_ = true;
    return;
  }
  pumping_ = true;
  do {
    pump_again_ = false;
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (running_.size() >= static_cast<std::size_t>(limits_.connections)) break;
      // With connections 4 and per_host 2, a queue of A, A, A, B starts two of A, passes over the
      // third and starts B.
      if (RunningTo((*it)->host_key) >= limits_.per_host) {
        ++it;
        continue;
      }
      std::unique_ptr<Fetch> fetch = std::move(*it);
      it = queue_.erase(it);
      Fetch& started = *fetch;
      if (started.request.deadline_ms > 0)
        started.deadline_at_ms = clock_.MonotonicMs() + started.request.deadline_ms;
      started.exchange = std::make_unique<net::Http1Exchange>(clock_, timers_);
      // Entered before the attempt, so that the fetch counts toward both limits and ExchangeDone
      // can find it by id.
      running_[started.id] = std::move(fetch);
      Attempt(started, false);
    }
  } while (pump_again_);
  pumping_ = false;
}

void FetchPool::Attempt(Fetch& fetch, bool fresh) {
  fetch.reused = false;
  if (!fresh) {
    // Searched from the back, so the connection that went idle last is taken first.
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
      if ((*it)->key != fetch.host_key) continue;
      std::unique_ptr<IdleConnection> idle = std::move(*it);
      // The base() of a reverse iterator points one element further on, so it is advanced first to
      // erase the element just taken.
      idle_.erase(std::next(it).base());
      idle->timer->Stop();
      fetch.connection = std::move(idle->connection);
      retired_idle_.push_back(std::move(idle));
      reaper_->Start(0);
      fetch.reused = true;
      break;
    }
  }
  if (!fetch.connection) {
    // The place of a new connection: the longest idle one of another host.
    if (open_connections() >= static_cast<std::size_t>(limits_.connections) && !idle_.empty())
      DropIdle(idle_.front().get());
    fetch.connection = make_connection_();
  }
  net::ExchangeOptions options;
  options.step_timeout_ms = fetch.request.step_timeout_ms;
  options.deadline_at_ms = fetch.deadline_at_ms;
  if (fetch.request.deadline_ms > 0)
    options.deadline_text = fetch.request.deadline_text.empty()
                                ? net::DeadlineText(fetch.request.deadline_ms)
                                : fetch.request.deadline_text;
  // After one wait the exchange is told not to honour another, so the second answer stands.
  options.honour_retry_after = !fetch.retried_after;
  const int id = fetch.id;
  fetch.exchange->Start(*fetch.connection, fetch.request.target, std::move(options),
                        fetch.request.sink,
                        [this, id](net::ExchangeResult& result) { ExchangeDone(id, result); });
}

void FetchPool::ExchangeDone(int id, net::ExchangeResult& result) {
  const auto found = running_.find(id);
  if (found == running_.end()) return;
  Fetch& fetch = *found->second;
  // Taken out first, since Attempt goes on with whatever connection the fetch still holds.
  std::unique_ptr<platform::AsyncConnection> connection = std::move(fetch.connection);
  // All of these must hold for another try: a new connection, an answer already begun or a timeout
  // makes the failure final, and retried_stale allows this once per fetch.
  if (!result.ok && fetch.reused && !result.answer_began && !fetch.retried_stale &&
      result.error.number != platform::kTimedOutNumber) {
    // The server closed the kept-alive connection before it read the
    // request: nothing was lost but the connection.
    fetch.retried_stale = true;
    Retire(std::move(connection));
    Attempt(fetch, true);
    return;
  }
  if (result.ok && result.reusable)
    KeepIdle(std::move(connection), fetch.host_key);
  else
    Retire(std::move(connection));
  if (result.ok && result.retry_after_ms && !fetch.retried_after) {
    fetch.retried_after = true;
    // The connection has gone idle or been retired by now, and the later attempt looks for an idle
    // one again. The fetch stays in running_, so it takes up a place under both limits while it
    // waits.
    fetch.retry_timer = timers_.MakeTimer([this, id] {
      const auto again = running_.find(id);
      if (again != running_.end()) Attempt(*again->second, false);
    });
    fetch.retry_timer->Start(static_cast<int>(*result.retry_after_ms));
    // Its place is kept: the wait is part of the fetch.
    return;
  }
  // Out of running_ before done is called: a fetch submitted there can use the freed place, and
  // cancelling this id returns false. The Fetch itself is only retired, as this call came from its
  // exchange.
  std::unique_ptr<Fetch> ended = std::move(found->second);
  running_.erase(found);
  const auto done = ended->request.done;
  Retire(std::move(ended));
  if (done) done(result);
  Pump();
}

void FetchPool::KeepIdle(std::unique_ptr<platform::AsyncConnection> connection,
                         const std::string& key) {
  idle_.push_back(std::make_unique<IdleConnection>(*this, std::move(connection), key));
}

// Does nothing for a pointer no longer in idle_, so a second end of the same connection is
// ignored.
void FetchPool::DropIdle(IdleConnection* idle) {
  const auto it = std::find_if(idle_.begin(), idle_.end(),
                               [idle](const auto& held) { return held.get() == idle; });
  if (it == idle_.end()) return;
  std::unique_ptr<IdleConnection> dropped = std::move(*it);
  idle_.erase(it);
  dropped->timer->Stop();
  dropped->connection->SetEvents(nullptr);
  dropped->connection->Close();
  retired_idle_.push_back(std::move(dropped));
  reaper_->Start(0);
}

// A queued fetch held no place, so dropping it needs no Pump; dropping a running one frees a place
// for the queue.
bool FetchPool::Cancel(int id) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if ((*it)->id != id) continue;
    std::unique_ptr<Fetch> dropped = std::move(*it);
    queue_.erase(it);
    Retire(std::move(dropped));
    return true;
  }
  const auto found = running_.find(id);
  if (found == running_.end()) return false;
  std::unique_ptr<Fetch> dropped = std::move(found->second);
  running_.erase(found);
  dropped->exchange->Cancel();
  if (dropped->retry_timer) dropped->retry_timer->Stop();
  if (dropped->connection) dropped->connection->Close();
  Retire(std::move(dropped));
  Pump();
  return true;
}

// Empties the queue first and does not pump, so the places freed by the running fetches are not
// filled again. Idle connections go last.
void FetchPool::CancelAll() {
  while (!queue_.empty()) {
    Retire(std::move(queue_.front()));
    queue_.pop_front();
  }
  while (!running_.empty()) {
    std::unique_ptr<Fetch> dropped = std::move(running_.begin()->second);
    running_.erase(running_.begin());
    dropped->exchange->Cancel();
    if (dropped->retry_timer) dropped->retry_timer->Stop();
    if (dropped->connection) dropped->connection->Close();
    Retire(std::move(dropped));
  }
  while (!idle_.empty()) DropIdle(idle_.front().get());
}

// The connection is closed now, and only the object waits for the reaper.
void FetchPool::Retire(std::unique_ptr<platform::AsyncConnection> connection) {
  if (!connection) return;
  connection->SetEvents(nullptr);
  connection->Close();
  retired_connections_.push_back(std::move(connection));
  reaper_->Start(0);
}

void FetchPool::Retire(std::unique_ptr<Fetch> fetch) {
  retired_fetches_.push_back(std::move(fetch));
  reaper_->Start(0);
}

}  // namespace vok::run
