// The load-time cleanup of both track-store variants on small files written by hand: what stays,
// and the shifted times and dates, the bounds and the altitude extremes of what stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"

using namespace recorder;

namespace {

// A record as a device writes it: ddmm coordinates, UTC time and date, km/h, metres.
TrackPointRecord rec(double time, double lat, double lon, int yy = 8, int month = 2, int day = 28, float kmh = 40,
                     int metres = 200) {
  TrackPointRecord r;
  r.time = time;
  r.latitude = lat;
  r.longitude = lon;
  r.year = static_cast<int8_t>(yy);
  r.month = static_cast<int8_t>(month);
  r.day = static_cast<int8_t>(day);
  setSpeedFromKmh(r, kmh);
  setCourses(r, 90.0f);
  r.altitude = metres == 0 ? 0 : altitudeField(metres);
  return r;
}

std::string writeFile(const std::vector<TrackPointRecord>& records) {
  static int counter = 0;
  const auto dir = std::filesystem::path(::testing::TempDir()) / "companion_variants";
  std::filesystem::create_directories(dir);
  const auto path = dir / (std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".dat");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(records.data(), sizeof(TrackPointRecord), records.size(), f);
  std::fclose(f);
  return path.string();
}

struct Kept {
  double time;
  int yy, month, day;
  bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Kept& k) {
  return o << k.time << " " << k.yy << "-" << k.month << "-" << k.day;
}

struct Case {
  const char* name;
  std::vector<TrackPointRecord> records;
  int zone;
  bool dropSlow;           // the companion's load leaves out points below 2 mph
  std::vector<Kept> kept;  // the same for both variants
};

}  // namespace

TEST(TrackStoreVariants, CleanupTableOverBothVariants) {
  const double lat = 4152.5, lon = -8737.25;
  const std::vector<Case> cases = {
      {"a latitude step of 41 in one second crosses a whole degree and stays",
       {rec(120000, 4159.8, lon), rec(120001, 4200.8, lon)}, 0, false, {{120000, 8, 2, 28}, {120001, 8, 2, 28}}},
      {"a latitude step of 5 in one second is dropped",
       {rec(120000, lat, lon), rec(120001, lat + 5, lon), rec(120010, lat, lon)}, 0, false,
       {{120000, 8, 2, 28}, {120010, 8, 2, 28}}},
      {"the same time as the point kept before is dropped",
       {rec(120000, lat, lon), rec(120000, lat + 0.1, lon), rec(120005, lat, lon)}, 0, false,
       {{120000, 8, 2, 28}, {120005, 8, 2, 28}}},
      {"23:30 on 28 February 2008 at +2 becomes 01:30 on the 29th", {rec(233000, lat, lon, 8, 2, 28)}, 2, false,
       {{13000, 8, 2, 29}}},
      {"23:30 on 28 February 2007 at +2 becomes 01:30 on 1 March", {rec(233000, lat, lon, 7, 2, 28)}, 2, false,
       {{13000, 7, 3, 1}}},
      {"01:00 on 1 March 2008 at -3 becomes 22:00 on 29 February", {rec(10000, lat, lon, 8, 3, 1)}, -3, false,
       {{220000, 8, 2, 29}}},
      {"31 December 1999 23:30 at +1 becomes 1 January 2000", {rec(233000, lat, lon, 99, 12, 31)}, 1, false,
       {{3000, 0, 1, 1}}},
      // The first record is left out as slow: the next one, two seconds after midnight, has no
      // point before it to be compared with and stays.
      {"a first record dropped leaves nothing to compare the next with",
       {rec(235959, lat, lon, 8, 3, 1, 1.0f), rec(2, lat, lon, 8, 3, 2)}, 0, true, {{2, 8, 3, 2}}},
  };
  for (const TrackApiVariant variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (variant == TrackApiVariant::Viewer ? " (viewer)" : " (companion)"));
      ConsoleRecorderServices services(true);
      CTrackApi store(variant, &services);
      store.SetTimeZone(0, static_cast<int16_t>(c.zone));
      store.SetLowSpeedFilter(c.dropSlow ? 0 : 1, 2.0f, 1);
      LoadFilterArgs args;
      args.noFilter = 1;  // the viewer's jump filters would take the whole-degree step too
      store.LoadFile(writeFile(c.records), args);
      std::vector<Kept> kept;
      for (int i = 0; i < store.GetPointCount(0); ++i) {
        TrackPointRecord r;
        store.CopyRecord(&r, 0, i);
        kept.push_back({r.time, r.year, r.month, r.day});
      }
      EXPECT_EQ(kept, c.kept);
    }
  }
}

// Points all at one place get bounds 0.02 degree wide around it; points without an altitude
// leave the altitude extremes alone.
TEST(TrackStoreVariants, OnePlaceAndMissingAltitudes) {
  for (const TrackApiVariant variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
    SCOPED_TRACE(variant == TrackApiVariant::Viewer ? "viewer" : "companion");
    ConsoleRecorderServices services(true);
    CTrackApi store(variant, &services);
    store.SetTimeZone(0, 0);
    std::vector<TrackPointRecord> recs;
    for (int i = 0; i < 5; ++i) recs.push_back(rec(120000 + i * 10, 4530.0, -8230.0, 8, 2, 28, 40, i == 2 ? 150 : 0));
    ASSERT_EQ(store.LoadFile(writeFile(recs)), 5);
    EXPECT_NEAR(store.GetNorthBound(nullptr), 45.51, 1e-12);
    EXPECT_NEAR(store.GetSouthBound(nullptr), 45.49, 1e-12);
    EXPECT_NEAR(store.GetEastBound(nullptr), -82.49, 1e-12);
    EXPECT_NEAR(store.GetWestBound(nullptr), -82.51, 1e-12);
    int index = -1;
    EXPECT_EQ(store.GetMaxAltitude(&index), 150);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(store.GetMinAltitude(&index), 150);
    EXPECT_EQ(index, 2);
  }
}

// Records whose date is no calendar date stay in both programs; each shifts them by its own
// calendar. The viewer's carries the date into the calendar as the computer's calendar does
// (month 0 is December of the year before, 31 April is 1 May); the companion's steps the day
// and rolls the month only at a month's end, so month 0 keeps its month and only counts its day
// on, and the companion's point time carries a day past its month's end (and none for month 0).
TEST(TrackStoreVariants, DatesThatAreNoCalendarDatesStayAndShiftInEachVariant) {
  const double lat = 4152.5, lon = -8737.25;
  struct OddCase {
    const char* name;
    TrackPointRecord record;
    int zone;
    Kept viewer;
    Kept companion;
    std::string companionShown;  // the companion's date and time text of the point, "" for none
  };
  const OddCase cases[] = {
      {"month 0 at +5 across midnight", rec(220000, lat, lon, 8, 0, 3), 5, {30000, 7, 12, 4}, {30000, 8, 0, 4}, ""},
      {"month 0 without a day change", rec(120000, lat, lon, 8, 0, 3), 5, {170000, 7, 12, 3}, {170000, 8, 0, 3}, ""},
      {"31 April", rec(120000, lat, lon, 7, 4, 31), 0, {120000, 7, 5, 1}, {120000, 7, 4, 31}, "05-01-2007 12:00:00"},
      {"31 April at +5 across midnight", rec(220000, lat, lon, 7, 4, 31), 5, {30000, 7, 5, 2}, {30000, 7, 5, 2},
       "05-02-2007 03:00:00"},
      {"29 February 2007 at +2 across midnight", rec(230000, lat, lon, 7, 2, 29), 2, {10000, 7, 3, 2},
       {10000, 7, 3, 2}, "03-02-2007 01:00:00"},
      {"month 13", rec(120000, lat, lon, 7, 13, 1), 0, {120000, 8, 1, 1}, {120000, 7, 13, 1}, "01-01-2008 12:00:00"},
      {"month 13 at -3 back over midnight", rec(10000, lat, lon, 7, 13, 1), -3, {220000, 7, 12, 31},
       {220000, 7, 12, 31}, "12-31-2007 22:00:00"},
      {"day 0 at -3 back over midnight", rec(10000, lat, lon, 8, 3, 0), -3, {220000, 8, 2, 28}, {220000, 8, 3, 0}, ""},
      {"day 0 at +3 on over midnight", rec(230000, lat, lon, 8, 3, 0), 3, {20000, 8, 3, 1}, {20000, 8, 3, 1},
       "03-01-2008 02:00:00"},
  };
  for (const OddCase& c : cases) {
    for (const TrackApiVariant variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
      const bool viewer = variant == TrackApiVariant::Viewer;
      SCOPED_TRACE(std::string(c.name) + (viewer ? " (viewer)" : " (companion)"));
      ConsoleRecorderServices services(true);
      CTrackApi store(variant, &services);
      store.SetTimeZone(0, static_cast<int16_t>(c.zone));
      ASSERT_EQ(store.LoadFile(writeFile({c.record})), 1);
      TrackPointRecord r;
      ASSERT_EQ(store.CopyRecord(&r, 0, 0), 1);
      EXPECT_EQ((Kept{r.time, r.year, r.month, r.day}), viewer ? c.viewer : c.companion);
      if (!viewer) {
        std::string date, time;
        store.FormatDate(0, 0, date, 0);
        store.FormatTime(0, 0, time, 0, 0);
        EXPECT_EQ(date.empty() ? "" : date + " " + time, c.companionShown);
      }
    }
  }
}

// A dated file drops only the records whose date bytes are all 0; the zone shift of a whole
// recording keeps its times running forward across the odd dates.
TEST(TrackStoreVariants, OnlyAllZeroDatesAreDroppedFromADatedFile) {
  const double lat = 4152.5, lon = -8737.25;
  const std::vector<TrackPointRecord> records = {rec(120000, lat, lon, 7, 4, 30), rec(120010, lat, lon, 0, 0, 0),
                                                 rec(120020, lat, lon, 7, 4, 31), rec(120030, lat, lon, 7, 0, 5)};
  for (const TrackApiVariant variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
    SCOPED_TRACE(variant == TrackApiVariant::Viewer ? "viewer" : "companion");
    ConsoleRecorderServices services(true);
    CTrackApi store(variant, &services);
    store.SetTimeZone(0, 0);
    EXPECT_EQ(store.LoadFile(writeFile(records)), 3);
  }
}
