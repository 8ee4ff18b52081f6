#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async_connection.h"

namespace vok::testing {

// An AsyncConnection that the test drives by hand: it records what its
// owner asks (the connect, the bytes sent, a close) and tells its events
// only when the test calls Accept, Deliver, FarClose or Fail, as the event
// loop would. Made through ScriptedConnections, which keeps track of every
// one made, also after its owner has destroyed it.
class ScriptedConnection : public platform::AsyncConnection {
 public:
  struct Record {
    std::string host;
    int port = 0;
    bool tls = false;
    int connects = 0;
    std::string sent;
    bool closed = false;  // by its owner (Close, or destroyed)
    bool destroyed = false;
    ScriptedConnection* connection = nullptr;  // null once destroyed
  };

  explicit ScriptedConnection(Record& record) : record_(record) { record_.connection = this; }
  ~ScriptedConnection() override;

  void SetEvents(platform::ConnectionEvents* events) override { events_ = events; }
  void Connect(const std::string& host, int port, bool tls) override;
  void Send(std::string_view bytes) override { record_.sent.append(bytes); }
  void Close() override;
  bool Open() const override { return open_; }
  bool Proxied() const override { return false; }
  int ConfiguredPort() const override { return 80; }

  // The connection stands: OnConnected.
  void Accept();
  void Deliver(std::string_view bytes);
  // The far end closes in order: OnClosed.
  void FarClose();
  // The connect or the stream fails with text: OnFailed.
  void Fail(const std::string& text, int number = 5);
  // The events set now (null: none).
  platform::ConnectionEvents* events() const { return events_; }

 private:
  Record& record_;
  platform::ConnectionEvents* events_ = nullptr;
  bool open_ = false;
  bool connecting_ = false;
};

// Makes ScriptedConnections and keeps their records, in the order made.
class ScriptedConnections {
 public:
  std::unique_ptr<platform::AsyncConnection> Make();
  std::size_t size() const { return records_.size(); }
  ScriptedConnection::Record& record(std::size_t i) { return *records_.at(i); }
  // Connection i, which must not have been destroyed.
  ScriptedConnection& at(std::size_t i);
  // Connections made and not closed or destroyed.
  int open() const;

 private:
  std::vector<std::unique_ptr<ScriptedConnection::Record>> records_;
};

}  // namespace vok::testing
