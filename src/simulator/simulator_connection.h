#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <string>

#include "simulator/request_router.h"

namespace vok::simulator {

// One accepted connection: reads the request, asks the router for a plan and
// carries it out, then deletes itself (with its socket) once the connection
// is over, whichever side ends it.
class SimulatorConnection : public QObject {
 public:
  using RequestObserver = std::function<void(const std::string& request_line)>;

  // Takes ownership of socket. router and options must outlive the
  // connection (the server owns both and is the connection's parent).
  SimulatorConnection(QTcpSocket* socket, const RequestRouter& router,
                      const SimulatorOptions& options, const RequestObserver& observer,
                      QObject* parent);

  // Carries out a plan at once, without reading a request (accept faults).
  void Start(Plan plan);

  // How long nothing has moved on the connection, in nanoseconds.
  qint64 IdleNs() const { return moved_.nsecsElapsed(); }
  // The client's address, as it was when the connection was accepted.
  const QHostAddress& peer() const { return peer_; }
  // Ends the connection at once with a reset, to make room for another.
  void Evict() { Reset(); }

 private:
  void OnReadyRead();
  void Pump();
  void DripOne();
  // Ends the connection with a reset rather than a clean close.
  void Reset();
  void Finish();
  // Something moved: the idle time starts again.
  void Moved();

  QTcpSocket* socket_;
  const RequestRouter& router_;
  const SimulatorOptions& options_;
  const RequestObserver& observer_;
  QHostAddress peer_;
  QElapsedTimer moved_;
  std::string request_;
  bool started_ = false;
  bool source_done_ = false;
  bool finished_ = false;
  Plan plan_;
  std::string chunk_;
  QTimer timer_;
  QTimer idle_;
};

}  // namespace vok::simulator
