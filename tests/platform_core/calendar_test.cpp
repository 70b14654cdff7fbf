#include "platform/core/calendar.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace platform;

struct DateCase {
  int y, m, d;
  int64_t days;
  int weekday;  // 0 = Sunday
};

TEST(Calendar, DaysAcrossLeapYearsCenturiesAnd2038) {
  const DateCase cases[] = {
      {1970, 1, 1, 0, 4},          {1969, 12, 31, -1, 3},      {1900, 3, 1, -25508, 4},
      {1900, 2, 28, -25509, 3},    {2000, 2, 29, 11016, 2},    {2000, 3, 1, 11017, 3},
      {1998, 1, 1, 10227, 4},      {2004, 2, 29, 12477, 0},    {2038, 1, 19, 24855, 2},
      {2038, 1, 20, 24856, 3},     {2097, 12, 31, 46751, 2},   {2100, 3, 1, 47541, 1},
      {1600, 1, 1, -135140, 6},    {2400, 2, 29, 157113, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(daysFromCivil(c.y, c.m, c.d), c.days);
    EXPECT_EQ(civilFromDays(c.days), (CivilDate{c.y, c.m, c.d}));
    EXPECT_EQ(weekday(c.days), c.weekday);
  }
}

TEST(Calendar, RoundTripEveryDayOverFourCenturiesMatchesTimegm) {
  for (int64_t day = -150000; day <= 150000; ++day) {
    const CivilDate d = civilFromDays(day);
    ASSERT_EQ(daysFromCivil(d), day);
    ASSERT_TRUE(isValidDate(d.year, d.month, d.day));
  }
  // Cross-check a sample against the C library's UTC conversion (64-bit time_t).
  for (int64_t day = -50000; day <= 100000; day += 37) {
    const CivilDate d = civilFromDays(day);
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    ASSERT_EQ(static_cast<int64_t>(timegm(&tm)), day * 86400);
    ASSERT_EQ(tm.tm_wday, weekday(day));
  }
}

TEST(Calendar, MonthLengthsAndLeapRules) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2023, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
  EXPECT_EQ(daysInMonth(2023, 0), 0);
  EXPECT_FALSE(isValidDate(2023, 2, 29));
  EXPECT_FALSE(isValidDate(2023, 1, 0));
  EXPECT_TRUE(isValidTime(23, 59, 59));
  EXPECT_FALSE(isValidTime(24, 0, 0));
  EXPECT_FALSE(isValidTime(0, 60, 0));
  EXPECT_FALSE(isValidTime(0, 0, 60));
}

TEST(Calendar, SecondsBeyond2038AndBefore1970) {
  const CivilTime t{{2040, 6, 30}, 23, 59, 58};
  const int64_t s = secondsFromCivil(t);
  EXPECT_EQ(s, 2224713598);
  EXPECT_EQ(civilFromSeconds(s), t);
  const CivilTime before{{1969, 12, 31}, 23, 0, 0};
  EXPECT_EQ(secondsFromCivil(before), -3600);
  EXPECT_EQ(civilFromSeconds(-3600), before);
}
