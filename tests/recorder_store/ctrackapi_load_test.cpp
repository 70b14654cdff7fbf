// Loading and cleaning: every load filter, the extents and the failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/core/calendar.h"
#include "recorder/ctrackapi.h"
#include "testrecords.h"

using namespace recorder;
using storetest::fileRecord;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// hhmmss of a second of the day.
double hms(int s) { return (s / 3600) * 10000.0 + (s / 60 % 60) * 100.0 + s % 60; }

// The order of the members matters: services is declared before api, so it exists when the
// constructor hands its address over, and it is destroyed after api.
struct Store {
  ConsoleRecorderServices services{true};
  CTrackApi api;
  explicit Store(TrackApiVariant v = TrackApiVariant::Viewer) : api(v, &services) {}

  // The records go through a real file, so a test covers reading as well as cleaning. The result
  // is the number of points kept, or -1 when the load fails or keeps nothing.
  int load(const std::vector<TrackPointRecord>& recs, LoadFilterArgs args = {}) {
    return api.LoadFile(storetest::writeRecords(recs).string(), args);
  }
  // These are the times held in memory after the zone shift, not the ones in the file: a record of
  // 110000 reads 140000 under zone 3.
  std::vector<double> times() const {
    std::vector<double> t;
    for (int i = 0; i < api.GetPointCount(0); ++i) t.push_back(const_cast<CTrackApi&>(api).GetRecords(0)[i].time);
    return t;
  }
};

// Switches off the speed, altitude and jump limits only. Records with fields that are not numbers,
// impossible times or wild position steps are still dropped, as the table cases with filters off
// show.
LoadFilterArgs noFilter() {
  LoadFilterArgs a;
  a.noFilter = 1;
  return a;
}

// Changes a copy, so a record can be altered inside an initializer list. The parameter is a plain
// function pointer, so a lambda passed here must not capture anything.
TrackPointRecord with(TrackPointRecord r, void (*f)(TrackPointRecord&)) {
  f(r);
  return r;
}

}  // namespace

// Each case: the records of a file, whether the filters are on, and the times that stay.
TEST(TrackStoreLoad, FilterTable) {
  struct Case {
    const char* name;
    std::vector<TrackPointRecord> records;
    bool filters;
    std::vector<double> kept;
  };
  const double lat = 4152.5, lon = -8737.25;
  // The defaults repeat the values of lat and lon because a default argument cannot name a local
  // variable; change them together.
  auto at = [&](double t, double la = 4152.5, double lo = -8737.25) { return fileRecord(t, la, lo); };
  auto speed = [&](double t, float kmh) { return fileRecord(t, lat, lon, 2007, 3, 9, kmh); };
  auto metres = [&](double t, int m) { return fileRecord(t, lat, lon, 2007, 3, 9, 30, m); };
  // The date bytes are set directly on the record, so values such as year 120, year -1, month 0 or
  // day 0 reach the file exactly as given.
  auto date = [&](double t, int y, int mo, int d) {
    TrackPointRecord r = fileRecord(t, lat, lon);
    r.year = static_cast<int8_t>(y);
    r.month = static_cast<int8_t>(mo);
    r.day = static_cast<int8_t>(d);
    return r;
  };
  // Position steps are differences of the raw ddmm numbers. 4152.5 to 4155.0 is 2.5, over the
  // limit of 2, so the point goes. 4159.8 to 4200.8 is 41, though only one minute of arc, and
  // falls in the accepted band 40..42. 17959.9 to -17959.9 is 35919.8, inside the band
  // 35908..36000 for crossing longitude 180. An altitude of 0 counts as no reading and passes the
  // altitude range.
  const std::vector<Case> cases = {
      {"same time keeps the first", {at(120000), at(120000, 4152.6), at(120010)}, true, {120000, 120010}},
      {"latitude step of 2.5 within a second", {at(120000), at(120001, 4155.0), at(120010)}, false, {120000, 120010}},
      {"latitude step of 41 across a whole degree", {at(120000, 4159.8), at(120001, 4200.8)}, false, {120000, 120001}},
      {"southern step across a whole degree", {at(120000, -4159.8), at(120002, -4200.8)}, false, {120000, 120002}},
      {"longitude step of 3 within 3 s", {at(120000), at(120003, lat, -8740.25), at(120010)}, false, {120000, 120010}},
      {"longitude across 180", {at(120000, 1700, 17959.9), at(120002, 1700, -17959.9)}, false, {120000, 120002}},
      {"speed above the maximum", {speed(120000, 250), speed(120010, 250.5f), speed(120020, 10)}, true,
       {120000, 120020}},
      {"speed filter off", {speed(120000, 250), speed(120010, 250.5f)}, false, {120000, 120010}},
      {"altitude outside the range",
       {metres(120000, -400), metres(120010, -401), metres(120020, 5000), metres(120030, 5001),
        with(fileRecord(120040, lat, lon), [](TrackPointRecord& r) { r.altitude = 0; })},
       true, {120000, 120020, 120040}},
      {"year byte outside 0..99", {date(120000, 7, 3, 9), date(120010, 120, 3, 9), date(120020, -1, 3, 9)}, true,
       {120000}},
      // Kept, their dates carried into the calendar (see ZoneShiftRollsTheCalendar).
      {"dates that are no calendar dates stay", {date(120000, 8, 2, 29), date(120010, 7, 2, 29), date(120020, 7, 13, 1),
                                                 date(120030, 7, 4, 31), date(120040, 7, 3, 0), date(120050, 7, 0, 3)},
       true, {120000, 120010, 120020, 120030, 120040, 120050}},
      {"dated file drops dateless records", {at(120000), date(120010, 0, 0, 0), at(120020)}, true, {120000, 120020}},
      {"near-zero and out-of-range positions",
       {at(120000, 0.0005, -0.0005), at(120010, 0.0005, 500.0), at(120020, 9000.1, lon), at(120030, lat, -18000.1),
        at(120040, -9000, 18000)},
       true, {120010, 120040}},
      {"fields that are not numbers",
       {at(120000), at(120010, kNaN), at(120020, lat, kInf), at(kNaN),
        with(fileRecord(120040, lat, lon), [](TrackPointRecord& r) { r.speedKmh = NAN; }),
        with(fileRecord(120050, lat, lon), [](TrackPointRecord& r) { r.speedKnots = INFINITY; }), at(120100)},
       false, {120000, 120100}},
      {"impossible times of day", {at(120000), at(240000), at(126000), at(125960), at(125959.5), at(-1)}, false,
       {120000, 125959}},
  };
  for (const auto& c : cases) {
    // A new store for each case keeps points and settings of one row from reaching the next.
    Store s;
    const int n = s.load(c.records, c.filters ? LoadFilterArgs{} : noFilter());
    // A case must keep at least one point: a load that keeps nothing returns -1, which would not
    // match the size of an empty list.
    EXPECT_EQ(n, static_cast<int>(c.kept.size())) << c.name;
    EXPECT_EQ(s.times(), c.kept) << c.name;
  }
}

// A bad course does not cost the point, unlike a bad time, position or speed: the course is set to
// 0 and the record stays.
TEST(TrackStoreLoad, CoursesThatAreNotNumbersBecomeZero) {
  TrackPointRecord r = fileRecord(120000, 4152.5, -8737.25);
  r.trueCourse = NAN;
  r.magneticCourse = INFINITY;
  Store s;
  ASSERT_EQ(s.load({r}), 1);
  EXPECT_EQ(s.api.GetCourse(0, 0, 0), 0.0f);
  EXPECT_EQ(s.api.GetCourse(0, 0, 1), 0.0f);
}

TEST(TrackStoreLoad, LowSpeedFilterInEachUnit) {
  // The speeds straddle the converted limits: 3.2 and 3.3 lie either side of 2 miles an hour, 3.7
  // and 3.71 either side of 2 knots, and 2.0 equals the limit taken in km/h.
  const std::vector<TrackPointRecord> recs = {
      fileRecord(120000, 4152.5, -8737.25, 2007, 3, 9, 3.2f), fileRecord(120010, 4152.5, -8737.25, 2007, 3, 9, 3.3f),
      fileRecord(120020, 4152.5, -8737.25, 2007, 3, 9, 3.7f), fileRecord(120030, 4152.5, -8737.25, 2007, 3, 9, 3.71f),
      fileRecord(120040, 4152.5, -8737.25, 2007, 3, 9, 2.0f)};
  struct Case {
    int16_t show;
    float limit;
    int16_t unit;
    std::vector<double> kept;
  };
  // With show at 1 the limit is not applied, so the first row keeps even the speeds below it.
  const Case cases[] = {{1, 2, 1, {120000, 120010, 120020, 120030, 120040}},
                        {0, 2, 1, {120010, 120020, 120030}},       // 3.218688 km/h
                        {0, 2, 2, {120030}},                       // 3.704 km/h
                        {0, 2, 0, {120000, 120010, 120020, 120030, 120040}}};  // equal is kept
  for (const auto& c : cases) {
    Store s;
    // The filter drops records while the file is being read, so it has to be set before the load.
    s.api.SetLowSpeedFilter(c.show, c.limit, c.unit);
    s.load(recs);
    EXPECT_EQ(s.times(), c.kept) << c.show << " " << c.unit;
  }
}

// The device times are 10, 11, 12 and 13 h and the window runs from 10:30 to 12:00, so 11 and 12 h
// stay and read as 14 and 15 h in zone 3. Compared after the shift, the times would be 13 to 16 h
// and nothing would stay.
TEST(TrackStoreLoad, TimeWindowUsesDeviceTime) {
  std::vector<TrackPointRecord> recs;
  for (int h = 10; h <= 13; ++h) recs.push_back(fileRecord(h * 10000.0, 4152.5, -8737.25));
  // Midnight of the records' day in seconds, with no zone applied, because the window is given in
  // device time.
  const int64_t day = platform::daysFromCivil(2007, 3, 9) * 86400;
  LoadFilterArgs a;
  a.startTime = day + 10 * 3600 + 1800;
  a.endTime = day + 12 * 3600;  // the end itself is inside
  Store s;
  s.api.SetTimeZone(0, 3);  // the window is compared before the zone shift
  EXPECT_EQ(s.load(recs, a), 2);
  EXPECT_EQ(s.times(), (std::vector<double>{140000, 150000}));

  a.endTime = a.startTime;  // no window
  EXPECT_EQ(s.load(recs, a), 4);
}

TEST(TrackStoreLoad, CorrectionBoxMovesPointsButFilesKeepDeviceCoordinates) {
  // The first two points lie in the box, latitude above 1845 up to 2230 and longitude from -16100
  // to below -15430. They move by +0.184 and -0.172 minutes, so 2000.0 becomes 2000.184 and
  // -15500.0 becomes -15500.172.
  const std::vector<TrackPointRecord> recs = {fileRecord(120000, 2000.0, -15500.0), fileRecord(120010, 2000.5, -15500.5),
                                              fileRecord(120020, 2300.0, -15500.0)};
  Store s;
  s.api.SetTimeZone(0, -10);
  ASSERT_EQ(s.load(recs), 3);
  EXPECT_DOUBLE_EQ(s.api.GetLatitude(0, 0), ddmmToDegrees(2000.184));
  EXPECT_DOUBLE_EQ(s.api.GetLongitude(0, 0), ddmmToDegrees(-15500.172));
  EXPECT_DOUBLE_EQ(s.api.GetLatitude(0, 2), ddmmToDegrees(2300.0));  // outside the box

  // Cutting writes the records back; reloading must not move them a second time.
  for (int round = 0; round < 3; ++round) {
    // If the moved coordinates were written back, each round would add another 0.184: 2000.184,
    // then 2000.368, then 2000.552.
    std::vector<TrackPointRecord> cut(3);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(s.api.GetFileRecord(i, &cut[i]), 1);
    // Moved points give back the very coordinates that were read, so these compare exactly. The
    // third point is converted to degrees and back, which can round, hence the tolerance further
    // down.
    EXPECT_EQ(cut[0].latitude, 2000.0);
    EXPECT_EQ(cut[0].longitude, -15500.0);
    EXPECT_EQ(cut[1].latitude, 2000.5);
    EXPECT_NEAR(cut[2].latitude, 2300.0, 1e-9);
    EXPECT_EQ(cut[0].time, 120000);  // device time again
    EXPECT_EQ(cut[0].day, 9);
    ASSERT_EQ(s.load(cut), 3);
    EXPECT_DOUBLE_EQ(s.api.GetLatitude(0, 0), ddmmToDegrees(2000.184)) << round;
  }
}

TEST(TrackStoreLoad, OnePointAndOneParallelWidenTheBounds) {
  Store s;
  ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25)}), 1);
  int idx = -1;
  // 4152.5 is 41 degrees and 52.5 minutes, or 41.875. A single point has no height or width, which
  // would make the plot divide by zero, so each side moves out by 0.01 and the point plots at 0.01
  // / 0.02 = 0.5.
  EXPECT_DOUBLE_EQ(s.api.GetNorthBound(&idx), 41.875 + 0.01);
  EXPECT_DOUBLE_EQ(s.api.GetSouthBound(&idx), 41.875 - 0.01);
  EXPECT_NEAR(s.api.GetPlotX(0, 0), 0.5, 1e-9);
  EXPECT_NEAR(s.api.GetPlotY(0, 0), 0.5, 1e-9);
  // The edge lies 5 percent of the width beyond the bound. The factor is a float widened to double
  // because 0.05f and 0.05 differ in their last digits, which an exact comparison would notice.
  EXPECT_DOUBLE_EQ(s.api.GetEastEdge(), s.api.GetEastBound(nullptr) + 0.02 * static_cast<double>(0.05f));

  // Here only the height is zero, yet the longitude bounds are widened too.
  ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25), fileRecord(120010, 4152.5, -8730.0),
                    fileRecord(120020, 4152.5, -8720.0)}),
            3);
  EXPECT_GT(s.api.GetNorthBound(nullptr), s.api.GetSouthBound(nullptr));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.api.GetPlotY(0, i), 0.5, 1e-9);
  // Every side moved out by 0.01, so the ends plot just inside 0 and 1.
  EXPECT_DOUBLE_EQ(s.api.GetWestBound(nullptr), ddmmToDegrees(-8737.25) - 0.01);
  // The points span 0.2875 degrees, so the widened width is 0.3075 and the first point plots at
  // 0.01 / 0.3075, about 0.033.
  EXPECT_GT(s.api.GetPlotX(0, 0), 0.0);
  EXPECT_LT(s.api.GetPlotX(0, 2), 1.0);
  EXPECT_LT(s.api.GetPlotX(0, 0), s.api.GetPlotX(0, 1));
}

TEST(TrackStoreLoad, ExtentsAndAltitudeExtremes) {
  std::vector<TrackPointRecord> recs = {fileRecord(120000, 4152.5, -8737.25, 2007, 3, 9, 30, 150),
                                        fileRecord(120010, 4153.5, -8738.25, 2007, 3, 9, 30, 90),
                                        fileRecord(120020, 4151.5, -8736.25, 2007, 3, 9, 30, 150)};
  Store s;
  ASSERT_EQ(s.load(recs), 3);
  int i = -1;
  EXPECT_EQ(s.api.GetMaxAltitude(&i), 150);
  EXPECT_EQ(i, 0);  // the first point reaching it wins
  EXPECT_EQ(s.api.GetMinAltitude(&i), 90);
  EXPECT_EQ(i, 1);
  s.api.GetNorthBound(&i);
  EXPECT_EQ(i, 1);
  s.api.GetWestBound(&i);
  EXPECT_EQ(i, 1);
  s.api.GetEastBound(&i);
  EXPECT_EQ(i, 2);

  // With no altitude to compare, the extremes keep their starting values, so a maximum below the
  // minimum means that no point had a reading.
  for (auto& r : recs) r.altitude = 0;
  ASSERT_EQ(s.load(recs), 3);
  EXPECT_EQ(s.api.GetMaxAltitude(nullptr), -100000);
  EXPECT_EQ(s.api.GetMinAltitude(nullptr), 100000);
  EXPECT_EQ(s.api.GetAltitude(0, 0, 0), kNoAltitude);
}

TEST(TrackStoreLoad, ComputeExtentsOfARange) {
  Store s;
  ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25), fileRecord(120010, 4153.5, -8738.25),
                    fileRecord(120020, 4156.5, -8736.25)}),
            3);
  // Both indexes are inclusive, so with three points the last valid one is 2 and a range ending at
  // 3 is refused.
  EXPECT_EQ(s.api.ComputeExtents(0, 3), 0);
  EXPECT_EQ(s.api.ComputeExtents(-1, 2), 0);
  ASSERT_EQ(s.api.ComputeExtents(0, 1), 1);
  EXPECT_DOUBLE_EQ(s.api.GetNorthBound(nullptr), ddmmToDegrees(4153.5));
  // The range spans latitudes 41.875 to 41.8917 and the third point lies at 41.9417, outside it,
  // so it plots at about 4 instead of being clamped to 1.
  EXPECT_GT(s.api.GetPlotY(0, 2), 1.0);  // every point is replotted against the range
}

// The first 120 records decide whether a file counts as dated, and none of them has a date here.
// The dates in records 121, 123, 125, 127 and 129 come too late, so the dateless records are not
// dropped.
TEST(TrackStoreLoad, DatelessRecordsInTheFirst120MakeAnUndatedFile) {
  std::vector<TrackPointRecord> recs;
  for (int i = 0; i < 130; ++i) {
    // hms carries seconds into minutes. Adding i straight to 100000 would give 100060 for the
    // sixty-first record, which is no time of day and would be dropped.
    TrackPointRecord r = fileRecord(hms(36000 + i), 4152.5, -8737.25);
    if (i < 120 || i % 2 == 0) r.year = r.month = r.day = 0;
    recs.push_back(r);
  }
  Store s;
  EXPECT_EQ(s.load(recs), 130);
  EXPECT_TRUE(s.api.GetDayList().size() <= 5u);  // only the dated points start days
}

TEST(TrackStoreLoad, OneSecondNeighboursAfterADroppedPoint) {
  // The point 1 s after a kept point is compared with that point, in degrees, whatever was
  // dropped before it.
  std::vector<TrackPointRecord> recs = {fileRecord(120000, 4152.5, -8737.25), fileRecord(120001, 4152.51, -8737.25),
                                        fileRecord(120002, 4152.52, -8737.25), fileRecord(120003, 4152.53, -8737.25)};
  // Year 120 is outside 0..99. Its loss leaves two seconds between 120000 and 120002, so the
  // one-second jump test does not apply to that pair. 120003 is then measured against 120002,
  // about 18.5 m away, and stays.
  recs[1].year = 120;  // dropped
  Store s;
  EXPECT_EQ(s.load(recs), 3);
  EXPECT_EQ(s.times(), (std::vector<double>{120000, 120002, 120003}));
}

TEST(TrackStoreLoad, DroppedNeighbourSpikeLeavesNoTrace) {
  // 120002 climbs 200 m in a second and lies 55 m north of the rest: dropped, and neither the
  // bounds nor the altitude extremes nor the day list see it.
  std::vector<TrackPointRecord> recs = {
      fileRecord(120000, 4152.50, -8737.25, 2007, 3, 9, 30, 200), fileRecord(120001, 4152.51, -8737.25, 2007, 3, 9, 30, 201),
      fileRecord(120002, 4152.54, -8737.25, 2007, 3, 9, 30, 400), fileRecord(120003, 4152.52, -8737.25, 2007, 3, 9, 30, 202)};
  Store s;
  ASSERT_EQ(s.load(recs), 3);
  // 120003 stays because the point kept before it is now 120001, two seconds earlier, and the jump
  // test applies only to a gap of exactly one second.
  EXPECT_EQ(s.times(), (std::vector<double>{120000, 120001, 120003}));
  EXPECT_DOUBLE_EQ(s.api.GetNorthBound(nullptr), ddmmToDegrees(4152.52) + 0.01);  // one meridian: widened
  EXPECT_EQ(s.api.GetMaxAltitude(nullptr), 202);

  // A 90 m step in one second is beyond 0.08 km; without filters it stays.
  std::vector<TrackPointRecord> far = {fileRecord(120000, 4152.50, -8737.25), fileRecord(120001, 4152.51, -8737.25),
                                       fileRecord(120002, 4152.5586, -8737.25), fileRecord(120010, 4152.51, -8737.25)};
  // The last point follows 120001 by nine seconds once the far one is gone, so it is not tested
  // for a jump and three points remain.
  EXPECT_EQ(s.load(far), 3);
  EXPECT_EQ(s.load(far, noFilter()), 4);
}

// A jump normally drops the newer point. When the store holds just one point, that point is
// discarded instead and the store starts again from the second. The altitude 200, the latitude
// 4150.0 and the day entry of the discarded point must all vanish with it.
TEST(TrackStoreLoad, BadFirstPairKeepsTheSecondPointOnly) {
  std::vector<TrackPointRecord> recs = {fileRecord(120000, 4150.0, -8737.25, 2007, 3, 9, 30, 200),
                                        fileRecord(120001, 4150.01, -8737.25, 2007, 3, 9, 30, 300),
                                        fileRecord(120010, 4150.01, -8737.25, 2007, 3, 9, 30, 300)};
  Store s;
  ASSERT_EQ(s.load(recs), 2);
  EXPECT_EQ(s.times(), (std::vector<double>{120001, 120010}));
  EXPECT_EQ(s.api.GetMinAltitude(nullptr), 300);
  EXPECT_DOUBLE_EQ(s.api.GetSouthBound(nullptr), ddmmToDegrees(4150.01) - 0.01);
  ASSERT_EQ(s.api.GetDayList().size(), 1u);
  EXPECT_EQ(s.api.GetDayList()[0].firstIndex, 0);
}

TEST(TrackStoreLoad, CompanionNearZeroTestUsesMagnitudes) {
  // Both coordinates must be near zero for a point to go, so 0.009 with 500.0 stays. The first
  // record guards the sign: compared without magnitudes, -3350.0 and -7040.0 would both be below
  // 0.01 and a good southern, western point would be lost.
  const std::vector<TrackPointRecord> recs = {
      fileRecord(120000, -3350.0, -7040.0), fileRecord(120010, -0.005, -0.005), fileRecord(120020, 0.009, 0.009),
      fileRecord(120030, 0.009, 500.0),     fileRecord(120040, -3350.0, 15112.0)};
  Store c(TrackApiVariant::Companion);
  EXPECT_EQ(c.load(recs), 3);
  EXPECT_EQ(c.times(), (std::vector<double>{120000, 120030, 120040}));
  Store v;
  EXPECT_EQ(v.load(recs), 5);  // the viewer's test is |v| <= 0.001
}

TEST(TrackStoreLoad, CompanionSkipsTheViewerFilters) {
  std::vector<TrackPointRecord> recs = {
      fileRecord(120000, 4152.5, -8737.25, 2007, 3, 9, 100), fileRecord(120010, 4152.5, -8737.25, 2007, 3, 9, 20),
      fileRecord(120020, 4152.5, -8737.25, 2007, 3, 9, 400, 9000), fileRecord(120030, 4152.5, -8737.25, 2007, 3, 9, 10)};
  // This record shows the difference between the variants: the viewer drops it for its year, the
  // companion repairs the year and keeps it.
  recs[1].year = 120;
  Store c(TrackApiVariant::Companion);
  ASSERT_EQ(c.load(recs), 4);
  // The year byte is replaced by this year's; the maximum speed comes from points 1..n-2.
  const int thisYear = platform::civilFromSeconds(std::time(nullptr)).date.year;
  EXPECT_EQ(c.api.GetRecords(0)[1].year, thisYear - 2000);
  EXPECT_FLOAT_EQ(c.api.GetMaxSpeed(0), 400);
  EXPECT_EQ(c.api.GetMaxSpeedIndex(), 2);
  std::string name;
  // The name is day, month and year in two digits each: 9 March 2007 gives 090307.
  ASSERT_EQ(c.api.MakeFileName(name, 0), 1);
  EXPECT_EQ(name, "090307.dat");

  Store v;
  // The viewer loses record 1 to its year and record 2 to its speed of 400, leaving speeds 100 and
  // 10. Its maximum includes the first point, so the index is 0.
  ASSERT_EQ(v.load(recs), 2);
  EXPECT_FLOAT_EQ(v.api.GetMaxSpeed(0), 100);
  EXPECT_EQ(v.api.GetMaxSpeedIndex(), 0);
}

TEST(TrackStoreLoad, FailuresLeaveAnEmptyStore) {
  Store s;
  // A good load comes first so that the failure has points to clear; on a new store the checks for
  // emptiness would prove nothing.
  ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25)}), 1);
  const std::string missing = storetest::scratchPath("missing.qrv").string();
  EXPECT_EQ(s.api.LoadFile(missing), -1);
  ASSERT_EQ(s.services.messages().size(), 1u);
  EXPECT_EQ(s.services.messages()[0], "Having problem open file " + missing);
  EXPECT_EQ(s.api.HasStoredPoints(), 0);
  EXPECT_EQ(s.api.GetRecords(0), nullptr);

  const auto shortFile = storetest::writeRecords({}, std::string(63, 'x'), "short.qrv");
  EXPECT_EQ(s.api.LoadFile(shortFile.string()), -1);
  // One record lies at zero and the other beyond latitude 9000, so the file opens and reads well
  // but no point survives. That counts as a failure too.
  const auto nothingKept = storetest::writeRecords({fileRecord(120000, 0, 0), fileRecord(120001, 9999, 0)}, {},
                                                   "nothing-kept.qrv");
  EXPECT_EQ(s.api.LoadFile(nothingKept.string()), -1);
  EXPECT_EQ(s.api.GetPointCount(0), 0);
  EXPECT_EQ(s.api.GetDayList().size(), 0u);
  // Each failed load must lower the wait cursor as often as it raised it; an early return that
  // forgot would leave the depth above 0.
  EXPECT_EQ(s.services.waitCursorDepth(), 0);
}

// A load that keeps nothing still names the file it read; a file that cannot be opened leaves
// the names of the file read before.
TEST(TrackStoreLoad, FailedLoadsKeepThePathAndTitle) {
  Store s;
  const auto good = storetest::writeRecords({fileRecord(120000, 4152.5, -8737.25)}, {}, "good.qrv");
  ASSERT_EQ(s.api.LoadFile(good.string()), 1);
  const auto shortFile = storetest::writeRecords({}, std::string(63, 'x'), "short.qrv");
  const auto nothingKept = storetest::writeRecords({fileRecord(120000, 0, 0), fileRecord(120001, 9999, 0)}, {},
                                                   "nothing-kept.qrv");
  for (const auto& path : {shortFile, nothingKept}) {
    EXPECT_EQ(s.api.LoadFile(path.string()), -1);
    EXPECT_EQ(s.api.GetFilePath(), path.string());
    EXPECT_EQ(s.api.GetFileTitle(), path.filename().string());
    EXPECT_EQ(s.api.GetPointCount(0), 0);
  }
  EXPECT_EQ(s.api.LoadFile(storetest::scratchPath("missing.qrv").string()), -1);
  EXPECT_EQ(s.api.GetFilePath(), nothingKept.string());
  EXPECT_EQ(s.api.GetFileTitle(), nothingKept.filename().string());
}

TEST(TrackStoreLoad, KeepsPathTitleAndAnswersNoneOutOfRange) {
  Store s;
  const auto path = storetest::writeRecords({fileRecord(120000, 4152.5, -8737.25)}, {}, "title.qrv");
  ASSERT_EQ(s.api.LoadFile(path.string()), 1);
  EXPECT_EQ(s.api.GetFilePath(), path.string());
  EXPECT_EQ(s.api.GetFileTitle(), path.filename().string());
  // The store holds one point, so -1 and 1 are the nearest indexes outside it on either side.
  for (int idx : {-1, 1, 1000}) {
    EXPECT_EQ(s.api.GetLatitude(0, idx), kNoCoordinate);
    EXPECT_EQ(s.api.GetAltitude(0, idx, 0), kNoAltitude);
    EXPECT_EQ(s.api.GetSpeed(0, idx, 0), -1);
    EXPECT_EQ(s.api.GetCourse(0, idx, 0), -1);
    EXPECT_EQ(s.api.GetPlotX(0, idx), kNoStoredPlot);
    // Asked with 1 instead of 0 as first argument, the plot getters answer a different none value,
    // so callers must test for the one that fits.
    EXPECT_EQ(s.api.GetPlotY(1, idx), kNoLivePlot);
    EXPECT_EQ(s.api.GetFlagBit(0, idx, 0), 0);
    EXPECT_EQ(s.api.GetStatusByte(0, idx), -1);
    EXPECT_EQ(s.api.GetAnalogValue(0, idx, 0), -1);
    TrackPointRecord r;
    EXPECT_EQ(s.api.CopyRecord(&r, 0, idx), 0);
    int64_t t;
    EXPECT_EQ(s.api.GetPointTime(0, idx, &t, 0), 0);
  }
  // From here the point exists and it is the channel, byte or unit number that may be out of
  // range.
  EXPECT_EQ(s.api.GetAnalogValue(0, 0, 8), -1);
  EXPECT_EQ(s.api.GetExtraByte(0, 0, 1), -1);
  EXPECT_EQ(s.api.GetExtraByte(0, 0, 0), 0);
  EXPECT_EQ(s.api.GetSpeed(0, 0, 3), -1);
  EXPECT_EQ(s.api.GetAltitude(0, 0, 5), kNoAltitude);
  // The conversion to feet cuts the fraction off: 200 m is 656.17 feet and gives 656.
  EXPECT_EQ(s.api.GetGpsAltitude(0, 0, 1), static_cast<int>(200 * 3.280839895013123));
  EXPECT_EQ(s.api.IsValid(), 1);
}

TEST(TrackStoreLoad, ZoneShiftRollsTheCalendar) {
  struct Case {
    int zone;
    double time;
    int y, m, d;
    double wantTime;
    int wy, wm, wd;
  };
  // The date is carried into the calendar first and the zone added after. Day 3 of month 0 in 2007
  // is 3 December 2006, and 22:00 plus 5 hours makes it 03:00 on the 4th. Day 0 of March 2008 is
  // 29 February, and 01:00 less 3 hours makes it 22:00 on the 28th.
  const Case cases[] = {
      {2, 230000, 1999, 12, 31, 10000, 2000, 1, 1},
      {-5, 10000, 2008, 3, 1, 200000, 2008, 2, 29},
      {-5, 10000, 2007, 3, 1, 200000, 2007, 2, 28},
      {9, 200000, 2007, 3, 31, 50000, 2007, 4, 1},
      {0, 120000.5, 2007, 3, 9, 120000, 2007, 3, 9},  // the fraction of a second is lost
      {3, 120000, 2040, 6, 30, 150000, 2040, 6, 30},  // no 2038 limit
      // Dates that are no calendar dates are carried into the calendar, the zone or not.
      {0, 120000, 2007, 4, 31, 120000, 2007, 5, 1},
      {0, 120000, 2007, 2, 29, 120000, 2007, 3, 1},
      {0, 120000, 2007, 13, 1, 120000, 2008, 1, 1},
      {5, 220000, 2007, 0, 3, 30000, 2006, 12, 4},   // month 0 is the December before
      {-3, 10000, 2008, 3, 0, 220000, 2008, 2, 28},  // day 0 is the last day of the month before
  };
  for (const auto& c : cases) {
    Store s;
    s.api.SetTimeZone(0, static_cast<int16_t>(c.zone));
    ASSERT_EQ(s.load({fileRecord(c.time, 4152.5, -8737.25, c.y, c.m, c.d)}), 1);
    const TrackPointRecord& r = s.api.GetRecords(0)[0];
    EXPECT_EQ(r.time, c.wantTime) << c.zone << " " << c.time;
    // The record keeps its year in one byte, so it has to be decoded before it is compared with a
    // full year.
    EXPECT_EQ(yearFromByte(r.year), c.wy);
    EXPECT_EQ(r.month, c.wm);
    EXPECT_EQ(r.day, c.wd);
  }
}

// 23:00 plus 2 hours passes midnight, but there is no date to move on. The zero bytes must stay
// zero, or the point would look dated and start a day.
TEST(TrackStoreLoad, DatelessRecordsOnlyShiftTheirTimeOfDay) {
  TrackPointRecord r = fileRecord(230000, 4152.5, -8737.25);
  r.year = r.month = r.day = 0;
  Store s;
  s.api.SetTimeZone(0, 2);
  ASSERT_EQ(s.load({r}), 1);
  const TrackPointRecord& k = s.api.GetRecords(0)[0];
  EXPECT_EQ(k.time, 10000);
  EXPECT_EQ(k.year, 0);
  EXPECT_EQ(k.month, 0);
  EXPECT_EQ(k.day, 0);
  EXPECT_EQ(s.api.GetDayList().size(), 0u);
}

TEST(TrackStoreLoad, DayListFollowsTheZone) {
  const std::vector<TrackPointRecord> recs = {
      fileRecord(235958, 4152.5, -8737.25, 2007, 3, 31), fileRecord(235959, 4152.5, -8737.25, 2007, 3, 31),
      fileRecord(0, 4152.5, -8737.25, 2007, 4, 1), fileRecord(1, 4152.5, -8737.25, 2007, 4, 1)};
  Store s;
  ASSERT_EQ(s.load(recs), 4);
  ASSERT_EQ(s.api.GetDayList().size(), 2u);
  EXPECT_STREQ(s.api.GetDayList()[0].dateText, "03-31-2007");
  EXPECT_STREQ(s.api.GetDayList()[1].dateText, "04-01-2007");
  EXPECT_EQ(s.api.GetDayList()[1].firstIndex, 2);
  EXPECT_EQ(s.api.GetDayList()[1].visible, 1);
  // One hour back turns midnight of 1 April into 23:00 on 31 March, so the four points share one
  // local date and the second entry goes.
  s.api.SetTimeZone(0, -1);
  ASSERT_EQ(s.load(recs), 4);
  ASSERT_EQ(s.api.GetDayList().size(), 1u);
  EXPECT_STREQ(s.api.GetDayList()[0].dateText, "03-31-2007");
}

TEST(TrackStoreLoad, FileStartAndEndTimes) {
  // The four bytes after the last record must not disturb finding it. Its date lies past the range
  // of a signed 32-bit count of seconds, so the end time needs the full 64 bits.
  const auto path = storetest::writeRecords({fileRecord(100000, 4152.5, -8737.25), fileRecord(110000, 4152.5, -8737.25),
                                             fileRecord(120000, 4152.5, -8737.25, 2038, 1, 20)},
                                            "tail");
  Store s;
  s.api.SetTimeZone(0, 2);
  int64_t t = 0;
  ASSERT_EQ(s.api.GetFileStartTime(path.string(), &t, 0), 1);
  EXPECT_EQ(t, platform::daysFromCivil(2007, 3, 9) * 86400 + 36000);
  ASSERT_EQ(s.api.GetFileEndTime(path.string(), &t, 1), 1);
  // With 1 as last argument the zone is taken off: 12:00 in zone 2 becomes 10:00. With 0, as for
  // the start time, the device time comes back unchanged.
  EXPECT_EQ(t, platform::daysFromCivil(2038, 1, 20) * 86400 + 43200 - 7200);

  const auto small = storetest::writeRecords({fileRecord(100000, 4152.5, -8737.25)}, std::string(63, 'x'));
  EXPECT_EQ(s.api.GetFileStartTime(small.string(), &t, 0), 0);
  EXPECT_EQ(s.api.GetFileEndTime(storetest::scratchPath("none.qrv").string(), &t, 0), 0);
  // Two calls failed, but just one message is expected.
  EXPECT_EQ(s.services.messages().size(), 1u);
}

TEST(TrackStoreLoad, BarometricAltitudeAndCalibration) {
  std::vector<TrackPointRecord> recs;
  const int16_t readings[] = {3346, 3000, 0, -1, -2000};
  for (int i = 0; i < 5; ++i) {
    // The GPS altitude is 321 in each record, so a result of 321 shows that the fallback was used
    // and not the pressure.
    TrackPointRecord r = fileRecord(120000 + 10 * i, 4152.5, -8737.25, 2007, 3, 9, 30, 321);
    r.analog[7] = readings[i];
    recs.push_back(r);
  }
  Store s;
  ASSERT_EQ(s.load(recs), 5);
  EXPECT_EQ(s.api.HasPressureData(), 1);
  EXPECT_NEAR(s.api.GetAltitude(0, 0, 1), 0, 15);     // standard sea-level pressure
  EXPECT_GT(s.api.GetAltitude(0, 1, 0), 700);         // lower pressure, higher up
  EXPECT_LT(s.api.GetAltitude(0, 1, 0), 1000);
  EXPECT_EQ(s.api.GetAltitude(0, 2, 0), kNoAltitude);  // no reading
  EXPECT_EQ(s.api.GetAltitude(0, 3, 0), 321);          // 0xFFFF: the GPS altitude
  EXPECT_EQ(s.api.GetAltitude(0, 4, 0), kNoAltitude);  // below the sensor's range
  EXPECT_EQ(s.api.GetAltitude(0, 1, 5), kNoAltitude);

  // Calibration fits the pressure altitude to a known height at one point: point 1 read between
  // 700 and 1000 before and must read 250 afterwards.
  ASSERT_EQ(s.api.CalibrateAltitude(1, 250, 0), 1);
  EXPECT_NEAR(s.api.GetAltitude(0, 1, 0), 250, 1);
  EXPECT_EQ(s.api.CalibrateAltitude(5, 250, 0), 0);
  // The offset comes back in feet: 100 given in metres is 328.08, cut to 328, while 100 given in
  // feet is returned as it is.
  EXPECT_EQ(s.api.SetAltitudeOffset(100, 0), 328);
  EXPECT_EQ(s.api.SetAltitudeOffset(100, 1), 100);
}

TEST(TrackStoreLoad, LargeFileKeepsEveryGoodPoint) {
  std::vector<TrackPointRecord> recs;
  // The latitude creeps less than 20 cm a second, far below the jump limits, so no point may be
  // dropped. The last time is 05:33:19, which keeps the points within one day.
  for (int i = 0; i < 20000; ++i) recs.push_back(fileRecord(hms(i % 86400), 4152.5 + i * 0.0001, -8737.25));
  Store s;
  EXPECT_EQ(s.load(recs), 20000);
  EXPECT_EQ(static_cast<int>(s.api.GetDayList().size()), 1);
}

// The file is read in pieces after it was opened: one that becomes shorter on the way fails the
// load with the open message and leaves an empty store, wherever the read comes up short.
TEST(TrackStoreLoad, FileThatShrinksWhileLoadingFails) {
  std::vector<TrackPointRecord> recs;
  for (int i = 0; i < 10000; ++i) recs.push_back(fileRecord(hms(36000 + i), 4152.5 + i * 0.001, -8737.25));
  // The number of records left in the file, out of 10000: none, a few, half, and one short of the
  // full count.
  for (const uint64_t keep : {uint64_t{0}, uint64_t{100}, uint64_t{5000}, uint64_t{9999}}) {
    const auto path = storetest::writeRecords(recs);
    // The file is opened at full length and cut only afterwards, so the load starts from an open
    // file that no longer holds what it held at opening.
    auto file = OpenPointFile::open(path);
    ASSERT_TRUE(file);
    std::filesystem::resize_file(path, keep * sizeof(TrackPointRecord));
    Store s;
    // Points from another file are loaded first, so the checks below show that the failed load
    // cleared them.
    ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25)}), 1);
    EXPECT_EQ(s.api.LoadFromFile(*file), -1) << keep;
    ASSERT_EQ(s.services.messages().size(), 1u) << keep;
    EXPECT_EQ(s.services.messages()[0], "Having problem open file " + path.string());
    EXPECT_EQ(s.api.GetPointCount(0), 0);
    EXPECT_EQ(s.api.GetRecords(0), nullptr);
    EXPECT_EQ(s.api.GetFilePath(), path.string());
    EXPECT_EQ(s.services.waitCursorDepth(), 0);
    // The same file in full loads again.
    std::filesystem::resize_file(path, 0);
    ASSERT_TRUE(PointFile::write(path, recs));
    EXPECT_EQ(s.api.LoadFile(path.string(), LoadFilterArgs{}), 10000) << keep;
  }
}
