#pragma once
// The recorder's time values (seconds of calendar arithmetic on a record's date and time, no
// zone rules) as the date and time a picker shows, and back.
#include <QDate>
#include <QTime>

#include <cstdint>

namespace recorder {

QDate dateOfTime(int64_t t);
QTime timeOfDayOfTime(int64_t t);
int64_t timeOfDateAndTime(const QDate& date, const QTime& time);

}  // namespace recorder
