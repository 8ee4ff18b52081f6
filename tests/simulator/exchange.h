#pragma once

// A plain HTTP/1.0 client for the simulator's tests: one connection, one
// request, and the answer read until the server closes, an error, a byte
// bound or a time bound, whichever comes first. It waits in a nested event
// loop, so an in-process server keeps running meanwhile. It works on a bare
// socket rather than a QTcpSocket so that a reset can be told from a clean
// close, which QTcpSocket reports alike.

#include <cstddef>
#include <string>

namespace vok::simulator::testing {

struct Exchanged {
  std::string bytes;           // everything received, byte for byte
  bool closed = false;         // the server closed the connection cleanly
  bool reset = false;          // the server reset the connection
  bool error = false;          // another failure (refused, ...); errno in error_number
  bool timed_out = false;      // the time bound passed first
  bool bound_reached = false;  // max_bytes were received and the client closed
  int reads = 0;               // how many times bytes arrived
  int error_number = 0;
};

inline constexpr std::size_t kNoBound = static_cast<std::size_t>(-1);

// Connects to 127.0.0.1:port and sends request (nothing when it is empty).
Exchanged Exchange(int port, const std::string& request, int max_ms = 5000,
                   std::size_t max_bytes = kNoBound);

// Exchange with "GET " + path + " HTTP/1.0" CR LF CR LF.
Exchanged Get(int port, const std::string& path, int max_ms = 5000,
              std::size_t max_bytes = kNoBound);

// The body of an answer: what follows its first CR LF CR LF; empty when
// there is none.
std::string BodyOf(const std::string& answer);

// Runs the event loop for ms milliseconds, so that an in-process server
// works meanwhile.
void RunEvents(int ms);

// A client that connects to 127.0.0.1:port, sends request and then neither
// reads nor closes until told: the half-sent request, or the reader that
// never reads, that a server must not keep for ever. Closes when destroyed.
class HeldClient {
 public:
  // receive_buffer, when not 0, is the size of the system's receive buffer;
  // from, when not empty, the loopback address it connects from.
  HeldClient(int port, const std::string& request, int receive_buffer = 0,
             const std::string& from = "");
  ~HeldClient() { Close(); }
  HeldClient(const HeldClient&) = delete;
  HeldClient& operator=(const HeldClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends more of the request; false when it cannot.
  bool Send(const std::string& bytes);
  // What has arrived so far, without waiting.
  const std::string& ReadNow();
  // Reads, and keeps, what arrives until the server closes or resets the
  // connection or max_ms have passed; true when the server ended it.
  bool EndedWithin(int max_ms);
  void Close();

 private:
  // One read of what is there; true when the server has ended the
  // connection.
  bool ReadOnce();

  int fd_ = -1;
  std::string received_;
  bool ended_ = false;
};

}  // namespace vok::simulator::testing
