#include "recorder/gpstime.h"

#include <gtest/gtest.h>

#include "platform/core/calendar.h"
#include "recorder/logdecode.h"

using namespace recorder;

namespace {
int64_t days(int y, int m, int d) { return platform::daysFromCivil(y, m, d); }
std::string utc(uint32_t week, uint32_t tow, int64_t ref) {
  const platform::CivilTime t = gpsToUtc(week, tow, ref);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.date.year, t.date.month, t.date.day, t.hour,
                t.minute, t.second);
  return buf;
}
}  // namespace

// A 10-bit week counter is placed in the era nearest the computer's date, and the leap seconds of
// the moment turn GPS time into UTC.
TEST(GpsTime, WeekEraTable) {
  struct Case {
    uint32_t week;
    uint32_t tow;
    int64_t today;
    const char* want;
  } cases[] = {
      // Week 210 at tow 0 was 2003-08-31 00:00:13 GPS (13 leap seconds then).
      {210, 0, days(2004, 1, 1), "2003-08-30 23:59:47"},
      {210, 0, days(2020, 1, 1), "2023-04-15 23:59:42"},
      {0, 0, days(1985, 1, 1), "1980-01-06 00:00:00"},
      {0, 0, days(2010, 1, 1), "2019-04-06 23:59:42"},
      {0, 0, days(2026, 12, 17), "2019-04-06 23:59:42"},
      {209, 86400 + 3723, days(2026, 12, 17), "2023-04-10 01:01:45"},
      {210, 86400 + 3723, days(2026, 12, 17), "2023-04-17 01:01:45"},
      {349, 0, days(2026, 12, 17), "2025-12-13 23:59:42"},
      {349, 0, days(2008, 6, 1), "2006-04-29 23:59:46"},
      {1023, 604799, days(2026, 12, 17), "2019-04-06 23:59:41"},
      {1023, 0, days(2026, 12, 17), "2019-03-30 23:59:42"},
      {1023, 0, days(2012, 1, 1), "2019-03-30 23:59:42"},
      {1023, 0, days(2045, 1, 1), "2038-11-13 23:59:42"},
  };
  for (const auto& c : cases) EXPECT_EQ(utc(c.week, c.tow, c.today), c.want) << c.week << " " << c.tow;
}

TEST(GpsTime, LeapSecondsAtTheirSteps) {
  const int64_t step2017 = days(2017, 1, 1) * 86400;
  EXPECT_EQ(leapSecondsAtGpsTime(step2017 + 17), 17);
  EXPECT_EQ(leapSecondsAtGpsTime(step2017 + 18), 18);
  EXPECT_EQ(leapSecondsAtGpsTime(days(1980, 1, 6) * 86400), 0);
}

TEST(GpsTime, WeekToDateFields) {
  // Week 1234 (210 on the counter) starts 2003-08-31 GPS; 13 leap seconds put UTC just before it.
  const GpsDate d = GpsWeekToDate(210, 86400 + 3723 + 13, days(2004, 6, 1));
  EXPECT_EQ(d.year, 3);
  EXPECT_EQ(d.month, 9);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.hour, 1);
  EXPECT_EQ(d.minute, 2);
  EXPECT_EQ(d.second, 3);
}
