// Times, zones, texts, units, distances and stops.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "platform/core/calendar.h"
#include "recorder/computerzone.h"
#include "recorder/ctrackapi.h"
#include "testrecords.h"

using namespace recorder;
using storetest::fileRecord;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Store {
  ConsoleRecorderServices services{true};
  CTrackApi api;
  explicit Store(TrackApiVariant v = TrackApiVariant::Viewer) : api(v, &services) {}
  int load(const std::vector<TrackPointRecord>& recs, LoadFilterArgs args = {}) {
    return api.LoadFile(storetest::writeRecords(recs).string(), args);
  }
};

// Sets TZ for one test and puts the old value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

int64_t civil(int y, int mo, int d, int h, int mi, int s) { return platform::secondsFromCivil({{y, mo, d}, h, mi, s}); }

}  // namespace

TEST(TrackStoreTime, RecordToTimeTable) {
  CTrackApi api;
  api.SetTimeZone(0, -5);
  struct Case {
    TrackPointRecord r;
    int ok;
    int64_t local;
  };
  TrackPointRecord noDate = fileRecord(120000, 1, 1);
  noDate.year = noDate.month = noDate.day = 0;
  TrackPointRecord badYear = fileRecord(120000, 1, 1);
  badYear.year = -3;
  const Case cases[] = {
      {fileRecord(123456.7, 1, 1, 2007, 3, 9), 1, civil(2007, 3, 9, 12, 34, 56)},
      {fileRecord(0, 1, 1, 1998, 1, 1), 1, civil(1998, 1, 1, 0, 0, 0)},
      {fileRecord(31407, 1, 1, 2038, 1, 19), 1, civil(2038, 1, 19, 3, 14, 7)},
      {fileRecord(235959, 1, 1, 2097, 12, 31), 1, civil(2097, 12, 31, 23, 59, 59)},
      {fileRecord(120000, 1, 1, 2007, 2, 30), 0, 0},
      {fileRecord(250000, 1, 1, 2007, 3, 9), 0, 0},
      {noDate, 0, 0},
      {badYear, 0, 0},
  };
  for (const auto& c : cases) {
    int64_t t = -1;
    EXPECT_EQ(api.RecordToTime(c.r, &t, 0), c.ok) << c.r.time;
    if (!c.ok) continue;
    EXPECT_EQ(t, c.local);
    api.RecordToTime(c.r, &t, 1);
    EXPECT_EQ(t, c.local + 5 * 3600);
  }
}

TEST(TrackStoreTime, CalendarPartsLocalAndUtc) {
  Store s;
  s.api.SetTimeZone(0, 3);
  ASSERT_EQ(s.load({fileRecord(223344, 4152.5, -8737.25, 2007, 12, 31)}), 1);
  // Local: 2008-01-01 01:33:44; UTC: the device's own fields.
  EXPECT_EQ(s.api.GetYear(0, 0, 0), 2008);
  EXPECT_EQ(s.api.GetMonth(0, 0, 0), 1);
  EXPECT_EQ(s.api.GetDay(0, 0, 0), 1);
  EXPECT_EQ(s.api.GetHour(0, 0, 0), 1);
  EXPECT_EQ(s.api.GetYear(0, 0, 1), 2007);
  EXPECT_EQ(s.api.GetDay(0, 0, 1), 31);
  EXPECT_EQ(s.api.GetHour(0, 0, 1), 22);
  EXPECT_EQ(s.api.GetMinute(0, 0), 33);
  EXPECT_EQ(s.api.GetSecond(0, 0), 44);
  EXPECT_EQ(s.api.GetYear(0, 1, 0), 0);
  EXPECT_EQ(s.api.GetHour(0, 1, 0), 0);  // no point
  EXPECT_EQ(s.api.GetMinute(0, 1), 0);
  // A point whose date is no calendar date: the calendar parts fail with -1.
  s.api.AddLivePoint(fileRecord(120000, 41.8, -87.6, 2007, 13, 1), 0, 0);
  EXPECT_EQ(s.api.GetHour(1, 0, 0), -1);
  EXPECT_EQ(s.api.GetMinute(1, 0), -1);
  EXPECT_EQ(s.api.GetSecond(1, 0), -1);
  EXPECT_EQ(s.api.GetYear(1, 0, 0), 0);
  std::string name;
  ASSERT_EQ(s.api.MakeFileName(name, 0), 1);
  EXPECT_EQ(name, "010108.qrv");
  ASSERT_EQ(s.api.MakeFileName(name, 1), 1);
  EXPECT_EQ(name, "311207.qrv");
}

TEST(TrackStoreTime, ElapsedSecondsIgnoreDaylightSavingAndThe2038Limit) {
  ScopedTz tz("America/New_York");
  Store s;
  // 2007-03-11 02:00 local does not exist in New York; record times are plain calendar fields.
  ASSERT_EQ(s.load({fileRecord(15959, 4152.5, -8737.25, 2007, 3, 11), fileRecord(30000, 4152.5, -8737.25, 2007, 3, 11),
                    fileRecord(235959, 4152.5, -8737.25, 2038, 1, 19), fileRecord(1, 4152.5, -8737.25, 2038, 1, 20)}),
            4);
  int64_t e = 0;
  ASSERT_EQ(s.api.GetElapsedSeconds(&e, 0, 1), 1);
  EXPECT_EQ(e, 3601);
  ASSERT_EQ(s.api.GetElapsedSeconds(&e, 2, 3), 1);
  EXPECT_EQ(e, 2);
  ASSERT_EQ(s.api.GetElapsedSeconds(&e, 3, 2), 1);
  EXPECT_EQ(e, -2);
  EXPECT_EQ(s.api.GetElapsedSeconds(&e, 0, 9), 0);
}

// The computer's zone is its UTC offset truncated toward zero to whole hours: half- and
// quarter-hour zones give the same hours at every minute, and daylight saving counts when in
// force. Minute 10 and minute 40 of one UTC hour fall on two sides of a local hour in each of
// the half-hour zones, where subtracting clock hours would differ by one.
TEST(TrackStoreTime, ComputerZoneIsTheTruncatedUtcOffset) {
  struct Case {
    const char* zone;
    int winter;  // January
    int summer;  // July
  };
  const Case cases[] = {
      {"Asia/Kolkata", 5, 5},       {"America/St_Johns", -3, -2}, {"Asia/Kathmandu", 5, 5},
      {"Europe/London", 0, 1},      {"America/New_York", -5, -4}, {"Pacific/Tongatapu", 13, 13},
  };
  for (const Case& c : cases) {
    ScopedTz tz(c.zone);
    for (int minute : {10, 40}) {
      for (int hour : {0, 6, 23}) {
        EXPECT_EQ(computerZoneHours(civil(2024, 1, 15, hour, minute, 0)), c.winter) << c.zone << " " << hour << ":" << minute;
        EXPECT_EQ(computerZoneHours(civil(2024, 7, 15, hour, minute, 0)), c.summer) << c.zone << " " << hour << ":" << minute;
      }
    }
  }
  // The store takes it at the current moment; zones without daylight saving answer alike all year.
  CTrackApi api;
  for (auto [zone, hours] : {std::pair{"Asia/Kolkata", 5}, {"Asia/Kathmandu", 5}, {"Etc/GMT+11", -11}}) {
    ScopedTz tz(zone);
    EXPECT_EQ(api.SetTimeZone(1, 0), hours) << zone;
    EXPECT_EQ(api.GetTimeZone(), hours) << zone;
  }
  EXPECT_EQ(api.SetTimeZone(0, 14), 14);
  EXPECT_EQ(api.GetTimeZone(), 14);
}

TEST(TrackStoreTime, DateAndTimeTexts) {
  Store s;
  ASSERT_EQ(s.load({fileRecord(5, 4152.5, -8737.25, 2006, 7, 4), fileRecord(120000, 4152.5, -8737.25, 2006, 7, 4),
                    fileRecord(130102, 4152.5, -8737.25, 2006, 7, 4), fileRecord(120000, 4152.5, -8737.25, 2038, 1, 19),
                    fileRecord(120500, 4152.5, -8737.25, 2097, 1, 19)}),
            5);
  std::string t;
  const std::tuple<int, int, const char*> cases[] = {{0, 0, "00:00:05"}, {0, 1, "12:00:05am"}, {1, 1, "12:00:00pm"},
                                                     {2, 1, "01:01:02pm"}, {2, 0, "13:01:02"}};
  for (auto [i, twelve, want] : cases) {
    ASSERT_EQ(s.api.FormatTime(0, i, t, twelve, 0), 1);
    EXPECT_EQ(t, want);
  }
  t = "kept";
  EXPECT_EQ(s.api.FormatTime(0, 9, t, 0, 0), 0);
  EXPECT_EQ(t, "kept");

  ASSERT_EQ(s.api.FormatDate(0, 0, t, 0), 1);
  EXPECT_EQ(t, "07-04-2006");
  ASSERT_EQ(s.api.FormatDate(0, 3, t, 0), 1);
  EXPECT_EQ(t, "01-19-2038");
  ASSERT_EQ(s.api.FormatDate(0, 4, t, 0), 1);
  EXPECT_EQ(t, "01-19-2097");
  EXPECT_EQ(s.api.FormatDate(0, 9, t, 0), 0);
  EXPECT_EQ(t, "");
  ASSERT_EQ(s.api.FormatLongDate(0, 0, t, 0), 1);
  EXPECT_NE(t.find("2006"), std::string::npos) << t;
}

TEST(TrackStoreTime, CoordinateTexts) {
  Store s;
  // Points 3 and 4 lie 59.99996 seconds past a whole minute: the seconds (and, at 59 minutes, the
  // minutes) carry instead of showing 60.
  ASSERT_EQ(s.load({fileRecord(120000, 4152.5, -8737.25), fileRecord(120010, -3351.5, 15112.25),
                    fileRecord(120020, 0.0, 30.0), fileRecord(120030, 4159.999999333, -8759.999999333),
                    fileRecord(120040, 4130.999999333, -8730.999999333)},
                   LoadFilterArgs{1}),
            5);
  struct Case {
    int index, style;
    const char* lat;
    const char* lon;
  };
  const Case cases[] = {
      {0, 0, "N 41\xB0" "52'30.0000\"", "W 87\xB0" "37'15.0000\""},
      {0, 1, "41\xB0" "52.50000' N", "87\xB0" " 37.25000' W"},
      {0, 2, "41.875000 N", " 87.620833 W"},
      {0, 3, " 41.875000", " -87.620833"},
      {1, 0, "S 33\xB0" "51'30.0000\"", "E 151\xB0" "12'15.0000\""},
      {1, 2, "33.858333 S", "151.204167 E"},
      {2, 0, "S 0\xB0" "00'00.0000\"", "E 0\xB0" "30'00.0000\""},  // exactly 0 counts as south
      {3, 0, "N 42\xB0" "00'00.0000\"", "W 88\xB0" "00'00.0000\""},
      {3, 1, "42\xB0" " 0.00000' N", "88\xB0" "  0.00000' W"},
      {4, 0, "N 41\xB0" "31'00.0000\"", "W 87\xB0" "31'00.0000\""},
      {4, 1, "41\xB0" "31.00000' N", "87\xB0" " 31.00000' W"},
  };
  std::string a, b;
  for (const auto& c : cases) {
    s.api.FormatLatitude(0, c.index, a, c.style);
    s.api.FormatLongitude(0, c.index, b, c.style);
    EXPECT_EQ(a, c.lat) << c.index << " " << c.style;
    EXPECT_EQ(b, c.lon) << c.index << " " << c.style;
  }
  EXPECT_EQ(s.api.FormatLatitude(0, 0, a, 4), 0);
  EXPECT_EQ(a, "");
  EXPECT_EQ(s.api.FormatLatitude(0, 7, a, 0), 0);  // no point: -1000 is out of range
  EXPECT_EQ(a, "");
  EXPECT_EQ(s.api.FormatLongitude(1, -1, b, 2), 0);
  // Shown or saved as UTF-8, the degree sign takes its two-byte form.
  s.api.FormatLatitude(0, 0, a, 0);
  EXPECT_EQ(coordinateTextUtf8(a), "N 41\xC2\xB0" "52'30.0000\"");
  EXPECT_EQ(QString::fromUtf8(coordinateTextUtf8(a).c_str()), QString::fromLatin1(a.c_str()));
}

TEST(TrackStoreTime, UnitConversions) {
  CTrackApi api;
  EXPECT_DOUBLE_EQ(api.KmToMiles(1.609344), 1.609344 * 0.621371192237334);
  EXPECT_NEAR(api.KmToMiles(1.609344), 1.0, 1e-12);
  EXPECT_NEAR(api.KmToNauticalMiles(1.852), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(api.MilesToKm(2), 3.218688);
  EXPECT_NEAR(api.MilesToNauticalMiles(1), 0.868976, 1e-6);
  EXPECT_DOUBLE_EQ(api.NauticalMilesToKm(2), 3.704);
  EXPECT_NEAR(api.NauticalMilesToMiles(1), 1.150779, 1e-6);
}

TEST(TrackStoreTime, DistanceAndBearing) {
  CTrackApi api;
  double d = 7, b = 7;
  api.GetDistanceAndBearing(41.875, -87.62, 41.875, -87.62, &d, 0, &b);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(b, 0);
  api.GetDistanceAndBearing(0, 10, 0, 11, &d, 0, &b);
  EXPECT_NEAR(b, kPi / 2, 1e-12);
  EXPECT_NEAR(d, 111.3194907932736, 1e-9);
  api.GetDistanceAndBearing(0, 11, 0, 10, &d, 1, &b);
  EXPECT_NEAR(b, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(d, 111.3194907932736 * 0.621371192237334, 1e-9);
  api.GetDistanceAndBearing(10, 20, 11, 20, &d, 2, &b);
  EXPECT_NEAR(b, 0, 1e-6);
  api.GetDistanceAndBearing(11, 20, 10, 20, &d, 2, &b);
  EXPECT_NEAR(b, kPi, 1e-6);
  api.GetDistanceAndBearing(NAN, 20, 10, 20, &d, 0, &b);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(b, 0);
  d = 5;
  api.GetDistanceAndBearing(1, 20, 10, 20, &d, 7, &b);
  EXPECT_EQ(d, 5);  // an unknown unit leaves the output alone
}

TEST(TrackStoreTime, DistancesAgreeWithGeodSolveOnTheSphere) {
  // GeodSolve on a sphere of the same radius is an outside check of the great-circle distance.
  const double pairs[][4] = {{41.875, -87.62, 41.9, -87.5},   {-33.86, 151.2, -37.81, 144.96},
                             {21.3, -157.85, 19.7, -155.08},  {-17.7, 179.9, -17.8, -179.8},
                             {60, 0, -60, 120}};
  CTrackApi api;
  for (const auto& p : pairs) {
    const std::string cmd = "echo " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
                            " " + std::to_string(p[3]) + " | GeodSolve -i -e 6378137 0 -p 9";
    std::FILE* f = ::popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    double azi1 = 0, azi2 = 0, metres = 0;
    const int n = std::fscanf(f, "%lf %lf %lf", &azi1, &azi2, &metres);
    ::pclose(f);
    if (n != 3) GTEST_SKIP() << "GeodSolve is not installed (geographiclib-tools)";
    double d = 0, b = 0;
    api.GetDistanceAndBearing(p[0], p[1], p[2], p[3], &d, 0, &b);
    EXPECT_NEAR(d * 1000, metres, metres * 1e-9 + 1e-3) << p[0] << " " << p[1];
  }
}

TEST(TrackStoreTime, StopsFromSlowRunsAndGaps) {
  // 1 Hz: moving 0..9, slow 10..29 (20 s), moving 30..39, a 20-minute gap, moving to the end.
  std::vector<TrackPointRecord> recs;
  int64_t t = civil(2007, 3, 9, 12, 0, 0);
  auto add = [&](float kmh, double lat) {
    const auto c = platform::civilFromSeconds(t);
    recs.push_back(fileRecord(c.hour * 10000.0 + c.minute * 100 + c.second, lat, -8737.25, 2007, 3, 9, kmh));
  };
  double lat = 4150.0;
  for (int i = 0; i < 10; ++i, ++t) add(36, lat += 0.01);
  for (int i = 0; i < 20; ++i, ++t) add(i == 5 ? 1.5f : 0.5f, lat);
  for (int i = 0; i < 10; ++i, ++t) add(i == 4 ? 50.0f : 36.0f, lat += 0.01);
  t += 1200;
  for (int i = 0; i < 10; ++i, ++t) add(36, lat += 0.01);

  Store s;
  s.api.SetStopDuration(15);
  ASSERT_EQ(s.load(recs), 50);
  ASSERT_EQ(s.api.GetStopCount(), 2);
  const StopEntry& run = s.api.GetStopList()[0];
  EXPECT_EQ(run.firstIndex, 10);
  EXPECT_EQ(run.lastIndex, 30);
  EXPECT_EQ(run.seconds, 20);
  EXPECT_EQ(run.minutes, 0);
  EXPECT_EQ(run.stopDuration, 15);
  EXPECT_NEAR(run.distance, 10 * s.api.GetDistanceBetween(0, 1, 0), 1e-4);  // steps 0-1 .. 9-10, then none until 30
  EXPECT_FLOAT_EQ(run.maxSpeed, 36);  // point 0 is never looked at
  const StopEntry& gap = s.api.GetStopList()[1];
  EXPECT_EQ(gap.firstIndex, 39);
  EXPECT_EQ(gap.lastIndex, 40);
  EXPECT_EQ(gap.minutes, 20);
  EXPECT_EQ(gap.seconds, 1);
  EXPECT_FLOAT_EQ(gap.maxSpeed, 50);
  // Total: every segment, the last one too.
  double total = 0;
  for (int i = 1; i <= 49; ++i) total += s.api.GetDistanceBetween(i - 1, i, 0);
  EXPECT_NEAR(s.api.GetTotalDistance(), total, 1e-9);

  s.api.SetStopDuration(900);
  ASSERT_EQ(s.load(recs), 50);
  ASSERT_EQ(s.api.GetStopCount(), 1);
  EXPECT_EQ(s.api.GetStopList()[0].firstIndex, 39);
}

// The total counts every segment: two points make one, ten points nine. A slow run that motion
// ends at the very last point is a stop whose distance includes that last segment.
TEST(TrackStoreTime, TotalDistanceCountsEverySegment) {
  for (int points : {2, 10}) {
    SCOPED_TRACE(points);
    std::vector<TrackPointRecord> recs;
    for (int i = 0; i < points; ++i) recs.push_back(fileRecord(120000 + i * 100, 4150.0 + i * 0.5, -8737.25));
    Store s;
    ASSERT_EQ(s.load(recs, LoadFilterArgs{1}), points);
    // 0.5 minute of latitude is 1/120 degree: the great-circle length of each segment by hand.
    const double segment = 6378.137 * (1.0 / 120) * kPi / 180;
    EXPECT_NEAR(s.api.GetTotalDistance(), (points - 1) * segment, 1e-6);
    s.api.FindStops();
    EXPECT_NEAR(s.api.GetTotalDistance(), (points - 1) * segment, 1e-6);
  }
  // Slow for 20 minutes, then moving at the last point: one stop, holding every segment.
  std::vector<TrackPointRecord> recs;
  recs.push_back(fileRecord(120000, 4150.0, -8737.25, 2007, 3, 9, 30));
  for (int i = 1; i <= 20; ++i) recs.push_back(fileRecord(120000 + i * 100, 4150.5, -8737.25, 2007, 3, 9, 0.5f));
  recs.push_back(fileRecord(122100, 4151.0, -8737.25, 2007, 3, 9, 40));
  Store s;
  s.api.SetStopDuration(900);
  ASSERT_EQ(s.load(recs, LoadFilterArgs{1}), 22);
  ASSERT_EQ(s.api.GetStopCount(), 1);
  const StopEntry& stop = s.api.GetStopList()[0];
  EXPECT_EQ(stop.firstIndex, 1);
  EXPECT_EQ(stop.lastIndex, 21);
  EXPECT_EQ(stop.minutes, 20);
  EXPECT_NEAR(stop.distance, s.api.GetTotalDistance(), 1e-5);
  EXPECT_FLOAT_EQ(stop.maxSpeed, 40);
}

TEST(TrackStoreTime, NoStopsWhileNeverMovingOrStillStoppedAtTheEnd) {
  std::vector<TrackPointRecord> recs;
  for (int i = 0; i < 40; ++i) recs.push_back(fileRecord(120000 + i, 4152.5, -8737.25, 2007, 3, 9, 1.0f));
  Store s;
  s.api.SetStopDuration(10);
  ASSERT_EQ(s.load(recs), 40);
  EXPECT_EQ(s.api.GetStopCount(), 0);
  EXPECT_EQ(s.api.GetTotalDistance(), 0);
}

TEST(TrackStoreTime, ZoneShiftAndItsInverseOnSingleRecords) {
  CTrackApi api;
  api.SetTimeZone(0, -10);
  TrackPointRecord r = fileRecord(50000, 2000, -15500, 2008, 3, 1);
  api.ApplyTimeZone(&r);
  EXPECT_EQ(r.time, 190000);
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.day, 29);
  api.RemoveTimeZone(&r);
  EXPECT_EQ(r.time, 50000);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 1);

  // A year byte out of range is first replaced by this year's two digits.
  TrackPointRecord bad = fileRecord(120000, 1, 1, 2007, 6, 15);
  bad.year = 120;
  api.ApplyTimeZone(&bad);
  EXPECT_EQ(yearFromByte(bad.year), platform::civilFromSeconds(std::time(nullptr)).date.year);
  EXPECT_EQ(bad.time, 20000);
}

TEST(TrackStoreTime, CompanionPointTimesInUtc) {
  // The companion's rule: a live point's UTC adds the zone, a stored point's stays local.
  CTrackApi api(TrackApiVariant::Companion);
  api.SetTimeZone(0, 2);
  TrackPointRecord live = fileRecord(120000, 41.0, -87.0, 2007, 3, 9);
  api.AddLivePoint(live, 0, 0);
  int64_t local = 0, utc = 0;
  ASSERT_EQ(api.GetPointTime(1, -1, &local, 0), 1);
  ASSERT_EQ(api.GetPointTime(1, -1, &utc, 1), 1);
  EXPECT_EQ(utc - local, 7200);
  CTrackApi viewer;
  viewer.SetTimeZone(0, 2);
  viewer.AddLivePoint(live, 0, 0);
  ASSERT_EQ(viewer.GetPointTime(1, -1, &utc, 1), 1);
  EXPECT_EQ(local - utc, 7200);
}

TEST(TrackStoreTime, FilterArgumentsFromTheViewerSettings) {
  ViewerStoreSettings v;
  v.maxSpeed = 250.4;
  v.minAlt = -400.2;
  v.maxAlt = 5000.5;
  v.minAltChange = 49.5;
  v.minDistChange = 0.08;
  v.disableFilter = 1;
  const LoadFilterArgs a = LoadFilterArgs::fromSettings(v, 10, 20);
  EXPECT_EQ(a.noFilter, 1);
  EXPECT_EQ(a.maxSpeed, 250);
  EXPECT_EQ(a.minAltitude, -400);  // -400.7 cut toward zero
  EXPECT_EQ(a.maxAltitude, 5001);
  EXPECT_EQ(a.altitudeJump, 50);
  EXPECT_FLOAT_EQ(a.distanceJump, 0.08f);
  EXPECT_EQ(a.startTime, 10);
  EXPECT_EQ(a.endTime, 20);
  v.maxSpeed = 1e30;  // typed far out of range: saturates
  EXPECT_EQ(LoadFilterArgs::fromSettings(v).maxSpeed, std::numeric_limits<int>::max());

  ConsoleRecorderServices services(true);
  v.stopDuration = 1200;
  services.writeStoreSettings(v);
  EXPECT_EQ(services.readStoreSettings().stopDuration, 1200);
}
