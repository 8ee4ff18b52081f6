#pragma once

#include <QMetaObject>
#include <functional>

namespace vok::testing {

// The test's event pump for code that must never wait in a loop of its
// own: it runs the thread's events a round at a time (one processEvents of
// the dispatcher) and counts the rounds that began while one of its rounds
// was still running, which only a nested wait of the code under test
// makes. The dispatcher's awake signal marks the start of every round.
class EventRounds {
 public:
  EventRounds();
  ~EventRounds();

  EventRounds(const EventRounds&) = delete;
  EventRounds& operator=(const EventRounds&) = delete;

  // Runs rounds until condition() holds or max_ms has passed; condition().
  bool RunUntil(const std::function<bool()>& condition, int max_ms = 5000);

  // Rounds run inside one of this pump's rounds so far.
  int nested() const { return nested_; }
  // Rounds this pump ran.
  int rounds() const { return rounds_; }

 private:
  QMetaObject::Connection awake_;
  int depth_ = 0;
  int starts_in_round_ = 0;
  int nested_ = 0;
  int rounds_ = 0;
};

}  // namespace vok::testing
