#include "window/counter_boxes.h"

#include <QLineEdit>

#include "platform/byte_text.h"
#include "window/paint_pacer.h"

namespace vok::window {

CounterBoxes::CounterBoxes(QLineEdit* links_followed, QLineEdit* pages_fetched, QObject* parent)
    : QObject(parent), boxes_{{links_followed, {}}, {pages_fetched, {}}} {
  timer_.setSingleShot(true);
  timer_.setInterval(PaintPacer::kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &CounterBoxes::ShowDue);
}

void CounterBoxes::Show(Counter counter, const std::string& text) {
  Box& box = boxes_[counter];
  box.text = text;
  box.due = true;
  if (!paced_) {
    ShowDue();
    return;
  }
  // A text box lays its text out again at every change, a cost a run would
  // pay for every link. During a run the window is repainted at most once per
  // interval anyway, so the boxes take the newest texts once per interval;
  // between two, no picture could show the others.
  if (!timer_.isActive()) timer_.start();
}

void CounterBoxes::SetPaced(bool paced) {
  paced_ = paced;
  if (!paced) ShowDue();
}

std::optional<std::string> CounterBoxes::DueText(const QLineEdit* box) const {
  for (const Box& counter : boxes_) {
    if (counter.box == box && counter.due) return counter.text;
  }
  return std::nullopt;
}

void CounterBoxes::ShowDue() {
  timer_.stop();
  for (Box& counter : boxes_) {
    if (!counter.due) continue;
    counter.due = false;
    counter.box->setText(platform::FromBytes(counter.text));
  }
}

}  // namespace vok::window
