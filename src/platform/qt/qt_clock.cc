/*
 * Gives the wall clock as local text and the steady clock as milliseconds.
 */
#include "platform/qt/qt_clock.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>

#include "platform/byte_text.h"

namespace vok::platform {

std::string QtClock::DateTimeText() {
  // One reading supplies both date and time, so they cannot disagree around midnight.
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       now.time().toString(QStringLiteral("HH:mm:ss"));
  return ToBytes(text);
}

// Only differences between two values mean anything, since the steady clock's starting point is
// unspecified.
std::int64_t QtClock::MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace vok::platform
