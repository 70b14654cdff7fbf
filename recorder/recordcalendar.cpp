#include "recorder/recordcalendar.h"

#include <ctime>

namespace recorder::trackstore {
namespace {

void writeCivil(TrackPointRecord* r, const platform::CivilTime& c) {
  r->year = yearByteFromYear(c.date.year);
  r->month = static_cast<int8_t>(c.date.month);
  r->day = static_cast<int8_t>(c.date.day);
  r->time = timeOfDayValue(c.hour, c.minute, c.second);
}

// The companion's own calendar: two-digit years in a cycle of 100 (99 is followed by 0), a leap
// year every fourth (the two-digit year a multiple of 4).
namespace companioncal {

constexpr int kCycleDays = 100 * 365 + 25;

bool leap(int yy) { return yy % 4 == 0; }

// The month lengths the companion rolls over at; a month outside 1..12 has no end.
int monthEnd(int yy, int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return leap(yy) ? 29 : 28;
    default: return 0;
  }
}

bool isDate(int yy, int month, int day) {
  return yy >= 0 && yy <= 99 && month >= 1 && month <= 12 && day >= 1 && day <= monthEnd(yy, month);
}

int dayOfCycle(int yy, int month, int day) {
  int n = yy * 365 + (yy + 3) / 4;
  for (int m = 1; m < month; ++m) n += monthEnd(yy, m);
  return n + day - 1;
}

void fromDayOfCycle(int n, int* yy, int* month, int* day) {
  int y = 0;
  while (n >= 365 + (leap(y) ? 1 : 0)) n -= 365 + (leap(y++) ? 1 : 0);
  int m = 1;
  while (n >= monthEnd(y, m)) n -= monthEnd(y, m++);
  *yy = y;
  *month = m;
  *day = n + 1;
}

// A day that already lies beyond the end of its month 1..12 (31 April) is carried into the months
// after it (1 May), as the store's point time reads it.
void carryPastEnd(int8_t* yy, int8_t* month, int8_t* day) {
  if (*month < 1 || *month > 12) return;
  while (*day > monthEnd(*yy, *month)) {
    *day = static_cast<int8_t>(*day - monthEnd(*yy, *month));
    if (++*month > 12) {
      *month = 1;
      *yy = static_cast<int8_t>(*yy == 99 ? 0 : *yy + 1);
    }
  }
}

// One day on: a day beyond the end of its month (only for a month 1..12 and a day that did not
// wrap its byte) is day 1 of the next month; after December comes January of the next year.
void dayForward(int8_t* yy, int8_t* month, int8_t* day) {
  const int old = *day;
  *day = static_cast<int8_t>(old + 1);
  if (*month <= 0 || old >= 127) return;
  const int end = monthEnd(*yy, *month);
  if (end == 0 || *day <= end) return;
  *day = 1;
  if (++*month > 12) {
    *month = 1;
    *yy = static_cast<int8_t>(*yy == 99 ? 0 : *yy + 1);
  }
}

// One day back, only for a month and day of at least 1: a day that falls to 0 is the last day of
// the month before; before January comes December of the year before.
void dayBack(int8_t* yy, int8_t* month, int8_t* day) {
  if (*month < 1 || *day < 1) return;
  if (--*day > 0) return;
  if (--*month < 1) {
    *month = 12;
    *yy = static_cast<int8_t>(*yy == 0 ? 99 : *yy - 1);
  }
  const int end = monthEnd(*yy, *month);
  *day = static_cast<int8_t>(end == 0 ? 31 : end);
}

}  // namespace companioncal

}  // namespace

int currentYear() {
  return platform::civilFromSeconds(static_cast<int64_t>(std::time(nullptr))).date.year;
}

bool recordCivil(const TrackPointRecord& r, platform::CivilTime* out) {
  TimeOfDay t;
  if (!isValidYearByte(r.year) || !splitValidTimeOfDay(r.time, &t)) return false;
  const int year = yearFromByte(r.year);
  if (!platform::isValidDate(year, r.month, r.day)) return false;
  *out = platform::CivilTime{{year, r.month, r.day}, t.hour, t.minute, t.second};
  return true;
}

int64_t carriedDayNumber(int year, int month, int day) {
  const int m = month - 1;
  const int carry = m >= 0 ? m / 12 : -((11 - m) / 12);  // whole years, rounded down
  return platform::daysFromCivil(year + carry, m - carry * 12 + 1, 1) + (day - 1);
}

bool isCalendarDate(const TrackPointRecord& r) {
  return platform::isValidDate(yearFromByte(r.year), r.month, r.day);
}

void shiftRecordTime(TrackPointRecord* r, int64_t seconds, const TimeOfDay& t) {
  const int64_t hoursShift = seconds / 3600;
  const bool noDate = dateBytesZero(*r);
  // The common case stays inside the day: no calendar work needed.
  if (hoursShift == seconds / 3600.0 && t.hour + hoursShift >= 0 && t.hour + hoursShift <= 23 &&
      (noDate || isCalendarDate(*r))) {
    r->time = timeOfDayValue(static_cast<int>(t.hour + hoursShift), t.minute, t.second);
    return;
  }
  const int64_t timeOfDay = static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second;
  if (noDate) {
    int64_t s = (timeOfDay + seconds) % 86400;
    if (s < 0) s += 86400;
    r->time = timeOfDayValue(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return;
  }
  const int64_t days = carriedDayNumber(yearFromByte(r->year), r->month, r->day);
  writeCivil(r, platform::civilFromSeconds(days * 86400 + timeOfDay + seconds));
}

TimeOfDay companionShiftRecord(TrackPointRecord* r, int hours, const TimeOfDay& t) {
  const double rest = r->time - t.hour * 10000.0;  // minutes, seconds and the fraction
  int h = t.hour + hours;
  int days = h >= 0 ? h / 24 : -((23 - h) / 24);
  h -= days * 24;
  // Stepped as it stands, 31 April would become 1 May one day on, the day the point already
  // counts as: the step starts from the date it stands for, so time never runs back.
  if (days != 0) companioncal::carryPastEnd(&r->year, &r->month, &r->day);
  while (days != 0) {
    if (companioncal::isDate(r->year, r->month, r->day)) {
      // A calendar date stays one: the whole step at once, around the hundred-year cycle.
      int n = (companioncal::dayOfCycle(r->year, r->month, r->day) + days) % companioncal::kCycleDays;
      if (n < 0) n += companioncal::kCycleDays;
      int yy, month, day;
      companioncal::fromDayOfCycle(n, &yy, &month, &day);
      r->year = static_cast<int8_t>(yy);
      r->month = static_cast<int8_t>(month);
      r->day = static_cast<int8_t>(day);
      break;
    }
    if (days > 0) {
      companioncal::dayForward(&r->year, &r->month, &r->day);
      --days;
    } else {
      companioncal::dayBack(&r->year, &r->month, &r->day);
      ++days;
    }
  }
  r->time = h * 10000.0 + rest;
  return {h, t.minute, t.second};
}

std::optional<int64_t> companionDayNumber(const TrackPointRecord& r) {
  if (r.year < 0 || r.month < 1 || r.day < 1) return std::nullopt;
  return carriedDayNumber(yearFromByte(r.year), r.month, r.day);
}

bool companionRecordSeconds(const TrackPointRecord& r, int64_t* seconds) {
  const std::optional<int64_t> day = companionDayNumber(r);
  TimeOfDay t;
  if (!day || !splitValidTimeOfDay(r.time, &t)) return false;
  *seconds = *day * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return true;
}

}  // namespace recorder::trackstore
