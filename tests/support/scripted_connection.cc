/*
 * Test calls drive a connection through connecting, open and closed, and pass each change to the
 * events its owner set. What the owner asks goes into a record held by ScriptedConnections, so it
 * can still be read after the connection is destroyed. Calling a step in the wrong state fails the
 * test and sends no event.
 */
#include "scripted_connection.h"

#include <gtest/gtest.h>

#include <memory>

namespace vok::testing {

ScriptedConnection::~ScriptedConnection() {
  record_.closed = true;
  record_.destroyed = true;
  record_.connection = nullptr;
}

void ScriptedConnection::Connect(const std::string& host, int port, bool tls) {
  record_.host = host;
  record_.port = port;
  record_.tls = tls;
  ++record_.connects;
  record_.closed = false;
  open_ = false;
  connecting_ = true;
}

void ScriptedConnection::Close() {
  record_.closed = true;
  open_ = false;
  connecting_ = false;
}

void ScriptedConnection::Accept() {
  ASSERT_TRUE(connecting_) << "no connect in progress to " << record_.host;
  connecting_ = false;
  // The state changes before the event goes out, so a handler sees Open() as true and may close or
  // connect again without being overwritten.
  open_ = true;
  if (events_) events_->OnConnected();
}

void ScriptedConnection::Deliver(std::string_view bytes) {
  ASSERT_TRUE(open_) << "no open connection to " << record_.host;
  if (events_) events_->OnData(bytes);
}

void ScriptedConnection::FarClose() {
  ASSERT_TRUE(open_) << "no open connection to " << record_.host;
  open_ = false;
  if (events_) events_->OnClosed();
}

void ScriptedConnection::Fail(const std::string& text, int number) {
  ASSERT_TRUE(open_ || connecting_) << "nothing to fail on " << record_.host;
  open_ = false;
  connecting_ = false;
  if (events_) events_->OnFailed({text, number});
}

std::unique_ptr<platform::AsyncConnection> ScriptedConnections::Make() {
  // Each record has its own allocation, so the connection's reference stays valid when the vector
  // grows.
  records_.push_back(std::make_unique<ScriptedConnection::Record>());
  return std::make_unique<ScriptedConnection>(*records_.back());
}

ScriptedConnection& ScriptedConnections::at(std::size_t i) {
  ScriptedConnection* connection = records_.at(i)->connection;
  if (!connection) ADD_FAILURE() << "connection " << i << " was destroyed";
  return *connection;
}

int ScriptedConnections::open() const {
  int n = 0;
  // A connection never asked to connect is not counted. One ended by FarClose or Fail still is,
  // until its owner closes or destroys it.
  for (const auto& record : records_)
    if (!record->closed && record->connects > 0) ++n;
  return n;
}

}  // namespace vok::testing
