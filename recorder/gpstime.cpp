#include "recorder/gpstime.h"

#include <ctime>

#include "platform/core/numbers.h"

namespace recorder {

namespace {
struct LeapStep {
  int year, month, day;  // UTC day from which the count holds
  int count;             // GPS - UTC
};
constexpr LeapStep kLeapSteps[] = {
    {1981, 7, 1, 1},  {1982, 7, 1, 2},  {1983, 7, 1, 3},  {1985, 7, 1, 4},  {1988, 1, 1, 5},
    {1990, 1, 1, 6},  {1991, 1, 1, 7},  {1992, 7, 1, 8},  {1993, 7, 1, 9},  {1994, 7, 1, 10},
    {1996, 1, 1, 11}, {1997, 7, 1, 12}, {1999, 1, 1, 13}, {2006, 1, 1, 14}, {2009, 1, 1, 15},
    {2012, 7, 1, 16}, {2015, 7, 1, 17}, {2017, 1, 1, 18},
};
}  // namespace

int leapSecondsAtGpsTime(int64_t gpsSeconds) {
  int count = 0;
  for (const LeapStep& s : kLeapSteps) {
    // The step's UTC midnight reads as that midnight plus the new count on the GPS scale.
    const int64_t at = platform::daysFromCivil(s.year, s.month, s.day) * 86400 + s.count;
    if (gpsSeconds >= at) count = s.count;
  }
  return count;
}

namespace {
constexpr int64_t kWeekSeconds = 7 * 86400;
constexpr int64_t kEraSeconds = 1024 * kWeekSeconds;

int64_t gpsSecondsOf(int64_t fullWeek, uint32_t timeOfWeek) {
  return (kGpsEpochDays + fullWeek * 7) * 86400 + int64_t{timeOfWeek};
}
}  // namespace

int64_t fullGpsWeek(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays, WeekField field) {
  if (field == WeekField::Full && week >= 1024) return week;
  const int64_t w = week & 1023;
  // The fix may fall on the reference day or the day after, not later (in UTC).
  const int64_t limit = (referenceDays + 2) * 86400;
  const int64_t base = gpsSecondsOf(w, timeOfWeek);
  // UTC is at most 18 s behind GPS time: the GPS bound finds the era, UTC decides the edge.
  int64_t era = platform::floorDiv(limit - 1 - base, kEraSeconds);
  if (era < 0) era = 0;
  const int64_t next = base + (era + 1) * kEraSeconds;
  if (next - leapSecondsAtGpsTime(next) < limit) ++era;
  return w + era * 1024;
}

platform::CivilTime gpsToUtc(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays, WeekField field) {
  const int64_t gps = gpsSecondsOf(fullGpsWeek(week, timeOfWeek, referenceDays, field), timeOfWeek);
  return platform::civilFromSeconds(gps - leapSecondsAtGpsTime(gps));
}

int64_t todayDays() {
  const std::time_t now = std::time(nullptr);
  return static_cast<int64_t>(now) / 86400;
}

}  // namespace recorder
