#include "recorder/gpstime.h"

#include <ctime>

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

int64_t fullGpsWeek(uint32_t week, int64_t referenceDays) {
  const int64_t w = week & 1023;
  const int64_t referenceWeek = referenceDays >= kGpsEpochDays ? (referenceDays - kGpsEpochDays) / 7 : 0;
  // The era whose week w lies nearest the reference week; never before the GPS epoch.
  int64_t era = (referenceWeek - w + 512) / 1024;
  if (era < 0) era = 0;
  return w + era * 1024;
}

platform::CivilTime gpsToUtc(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays) {
  const int64_t gps = (kGpsEpochDays + fullGpsWeek(week, referenceDays) * 7) * 86400 + int64_t{timeOfWeek};
  return platform::civilFromSeconds(gps - leapSecondsAtGpsTime(gps));
}

int64_t todayDays() {
  const std::time_t now = std::time(nullptr);
  return static_cast<int64_t>(now) / 86400;
}

}  // namespace recorder
