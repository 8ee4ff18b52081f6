#pragma once

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

class QLineEdit;

namespace vok::window {

// The two counter boxes of the window, "Links Followed" and "Pages fetched".
// While paced (during a run) a box takes its newest text at most once per
// repaint interval; otherwise at once. Both boxes must outlive this.
class CounterBoxes : public QObject {
 public:
  enum Counter { kLinksFollowed, kPagesFetched };

  CounterBoxes(QLineEdit* links_followed, QLineEdit* pages_fetched, QObject* parent);

  void Show(Counter counter, const std::string& text);
  // Ending the pacing shows the newest texts at once.
  void SetPaced(bool paced);
  // The newest text of box when box is a counter that has yet to show it.
  std::optional<std::string> DueText(const QLineEdit* box) const;

 private:
  // A counter's box, its newest text, and whether the box has yet to show it.
  struct Box {
    QLineEdit* box;
    std::string text;
    bool due = false;
  };

  // Puts the newest texts into their boxes.
  void ShowDue();

  Box boxes_[2];
  bool paced_ = false;
  QTimer timer_;
};

}  // namespace vok::window
