#include "recorder/dialogs/recordertime.h"

#include "platform/core/calendar.h"

namespace recorder {

QDate dateOfTime(int64_t t) {
  const platform::CivilTime c = platform::civilFromSeconds(t);
  return QDate(c.date.year, c.date.month, c.date.day);
}

QTime timeOfDayOfTime(int64_t t) {
  const platform::CivilTime c = platform::civilFromSeconds(t);
  return QTime(c.hour, c.minute, c.second);
}

int64_t timeOfDateAndTime(const QDate& date, const QTime& time) {
  const QTime at = time.isValid() ? time : QTime(0, 0);
  if (!date.isValid()) return 0;
  return platform::secondsFromCivil({{date.year(), date.month(), date.day()}, at.hour(), at.minute(), at.second()});
}

}  // namespace recorder
