#include "platform/qt/qt_clock.h"

#include <QDateTime>
#include <QLocale>

#include "platform/byte_text.h"

namespace vok::platform {

std::string QtClock::DateTimeText() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       now.time().toString(QStringLiteral("HH:mm:ss"));
  return ToBytes(text);
}

int QtClock::SecondsField() { return QTime::currentTime().second(); }

}  // namespace vok::platform
