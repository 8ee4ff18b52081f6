#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace vok::window {

// Paints a window at most once per kIntervalMs while active. A run updates
// the log, the counters and the light after every link, and every network
// wait lets the window repaint: on a fast run the repaints, not the run,
// would take the time. Twenty pictures a second keep the log and the
// counters moving smoothly; a repaint during a run lays out every line in
// view anew, so more pictures would slow the run for nothing anyone could
// see. While active, a repaint asked for sooner than
// kIntervalMs after the last one is held back and made when the interval is
// over, with everything that changed in between; input and every other
// event go through untouched. Inactive, the window paints as usual.
//
// Must live on the window's thread; the window must outlive the pacer.
class PaintPacer : public QObject {
 public:
  static constexpr int kIntervalMs = 50;

  explicit PaintPacer(QWidget* window);

  // Activating starts pacing; deactivating lets a held-back repaint happen
  // at once.
  void SetActive(bool active);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PostRepaint();

  QWidget* window_;
  QElapsedTimer since_paint_;
  QTimer later_;
  bool active_ = false;
  bool held_ = false;  // a repaint was held back and is due
};

}  // namespace vok::window
