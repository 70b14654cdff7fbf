#include "pointgenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "tools/trackdump/tracksummary.h"

namespace pointgen {

using recorder::TrackPointRecord;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, the same on every platform.
struct Lcg {
  uint64_t s;
  explicit Lcg(uint32_t seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  double next() {  // 0 <= x < 1
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  }
};

// What every load drops. (A date that is no calendar date, such as month 13 or 31 April, is no
// damage: the store keeps such a point and carries its date into the calendar.)
enum class Damage {
  NanLongitude, YearByte120, NegativeYearByte, NegativeTime, NanLatitude, InfiniteSpeed, Hour25, Minute61,
  Second60, ZeroPosition, DuplicateTime, Count
};

void setTime(TrackPointRecord& r, int64_t utc) {
  const platform::CivilTime c = platform::civilFromSeconds(utc);
  r.year = recorder::yearByteFromYear(c.date.year);
  r.month = static_cast<int8_t>(c.date.month);
  r.day = static_cast<int8_t>(c.date.day);
  r.time = recorder::timeOfDayValue(c.hour, c.minute, c.second);
}

// The file value as the store reads it: the correction box, then degrees.
void storeView(double fileLat, double fileLon, double* lat, double* lon) {
  if (fileLat > 1845 && fileLat <= 2230 && fileLon >= -16100 && fileLon < -15430) {
    fileLat += 0.184;
    fileLon -= 0.172;
  }
  *lat = recorder::ddmmToDegrees(fileLat);
  *lon = recorder::ddmmToDegrees(fileLon);
}

}  // namespace

Generated generate(const Options& o) {
  Generated g;
  g.records.reserve(static_cast<size_t>(std::max<int64_t>(o.points, 0)));
  Lcg rnd(o.seed);
  int64_t t = platform::secondsFromCivil(
      {{o.startYear, o.startMonth, o.startDay}, o.startHour, o.startMinute, o.startSecond});
  double lat = o.latitude, lon = o.longitude, heading = o.heading;
  double alt = o.altitude;
  double phase = 0;

  enum class Mode { Moving, Slow };
  Mode mode = Mode::Moving;
  int64_t left = o.movingRun;  // seconds left in the current stretch
  int event = 0;
  int64_t inRun = 0;          // seconds into the current moving stretch
  int damageKind = 0;
  int64_t lastGoodTime = t - 1;
  int64_t altitudeSpikeRun = -1;
  bool pendingStop = false;  // a stop or gap waits for the moving point that ends it

  auto emitGood = [&](float kmh) {
    TrackPointRecord r;
    setTime(r, t);
    r.latitude = recorder::degreesToDdmm(lat);
    r.longitude = recorder::degreesToDdmm(lon);
    recorder::setSpeedFromKmh(r, kmh);
    recorder::setCourses(r, static_cast<float>(std::fmod(heading + 360.0, 360.0)));
    if (o.altitude != 0) r.altitude = recorder::altitudeField(alt);
    g.records.push_back(r);
    if (pendingStop && kmh > 1.5f) {
      ++g.finishedStops;
      pendingStop = false;
    }
    KeptPoint k;
    k.utc = t;
    storeView(r.latitude, r.longitude, &k.latitude, &k.longitude);
    k.speedKmh = r.speedKmh;
    g.kept.push_back(k);
    lastGoodTime = t;
  };

  while (static_cast<int64_t>(g.records.size()) < o.points) {
    const int64_t remaining = o.points - static_cast<int64_t>(g.records.size());
    if (mode == Mode::Moving) {
      phase += 0.002;
      const float kmh = static_cast<float>(65.0 + 40.0 * std::sin(phase) + 5.0 * rnd.next());
      heading += (rnd.next() - 0.5) * 4.0;
      const double km = kmh / 3600.0;
      // A second on at heading `h` (degrees): north first, then east at the latitude reached.
      auto step = [&](double h) {
        const double nlat = lat + km * std::cos(h * kPi / 180.0) / 111.32;
        return trackbox::Position{nlat, lon + km * std::sin(h * kPi / 180.0) / (111.32 * std::cos(nlat * kPi / 180.0))};
      };
      const trackbox::Position next = o.box ? trackbox::stepInside(*o.box, heading, 180.0, step) : step(heading);
      lat = next.latitude;
      lon = next.longitude;
      if (lon > 180) lon -= 360;
      if (lon < -180) lon += 360;
      if (lat > 80 || lat < -80) heading += 180;
      if (o.altitude != 0) alt = std::max(-300.0, alt + (rnd.next() - 0.5) * 4.0);

      // Spikes and damaged records stand in for the good point of their second, well inside a
      // moving stretch, and never among the last few records.
      const bool inside = inRun > 60 && left > 60 && remaining > 10;
      if (inside && o.spikes && inRun % 600 == 100) {
        TrackPointRecord r;
        setTime(r, t);
        r.latitude = recorder::degreesToDdmm(lat);
        r.longitude = recorder::degreesToDdmm(lon);
        recorder::setSpeedFromKmh(r, 400.0f + static_cast<float>(inRun % 97));
        recorder::setCourses(r, 10.0f);
        if (o.altitude != 0) r.altitude = recorder::altitudeField(alt);
        g.records.push_back(r);
        ++g.spikeCount;
      } else if (inside && o.spikes && o.altitude != 0 && inRun % 600 >= 400 && inRun % 600 < 402 &&
                 t % 60 != 0 && altitudeSpikeRun != inRun / 600) {
        // Only where the point before is one clock second earlier, so the neighbour test sees it.
        altitudeSpikeRun = inRun / 600;
        TrackPointRecord r;
        setTime(r, t);
        r.latitude = recorder::degreesToDdmm(lat);
        r.longitude = recorder::degreesToDdmm(lon);
        recorder::setSpeedFromKmh(r, kmh);
        recorder::setCourses(r, 10.0f);
        r.altitude = recorder::altitudeField(alt + 700);
        g.records.push_back(r);
        ++g.spikeCount;
      } else if (inside && o.damaged && inRun % 300 == 250) {
        TrackPointRecord r;
        setTime(r, t);
        r.latitude = recorder::degreesToDdmm(lat);
        r.longitude = recorder::degreesToDdmm(lon);
        recorder::setSpeedFromKmh(r, kmh);
        switch (static_cast<Damage>(damageKind++ % static_cast<int>(Damage::Count))) {
          case Damage::NanLongitude: r.longitude = std::numeric_limits<double>::quiet_NaN(); break;
          case Damage::YearByte120: r.year = 120; break;
          case Damage::NegativeYearByte: r.year = -5; break;
          case Damage::NegativeTime: r.time = -1; break;
          case Damage::NanLatitude: r.latitude = std::numeric_limits<double>::quiet_NaN(); break;
          case Damage::InfiniteSpeed: r.speedKmh = std::numeric_limits<float>::infinity(); break;
          case Damage::Hour25: r.time = 250000 + std::fmod(r.time, 10000.0); break;
          case Damage::Minute61: r.time = std::trunc(r.time / 10000) * 10000 + 6100 + std::fmod(r.time, 100.0); break;
          case Damage::Second60: r.time = std::trunc(r.time / 100) * 100 + 60.5; break;
          case Damage::ZeroPosition: r.latitude = 0; r.longitude = 0; break;
          case Damage::DuplicateTime:
            setTime(r, lastGoodTime);
            r.latitude = g.records.back().latitude;
            r.longitude = g.records.back().longitude;
            break;
          case Damage::Count: break;
        }
        g.records.push_back(r);
        ++g.damagedCount;
      } else {
        emitGood(kmh);
      }
      ++t;
      ++inRun;
      if (--left > 0) continue;
      // The stretch ends: a stop, a recording gap or a short slow run follows.
      switch (event++ % 3) {
        case 0:
          mode = Mode::Slow;
          left = o.stopSeconds;
          ++g.slowRuns;
          pendingStop = true;
          break;
        case 1:
          t += o.gapSeconds - 1;
          ++g.gaps;
          left = o.movingRun;
          pendingStop = true;
          break;
        default:
          mode = Mode::Slow;
          left = o.shortStopSeconds;
          ++g.slowRuns;
          break;
      }
      inRun = 0;
      altitudeSpikeRun = -1;
    } else {
      emitGood(0.4f);
      ++t;
      if (--left > 0) continue;
      mode = Mode::Moving;
      left = o.movingRun;
      inRun = 0;
    }
  }
  for (int i = 0; i < o.truncatedTail; ++i) g.tail.push_back(static_cast<uint8_t>(0xA5 ^ i));
  return g;
}

bool writeFile(const std::string& path, const Generated& g) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(g.records.data(), sizeof(TrackPointRecord), g.records.size(), f) == g.records.size();
  if (!g.tail.empty()) ok = ok && std::fwrite(g.tail.data(), 1, g.tail.size(), f) == g.tail.size();
  return std::fclose(f) == 0 && ok;
}

std::string expectedSummary(const Generated& g, int zoneHours, int unit, int stopDuration) {
  recorder::CTrackApi geo;  // only for its distance formula
  trackdump::Summary s;
  const auto& k = g.kept;
  s.kept = static_cast<int64_t>(k.size());
  s.zone = zoneHours;
  auto local = [&](size_t i) { return platform::civilFromSeconds(k[i].utc + zoneHours * 3600LL); };
  auto dateText = [](const platform::CivilTime& c) {
    return platform::cformat("%02d-%02d-%04d", c.date.month, c.date.day, c.date.year);
  };
  double north = -90, south = 90, east = -180, west = 180;
  for (size_t i = 0; i < k.size(); ++i) {
    north = std::max(north, k[i].latitude);
    south = std::min(south, k[i].latitude);
    east = std::max(east, k[i].longitude);
    west = std::min(west, k[i].longitude);
    const auto c = local(i);
    if (i == 0 || c.date != local(i - 1).date) s.days.emplace_back(dateText(c), static_cast<int>(i));
  }
  if (std::fabs(north - south) < 0.001 || std::fabs(east - west) < 0.001) {
    west -= 0.01, east += 0.01, south -= 0.01, north += 0.01;
  }
  s.north = north, s.south = south, s.east = east, s.west = west;

  float maxSpeed = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    if (k[i].speedKmh > maxSpeed) maxSpeed = k[i].speedKmh, s.maxSpeedIndex = static_cast<int>(i);
  }
  s.maxSpeedKmh = maxSpeed;

  // Stops as placed: a slow run from its first slow point to the moving point after it, a gap
  // from the moving point before it to the one after it; only those at least stopDuration long.
  double since = 0;
  float top = 0;
  auto distance = [&](size_t a, size_t b) {
    double d = 0;
    geo.GetDistanceAndBearing(k[a].latitude, k[a].longitude, k[b].latitude, k[b].longitude, &d, 0, nullptr);
    return std::isnan(d) ? 0.0 : d;
  };
  // Every segment counts; the last point ends a slow run but starts no gap.
  int64_t runStart = -1;
  for (size_t i = 0; i < k.size(); ++i) {
    if (i > 0) {
      const double d = distance(i - 1, i);
      s.totalKm += d;
      since += d;
      top = std::max(top, k[i].speedKmh);
    }
    if (k[i].speedKmh <= 1.5f) {
      if (runStart < 0) runStart = static_cast<int64_t>(i);
      continue;
    }
    if (i + 1 == k.size() && runStart < 0) break;
    const size_t first = runStart >= 0 ? static_cast<size_t>(runStart) : i;
    const size_t last = runStart >= 0 ? i : i + 1;
    const int64_t length = k[last].utc - k[first].utc;
    if (length >= stopDuration) {
      trackdump::SummaryStop st;
      st.first = static_cast<int>(first);
      st.last = static_cast<int>(last);
      st.seconds = length;
      const auto c = local(first);
      st.startText = dateText(c) + platform::cformat(" %02d:%02d:%02d", c.hour, c.minute, c.second);
      st.distanceKm = static_cast<float>(since);
      st.maxSpeedKmh = top;
      s.stops.push_back(st);
      since = 0;
      top = 0;
    }
    runStart = -1;
  }
  return trackdump::formatSummary(s, unit);
}

}  // namespace pointgen
