#include "recorder/gpstime.h"

#include <gtest/gtest.h>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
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

// A 10-bit week counter is placed in the latest era that puts the fix no later than the day
// after the download; the expected times are the recordings' own UTC times, their week and time of
// week worked out by hand (leap seconds of each date included).
TEST(GpsTime, WeekEraTable) {
  struct Case {
    uint32_t week;
    uint32_t tow;
    int64_t download;
    const char* want;
  } cases[] = {
      // Downloads in 2010.
      {210, 90136, days(2010, 1, 10), "2003-09-01 01:02:03"},
      {512, 129615, days(2010, 1, 10), "2009-06-15 12:00:00"},
      // In 2019, before and after the counter's rollover of April.
      {1018, 432017, days(2019, 3, 1), "2019-02-28 23:59:59"},
      {662, 203415, days(2019, 3, 1), "2012-05-01 08:30:00"},
      {0, 295218, days(2019, 4, 11), "2019-04-10 10:00:00"},
      // In 2026: a recording 14 years old stays in 2012 (the nearest era would say 2031).
      {662, 203415, days(2026, 6, 1), "2012-05-01 08:30:00"},
      {1018, 432017, days(2026, 6, 1), "2019-02-28 23:59:59"},
      {373, 129618, days(2026, 6, 1), "2026-06-01 12:00:00"},
      {373, 259217, days(2026, 6, 1), "2026-06-02 23:59:59"},  // the day after is allowed
      {373, 259223, days(2026, 6, 1), "2006-10-18 00:00:09"},  // two days ahead: an era back
      // In 2040.
      {57, 583218, days(2040, 3, 1), "2039-12-31 18:00:00"},
      {66, 388818, days(2040, 3, 1), "2040-03-01 12:00:00"},
      {560, 172818, days(2040, 3, 1), "2030-01-01 00:00:00"},
      {1018, 432017, days(2040, 3, 1), "2038-10-14 23:59:59"},  // the counter cannot tell 2019
      // Before the first rollover.
      {0, 0, days(1985, 1, 1), "1980-01-06 00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utc(c.week, c.tow, c.download), c.want) << c.week << " " << c.tow;
    const platform::CivilTime t = gpsToUtc(c.week, c.tow, c.download);
    EXPECT_LE(platform::daysFromCivil(t.date), c.download + 1) << c.week << " " << c.tow;
  }
}

// A UBX log holds the whole week: it is taken as it stands, never cut to ten bits (cut, 1686
// would come out in 2031 for a download in 2040). Below 1024 it can only be a rolled-over counter.
TEST(GpsTime, FullWeeksAreUsedWhole) {
  auto full = [](uint32_t week, uint32_t tow, int64_t download) {
    const platform::CivilTime t = gpsToUtc(week, tow, download, WeekField::Full);
    return platform::cformat("%04d-%02d-%02d %02d:%02d:%02d", t.date.year, t.date.month, t.date.day, t.hour,
                             t.minute, t.second);
  };
  EXPECT_EQ(full(1686, 203415, days(2040, 3, 1)), "2012-05-01 08:30:00");
  EXPECT_EQ(full(2421, 129618, days(2010, 1, 10)), "2026-06-01 12:00:00");
  EXPECT_EQ(full(300, 0, days(2026, 6, 1)), "2025-01-04 23:59:42");
  const GpsDate d = GpsWeekToDate(1686, 203415, days(2040, 3, 1), WeekField::Full);
  EXPECT_EQ(d.year, 12);
  EXPECT_EQ(d.month, 5);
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
