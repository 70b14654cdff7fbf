// Stepping from stop to stop, stop lengths and the stop interval, without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/stopnavigation.h"

using namespace companion;
using recorder::StopEntry;

namespace {

// Takes plain ints so the tables below stay short; the four length fields are narrowed to int16_t,
// so values must fit that type.
StopEntry stop(int first, int last, int days, int hours, int minutes, int seconds) {
  StopEntry s;
  s.firstIndex = first;
  s.lastIndex = last;
  s.days = static_cast<int16_t>(days);
  s.hours = static_cast<int16_t>(hours);
  s.minutes = static_cast<int16_t>(minutes);
  s.seconds = static_cast<int16_t>(seconds);
  return s;
}

}  // namespace

// The flag passed to stopLengthText only matters once there are days: true puts "<" before the day
// count. Hours are left out when days and hours are both 0, but 366 days exactly still shows
// "0h:00m:00s".
TEST(CompanionStops, LengthTexts) {
  struct Case {
    StopEntry s;
    const char* page;
    const char* report;
  };
  const std::vector<Case> cases = {
      {stop(0, 1, 0, 0, 5, 7), "05m:07s", "05m:07s"},
      {stop(0, 1, 0, 2, 5, 7), "2h:05m:07s", "2h:05m:07s"},
      {stop(0, 1, 1, 2, 5, 7), "<1days 2h:05m:07s", "1days 2h:05m:07s"},
      {stop(0, 1, 366, 0, 0, 0), "<366days 0h:00m:00s", "366days 0h:00m:00s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stopLengthText(c.s, true), c.page);
    EXPECT_EQ(stopLengthText(c.s, false), c.report);
  }
}

// Three stops at records 10, 50 and 90 of 120: where each button goes from a current record.
TEST(CompanionStops, Navigation) {
  const std::vector<StopEntry> stops = {stop(10, 11, 0, 0, 20, 1), stop(50, 51, 0, 1, 2, 3), stop(90, 95, 0, 0, 0, 40)};
  struct Case {
    const char* name;
    char button;  // 'p' Previous, 'n' Next, 'g' Go to
    int current;
    std::string number;
    int index;
    std::string edit, tail;
  };
  // The tails are compared exactly, blanks included: Next has five before its text, Previous and
  // Go to have four. From record 49 Previous gives stop 1, because the stop at 50 has not begun
  // yet.
  const std::vector<Case> cases = {
      {"previous from after the last stop", 'p', 100, "", 90, "3", "    Stop Duration:  00m:40s"},
      {"previous from a stop goes to the one before", 'p', 90, "", 50, "2", "    Stop Duration:  1h:02m:03s"},
      {"previous between stops", 'p', 49, "", 10, "1", "    Stop Duration:  20m:01s"},
      {"previous from the first stop", 'p', 10, "", 0, "START", "    Begining of data"},
      {"previous before the first stop", 'p', 3, "", 0, "START", "    Begining of data"},
      {"next from the start", 'n', 0, "", 10, "1", "     Stop Duration:  20m:01s"},
      {"next from a stop", 'n', 10, "", 50, "2", "     Stop Duration:  1h:02m:03s"},
      {"next after the last stop", 'n', 90, "", 119, "END", "    End of data"},
      {"go to stop 2", 'g', 0, "2", 50, "2", "    Stop Duration:  1h:02m:03s"},
      {"go to stop 3 with blanks before", 'g', 0, " 3", 90, "3", "    Stop Duration:  00m:40s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only nextStop needs the record count: past the last stop it lands on the last record, 120 -
    // 1 = 119.
    const StopNavResult r = c.button == 'p'   ? previousStop(stops, c.current)
                            : c.button == 'n' ? nextStop(stops, c.current, 120)
                                              : goToStop(stops, c.number);
    ASSERT_EQ(r.error, StopNavError::None);
    EXPECT_EQ(r.target.index, c.index);
    EXPECT_EQ(r.target.editText, c.edit);
    EXPECT_EQ(r.target.tail, c.tail);
  }
  // Stop numbers count from 1, so with three stops both 0 and 4 are refused. The twenty-digit
  // number is too big for a 64-bit integer and has to be refused, not wrapped into a valid stop.
  for (const std::string n : {"0", "4", "-1", "abc", "", "99999999999999999999"}) {
    EXPECT_EQ(goToStop(stops, n).error, StopNavError::OutOfRange) << n;
  }
  // A first stop that begins at record 0 is the start of the data.
  const std::vector<StopEntry> atStart = {stop(0, 4, 0, 0, 1, 0), stop(30, 31, 0, 0, 1, 0)};
  EXPECT_EQ(previousStop(atStart, 30).target.editText, "START");
  // Without stops every button says so.
  EXPECT_EQ(previousStop({}, 5).error, StopNavError::NoStops);
  // Having no stops takes precedence over running off the end: the answer is NoStops, not a jump
  // to record 9.
  EXPECT_EQ(nextStop({}, 5, 10).error, StopNavError::NoStops);
  EXPECT_EQ(goToStop({}, "1").error, StopNavError::NoStops);
}

TEST(CompanionStops, IntervalLimitsAndTexts) {
  struct Case {
    const char* minutes;
    const char* seconds;
    int interval;  // 0: refused
  };
  // The limits apply to the total, 10 to 1800 seconds inclusive, not to each field: -1 min 70 s is
  // -60 + 70 = 10 and passes, while 30 min 1 s is 1801 and fails. Trailing letters are ignored, so
  // "2x" and "5y" give 120 + 5 = 125.
  const std::vector<Case> cases = {{"0", "9", 0},    {"0", "10", 10},  {"30", "0", 1800}, {"30", "1", 0},
                                   {"15", "0", 900}, {"", "", 0},      {"1", "1", 61},    {"0", "60", 60},
                                   {"-1", "70", 10}, {"2x", "5y", 125}};
  for (const Case& c : cases) {
    const auto s = stopInterval(c.minutes, c.seconds);
    // A refused interval comes back as an empty optional, which value_or turns into the table's 0.
    EXPECT_EQ(s.value_or(0), c.interval) << c.minutes << " min " << c.seconds << " s";
  }
  // Exactly one minute stays as 60 seconds; the split into minutes and seconds shows from 61 on.
  EXPECT_EQ(stopIntervalTexts(60), std::make_pair(std::string("0"), std::string("60")));
  EXPECT_EQ(stopIntervalTexts(61), std::make_pair(std::string("1"), std::string("1")));
  EXPECT_EQ(stopIntervalTexts(900), std::make_pair(std::string("15"), std::string("0")));
}
