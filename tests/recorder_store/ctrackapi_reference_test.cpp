// The load against a plain reference: generated multi-day files are cleaned record by record
// with nothing cached or fused, and every kept point, bound, day, stop, distance and maximum of
// the store must come out bit for bit the same. The load is tuned for speed; this is what keeps
// the tuning from changing a single result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "testrecords.h"
#include "tools/pointgen/pointgenerator.h"

using namespace recorder;

namespace {

struct Config {
  std::string name;
  TrackApiVariant variant = TrackApiVariant::Viewer;
  int zone = 0;
  LoadFilterArgs args;
  int16_t showLowSpeed = 1;
  float lowLimit = 0;
  int16_t lowUnit = 0;
  int16_t stopDuration = 600;
  bool dated = true;  // dated files have days and stops to compare
};

struct Expected {
  std::vector<TrackPointRecord> kept;           // memory encoding
  std::vector<TrackPointRecord> fileRecords;    // what GetFileRecord gives back
  std::vector<double> segments;                 // km to the point kept before
  bool hasPressure = false;
};

bool dateBytesZero(const TrackPointRecord& r) { return r.year == 0 && r.month == 0 && r.day == 0; }

// Record by record, as simply as the rules can be written.
Expected referenceLoad(const std::vector<TrackPointRecord>& file, const Config& c) {
  CTrackApi helper(c.variant);  // for the zone shift and the distance, both of which the load reuses
  helper.SetTimeZone(0, static_cast<int16_t>(c.zone));
  const bool viewer = c.variant == TrackApiVariant::Viewer;
  const bool filters = viewer && c.args.noFilter == 0;
  const bool window = viewer && c.args.endTime > c.args.startTime;
  double lowLimit = c.lowLimit;
  if (c.lowUnit == 1) lowLimit *= 1.609344;
  if (c.lowUnit == 2) lowLimit *= 1.852;

  Expected e;
  bool hasDates = false;
  for (size_t i = 0; i < file.size() && i < 120; ++i) {
    // The viewer's dates are calendar dates; the companion's point time takes any month and day
    // of at least 1.
    int64_t t;
    const TrackPointRecord& f = file[i];
    if (viewer ? f.year >= 0 && helper.RecordToTime(f, &t, 0) && yearFromByte(f.year) > 1000
               : f.year >= 0 && f.month >= 1 && f.day >= 1 && isValidTimeOfDay(f.time))
      hasDates = true;
    if (file[i].analog[7] != 0 && file[i].analog[7] != -1) e.hasPressure = true;
  }

  bool havePrevious = false;
  double prevTime = 0, prevLat = 0, prevLon = 0;
  int64_t lastValidTime = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    TrackPointRecord r = file[i];
    if (!std::isfinite(r.time) || !std::isfinite(r.latitude) || !std::isfinite(r.longitude) ||
        !std::isfinite(r.speedKmh) || !std::isfinite(r.speedKnots) || !isValidTimeOfDay(r.time))
      continue;
    if (c.showLowSpeed == 0 && r.speedKmh < lowLimit) continue;
    if (viewer && !isValidYearByte(r.year)) continue;
    if (!std::isfinite(r.magneticCourse)) r.magneticCourse = 0;
    if (!std::isfinite(r.trueCourse)) r.trueCourse = 0;
    const double nearZero = viewer ? 0.001 : 0.01;
    if (std::fabs(r.latitude) <= nearZero && std::fabs(r.longitude) <= nearZero) continue;
    if (std::fabs(r.latitude) > 9000 || std::fabs(r.longitude) > 18000) continue;
    if (filters) {
      if (r.speedKmh > c.args.maxSpeed) continue;
      const std::optional<int> m = altitudeMetres(r);
      if (m && (*m < c.args.minAltitude || *m > c.args.maxAltitude)) continue;
    }
    if (window) {
      int64_t t;
      if (helper.RecordToTime(r, &t, 0))
        lastValidTime = t;
      else
        t = lastValidTime;
      if (t < c.args.startTime || t > c.args.endTime) continue;
    }
    TrackPointRecord device = r;
    const bool moved = r.latitude > 1845 && r.latitude <= 2230 && r.longitude >= -16100 && r.longitude < -15430;
    if (moved) {
      r.latitude += 0.184;
      r.longitude -= 0.172;
    }
    if (havePrevious) {
      if (r.time == prevTime) continue;
      const double dt = r.time - prevTime;
      if (dt > 0 && dt <= 3) {
        const double dLat = r.latitude - prevLat;
        if (!((std::fabs(dLat) >= 40 && std::fabs(dLat) <= 42) || std::fabs(dLat) <= 2)) {
          prevLat = r.latitude;
          continue;
        }
        const double dLon = r.longitude - prevLon;
        const double aLon = std::fabs(dLon);
        if (!((aLon >= 40 && aLon <= 42) || (aLon >= 35908 && aLon <= 36000) || aLon <= 2)) {
          prevLon = r.longitude;
          continue;
        }
      }
    }
    havePrevious = true;
    prevTime = r.time;
    prevLat = r.latitude;
    prevLon = r.longitude;
    r.latitude = ddmmToDegrees(r.latitude);
    r.longitude = ddmmToDegrees(r.longitude);
    if (hasDates && dateBytesZero(r)) continue;
    helper.ApplyTimeZone(&r);

    double segment = 0;
    if (!e.kept.empty()) {
      const TrackPointRecord& last = e.kept.back();
      helper.GetDistanceAndBearing(last.latitude, last.longitude, r.latitude, r.longitude, &segment, 0, nullptr);
      if (filters && r.time - last.time == 1.0) {
        const bool altitudeJumped =
            r.altitude != 0 && std::abs(static_cast<int>(r.altitude) - static_cast<int>(last.altitude)) >
                                   c.args.altitudeJump;
        if (altitudeJumped || segment > c.args.distanceJump) {
          if (e.kept.size() != 1) continue;
          e = Expected{{}, {}, {}, e.hasPressure};  // the first pair is bad: start again
          segment = 0;
        }
      }
    }
    TrackPointRecord back = r;
    helper.RemoveTimeZone(&back);
    back.latitude = moved ? device.latitude : degreesToDdmm(r.latitude);
    back.longitude = moved ? device.longitude : degreesToDdmm(r.longitude);
    e.kept.push_back(r);
    e.fileRecords.push_back(back);
    e.segments.push_back(segment);
  }
  return e;
}

struct LoadedStore {
  ConsoleRecorderServices services{true};
  CTrackApi api;
  explicit LoadedStore(TrackApiVariant v) : api(v, &services) {}
};

void expectSameRecord(const TrackPointRecord& a, const TrackPointRecord& b, const std::string& what) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
      << what << ": time " << a.time << " / " << b.time << ", lat " << platform::cformat("%.17g", a.latitude)
      << " / " << platform::cformat("%.17g", b.latitude) << ", lon " << platform::cformat("%.17g", a.longitude)
      << " / " << platform::cformat("%.17g", b.longitude) << ", date " << int(a.year) << "-" << int(a.month) << "-"
      << int(a.day) << " / " << int(b.year) << "-" << int(b.month) << "-" << int(b.day);
}

void checkAgainstReference(const std::vector<TrackPointRecord>& file, const Config& c) {
  SCOPED_TRACE(c.name);
  const auto path = storetest::writeRecords(file, "", "reference.qrv");
  const Expected e = referenceLoad(file, c);
  ASSERT_GE(e.kept.size(), 3u);

  LoadedStore s(c.variant);
  CTrackApi& api = s.api;
  api.SetTimeZone(0, static_cast<int16_t>(c.zone));
  api.SetLowSpeedFilter(c.showLowSpeed, c.lowLimit, c.lowUnit);
  api.SetStopDuration(c.stopDuration);
  const int n = api.LoadFile(path.string(), c.args);
  ASSERT_EQ(n, static_cast<int>(e.kept.size()));
  EXPECT_EQ(api.HasPressureData(), e.hasPressure ? 1 : 0);

  // Every kept point, as held in memory and as it would go back to a file.
  const TrackPointRecord* recs = api.GetRecords(0);
  int recordDiffs = 0;
  for (int i = 0; i < n && recordDiffs < 5; ++i) {
    if (std::memcmp(&recs[i], &e.kept[i], sizeof(TrackPointRecord)) != 0) {
      expectSameRecord(recs[i], e.kept[i], "kept point " + std::to_string(i));
      ++recordDiffs;
      continue;
    }
    TrackPointRecord back;
    ASSERT_EQ(api.GetFileRecord(i, &back), 1);
    if (std::memcmp(&back, &e.fileRecords[i], sizeof back) != 0) {
      expectSameRecord(back, e.fileRecords[i], "file record " + std::to_string(i));
      ++recordDiffs;
    }
  }
  ASSERT_EQ(recordDiffs, 0);

  // Bounds (first index wins a tie), widening and edges, plot coordinates.
  double north = -90, south = 90, east = -180, west = 180;
  int northAt = 0, southAt = 0, eastAt = 0, westAt = 0;
  int maxAlt = -100000, minAlt = 100000, maxAltAt = 0, minAltAt = 0;
  float maxSpeed = 0;
  int maxSpeedAt = 0;
  for (int i = 0; i < n; ++i) {
    const TrackPointRecord& r = e.kept[i];
    if (r.latitude > north) north = r.latitude, northAt = i;
    if (r.latitude < south) south = r.latitude, southAt = i;
    if (r.longitude > east) east = r.longitude, eastAt = i;
    if (r.longitude < west) west = r.longitude, westAt = i;
    const int a = api.GetAltitude(0, i, 0);
    if (a != kNoAltitude && a > maxAlt) maxAlt = a, maxAltAt = i;
    if (a != kNoAltitude && a < minAlt) minAlt = a, minAltAt = i;
    if (r.speedKmh > maxSpeed) maxSpeed = r.speedKmh, maxSpeedAt = i;
  }
  int idx = -1;
  EXPECT_EQ(api.GetNorthBound(&idx), north);
  EXPECT_EQ(idx, northAt);
  EXPECT_EQ(api.GetSouthBound(&idx), south);
  EXPECT_EQ(idx, southAt);
  EXPECT_EQ(api.GetEastBound(&idx), east);
  EXPECT_EQ(idx, eastAt);
  EXPECT_EQ(api.GetWestBound(&idx), west);
  EXPECT_EQ(idx, westAt);
  EXPECT_EQ(api.GetMaxAltitude(&idx), maxAlt);
  EXPECT_EQ(idx, maxAltAt);
  EXPECT_EQ(api.GetMinAltitude(&idx), minAlt);
  EXPECT_EQ(idx, minAltAt);
  if (c.variant == TrackApiVariant::Viewer) {
    EXPECT_EQ(api.GetMaxSpeed(0), static_cast<double>(maxSpeed));
    EXPECT_EQ(api.GetMaxSpeedIndex(), maxSpeedAt);
  }
  const double edges[4] = {api.GetNorthEdge(), api.GetSouthEdge(), api.GetEastEdge(), api.GetWestEdge()};
  std::vector<PlotPoint> plot(static_cast<size_t>(n));
  int plotDiffs = 0;
  for (int i = 0; i < n; ++i) {
    plot[i] = {api.GetPlotX(0, i), api.GetPlotY(0, i)};
    const double x = (e.kept[i].longitude - api.GetWestBound(nullptr)) /
                     (api.GetEastBound(nullptr) - api.GetWestBound(nullptr));
    const double y = (e.kept[i].latitude - api.GetSouthBound(nullptr)) /
                     (api.GetNorthBound(nullptr) - api.GetSouthBound(nullptr));
    if (plot[i].x != x || plot[i].y != y) ++plotDiffs;
  }
  EXPECT_EQ(plotDiffs, 0);

  // The day list: one entry where the local date changes.
  std::vector<std::pair<std::string, int>> days;
  for (int i = 0; i < n; ++i) {
    const TrackPointRecord& r = e.kept[i];
    if (!days.empty() && i > 0 && r.day == e.kept[i - 1].day && r.month == e.kept[i - 1].month &&
        r.year == e.kept[i - 1].year)
      continue;
    platform::CivilDate shown;
    if (c.variant == TrackApiVariant::Viewer) {
      if (!isValidYearByte(r.year) || !platform::isValidDate(yearFromByte(r.year), r.month, r.day)) continue;
      shown = {yearFromByte(r.year), r.month, r.day};
    } else {
      // The companion's point time carries a month or day past its end into the calendar.
      if (r.year < 0 || r.month < 1 || r.day < 1) continue;
      const int year = yearFromByte(r.year) + (r.month - 1) / 12;
      const int month = (r.month - 1) % 12 + 1;
      shown = platform::civilFromDays(platform::daysFromCivil(year, month, 1) + r.day - 1);
    }
    days.emplace_back(platform::cformat("%02d-%02d-%04d", shown.month, shown.day, shown.year), i);
  }
  const std::vector<DayEntry>& dayList = api.GetDayList();
  ASSERT_EQ(dayList.size(), days.size());
  for (size_t d = 0; d < days.size(); ++d) {
    EXPECT_EQ(std::string(dayList[d].dateText), days[d].first);
    EXPECT_EQ(dayList[d].firstIndex, days[d].second);
    EXPECT_EQ(dayList[d].visible, 1);
  }

  // Stops and distances as the load made them, against the stop search run again on its own
  // (which works every distance and time out afresh) and against the reference distances.
  const std::vector<StopEntry> stops = api.GetStopList();
  const double total = api.GetTotalDistance();
  const double companionMax = api.GetMaxSpeed(0);
  const int companionMaxAt = api.GetMaxSpeedIndex();
  double referenceTotal = 0;
  for (int i = 1; i < n; ++i) referenceTotal += e.segments[i];
  EXPECT_EQ(total, referenceTotal);
  api.FindStops();
  EXPECT_EQ(api.GetTotalDistance(), total);
  ASSERT_EQ(api.GetStopList().size(), stops.size());
  if (c.dated) {
    EXPECT_GT(stops.size(), 0u);
    EXPECT_GT(days.size(), 1u);
  }
  for (size_t k = 0; k < stops.size(); ++k) {
    const StopEntry& a = api.GetStopList()[k];
    const StopEntry& b = stops[k];
    EXPECT_TRUE(a.firstIndex == b.firstIndex && a.lastIndex == b.lastIndex && a.stopDuration == b.stopDuration &&
                a.seconds == b.seconds && a.minutes == b.minutes && a.hours == b.hours && a.days == b.days &&
                a.distance == b.distance && a.maxSpeed == b.maxSpeed)
        << "stop " << k << ": " << a.firstIndex << ".." << a.lastIndex << " / " << b.firstIndex << ".."
        << b.lastIndex << ", " << a.distance << " / " << b.distance;
  }
  EXPECT_EQ(api.GetMaxSpeed(0), companionMax);
  EXPECT_EQ(api.GetMaxSpeedIndex(), companionMaxAt);

  // The extents worked out again over every point give the same bounds, edges and plot.
  ASSERT_EQ(api.ComputeExtents(0, n - 1), 1);
  EXPECT_EQ(api.GetNorthEdge(), edges[0]);
  EXPECT_EQ(api.GetSouthEdge(), edges[1]);
  EXPECT_EQ(api.GetEastEdge(), edges[2]);
  EXPECT_EQ(api.GetWestEdge(), edges[3]);
  for (int i = 0; i < n; ++i) {
    if (api.GetPlotX(0, i) != plot[i].x || api.GetPlotY(0, i) != plot[i].y) {
      ADD_FAILURE() << "plot of point " << i << " differs after ComputeExtents";
      break;
    }
  }
}

pointgen::Options days(int64_t points, double lat, double lon, int y, int mo, int d, int h, double heading) {
  pointgen::Options o;
  o.points = points;
  o.latitude = lat;
  o.longitude = lon;
  o.startYear = y, o.startMonth = mo, o.startDay = d, o.startHour = h;
  o.heading = heading;
  return o;
}

}  // namespace

TEST(TrackStoreReference, GeneratedMultiDayFilesLoadExactlyAsTheReference) {
  // Three days and a bit across a month end and a year end; zones that keep the day, move it
  // either way, or move it by several days.
  const pointgen::Generated chicago = pointgen::generate(days(280000, 41.875, -87.62, 2007, 12, 30, 20, 45));
  for (int zone : {0, -5, 10, 14, -12, 100, -300}) {
    Config c;
    c.name = "Chicago zone " + std::to_string(zone);
    c.zone = zone;
    checkAgainstReference(chicago.records, c);
  }

  std::vector<Config> configs;
  {
    Config c;
    c.name = "filters off";
    c.zone = -6;
    c.args.noFilter = 1;
    configs.push_back(c);
    c.name = "tight filters";
    c.args = LoadFilterArgs{};
    c.args.maxSpeed = 60;
    c.args.minAltitude = 150;
    c.args.maxAltitude = 400;
    c.args.altitudeJump = 2;
    c.args.distanceJump = 0.012f;
    configs.push_back(c);
    c.name = "low-speed filter in miles";
    c.args = LoadFilterArgs{};
    c.showLowSpeed = 0;
    c.lowLimit = 2;
    c.lowUnit = 1;
    configs.push_back(c);
    c.name = "time window";
    c.showLowSpeed = 1;
    c.args.startTime = platform::secondsFromCivil({{2007, 12, 31}, 5, 0, 0});
    c.args.endTime = platform::secondsFromCivil({{2008, 1, 1}, 23, 0, 0});
    configs.push_back(c);
    c.name = "companion";
    c.variant = TrackApiVariant::Companion;
    c.args = LoadFilterArgs{};
    c.zone = 3;
    configs.push_back(c);
  }
  for (const Config& c : configs) checkAgainstReference(chicago.records, c);
}

TEST(TrackStoreReference, SpecialFilesLoadExactlyAsTheReference) {
  // The correction box around Hawaii, with pressure readings and without altitudes.
  pointgen::Options hawaiiOptions = days(40000, 20.2, -156.3, 2008, 2, 28, 20, 300);
  hawaiiOptions.altitude = 0;
  std::vector<TrackPointRecord> hawaii = pointgen::generate(hawaiiOptions).records;
  for (size_t i = 0; i < hawaii.size(); ++i) hawaii[i].analog[7] = static_cast<int16_t>(2000 + i % 700);
  for (int zone : {-10, 0}) {
    Config c;
    c.name = "Hawaii zone " + std::to_string(zone);
    c.zone = zone;
    checkAgainstReference(hawaii, c);
    c.variant = TrackApiVariant::Companion;
    c.name += " companion";
    checkAgainstReference(hawaii, c);
  }

  // Across longitude 180 and south of the equator.
  const pointgen::Generated fiji = pointgen::generate(days(30000, -17.7, 179.8, 2007, 12, 31, 9, 90));
  for (int zone : {12, -12}) {
    Config c;
    c.name = "Fiji zone " + std::to_string(zone);
    c.zone = zone;
    checkAgainstReference(fiji.records, c);
  }

  // The second point jumps away from the first one second later: the first pair is bad.
  std::vector<TrackPointRecord> jump = pointgen::generate(days(20000, 41.875, -87.62, 2007, 3, 31, 22, 45)).records;
  jump[1].latitude = jump[0].latitude + 0.5;
  jump[1].time = jump[0].time + 1;
  {
    Config c;
    c.name = "bad first pair";
    c.zone = -5;
    // The jump is bad against both neighbours, so the pair restarts twice.
    EXPECT_EQ(referenceLoad(jump, c).kept.at(0).latitude, ddmmToDegrees(jump[2].latitude));
    checkAgainstReference(jump, c);
  }

  // Without dates: every record's date bytes are zero.
  std::vector<TrackPointRecord> dateless = jump;
  for (auto& r : dateless) r.year = r.month = r.day = 0;
  for (auto variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
    Config c;
    c.name = variant == TrackApiVariant::Viewer ? "dateless" : "dateless companion";
    c.variant = variant;
    c.zone = -7;
    c.dated = false;
    checkAgainstReference(dateless, c);
  }

  // Dates that are no calendar dates among the points, in zones that keep the day and that move
  // it either way: each program's shift and point time, cached or not, give the same.
  std::vector<TrackPointRecord> odd = pointgen::generate(days(20000, 41.875, -87.62, 2007, 3, 31, 22, 45)).records;
  for (size_t i = 50; i < odd.size(); i += 97) {
    TrackPointRecord& r = odd[i];
    switch (i / 97 % 5) {
      case 0: r.month = 0; break;
      case 1: r.month = 13; break;
      case 2: r.day = 0; break;
      case 3: r.month = 4, r.day = 31; break;
      default: r.month = 2, r.day = 30; break;
    }
  }
  for (auto variant : {TrackApiVariant::Viewer, TrackApiVariant::Companion}) {
    for (int zone : {0, 5, -5}) {
      Config c;
      c.name = std::string(variant == TrackApiVariant::Viewer ? "odd dates" : "odd dates companion") + " zone " +
               std::to_string(zone);
      c.variant = variant;
      c.zone = zone;
      checkAgainstReference(odd, c);
    }
  }
}
