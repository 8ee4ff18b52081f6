#include "platform/qt/qt_timer_source.h"

#include <QTimer>

namespace vok::platform {
namespace {

class QtTimer : public Timer {
 public:
  explicit QtTimer(std::function<void()> on_fire) : on_fire_(std::move(on_fire)) {
    timer_.setSingleShot(true);
    // A precise timer: the step time-outs and the waits of Retry-After are
    // read in milliseconds, and the coarse kind may fire 5 % late.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { on_fire_(); });
  }
  void Start(int ms) override { timer_.start(ms < 0 ? 0 : ms); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  std::function<void()> on_fire_;
  QTimer timer_;
};

}  // namespace

std::unique_ptr<Timer> QtTimerSource::MakeTimer(std::function<void()> on_fire) {
  return std::make_unique<QtTimer>(std::move(on_fire));
}

}  // namespace vok::platform
