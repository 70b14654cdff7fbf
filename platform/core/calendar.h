#pragma once
// Proleptic Gregorian calendar arithmetic on plain integers: no time zones, no daylight saving,
// no 2038 limit. Record times of the recorder are built from these.
#include <cstdint>

namespace platform {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct CivilTime {
  CivilDate date;
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12
bool isValidDate(int year, int month, int day);
bool isValidTime(int hour, int minute, int second);

// Days since 1970-01-01 (negative before).
int64_t daysFromCivil(int year, int month, int day);
inline int64_t daysFromCivil(const CivilDate& d) { return daysFromCivil(d.year, d.month, d.day); }
CivilDate civilFromDays(int64_t days);

// 0 = Sunday .. 6 = Saturday.
int weekday(int64_t days);
inline int weekday(const CivilDate& d) { return weekday(daysFromCivil(d)); }

// Seconds since 1970-01-01 00:00:00 of the given calendar fields, taken as they stand.
int64_t secondsFromCivil(const CivilTime& t);
CivilTime civilFromSeconds(int64_t seconds);

}  // namespace platform
