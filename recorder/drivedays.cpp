#include "recorder/drivedays.h"

#include <algorithm>
#include <optional>

#include "platform/core/numbers.h"

namespace recorder {

namespace {

constexpr int64_t kDay = 86400;

// Reads what the split needs of the store, one point at a time.
class Points {
 public:
  explicit Points(const CTrackApi& s) : store_(s) {}

  // Local time in seconds, none when the point has no calendar time.
  std::optional<int64_t> seconds(int i) const {
    int64_t t = 0;
    if (!store_.GetPointTime(0, i, &t, 0)) return std::nullopt;
    return t;
  }
  // Day number of a point; `fallback` for a point without a calendar time.
  int64_t day(int i, int64_t fallback) const {
    const auto t = seconds(i);
    return t ? platform::floorDiv(*t, kDay) : fallback;
  }
  // Great-circle distance in km from point j - 1 to point j.
  double segment(int j) const {
    double d = 0;
    store_.GetDistanceAndBearing(store_.GetLatitude(0, j - 1), store_.GetLongitude(0, j - 1), store_.GetLatitude(0, j),
                                 store_.GetLongitude(0, j), &d, 0, nullptr);
    return d > 0 ? d : 0;
  }
  float speed(int i) const { return static_cast<float>(store_.GetSpeed(0, i, 0)); }
  // The top speed of the points after `from` up to `to`, at least `top`.
  float topSpeed(int from, int to, float top) const {
    for (int j = from + 1; j <= to; ++j) top = std::max(top, speed(j));
    return top;
  }
  // Segments from..to (point `from` to `to`, both within the drive) and the top speed of the
  // points after `from` up to `to`.
  void span(int from, int to, double* km, float* top) const {
    for (int j = from + 1; j <= to; ++j) {
      *km += segment(j);
      *top = std::max(*top, speed(j));
    }
  }

 private:
  const CTrackApi& store_;
};

}  // namespace

DriveDays splitDrivesByDay(const CTrackApi& store) {
  DriveDays out;
  const int n = store.GetPointCount(0);
  out.points = std::max(n, 0);
  if (n <= 0) return out;
  const std::vector<StopEntry>& stops = store.GetStopList();
  const int m = static_cast<int>(stops.size());
  out.stops = m;
  const Points points(store);
  auto clampIndex = [n](int i) { return std::clamp(i, 0, n - 1); };

  int64_t today = points.day(0, 0);
  auto openDay = [&](int64_t dayNumber, int departed) {
    DriveDay d;
    d.date = platform::civilFromDays(dayNumber);
    d.departed = departed;
    d.arrived = departed;
    out.days.push_back(std::move(d));
  };
  openDay(today, 0);

  for (int k = 1; k <= m + 1; ++k) {
    const bool last = k == m + 1;
    DrivePart part;
    part.drive = k;
    part.stop = last ? 0 : k;
    part.from = k == 1 ? 0 : clampIndex(stops[k - 2].lastIndex);
    part.to = std::max(part.from, last ? n - 1 : clampIndex(stops[k - 1].firstIndex));
    store.GetElapsedSeconds(&part.seconds, part.from, part.to);
    float top = 0;
    if (!last) {
      part.km = stops[k - 1].distance;
      top = stops[k - 1].maxSpeed;
    } else if (m == 0) {
      part.km = store.GetTotalDistance();
      top = points.topSpeed(part.from, part.to, top);
    } else {
      points.span(part.from, part.to, &part.km, &top);
    }

    const int64_t arrivalDay = points.day(part.to, today);
    if (arrivalDay <= today) {
      DriveDay& d = out.days.back();
      d.parts.push_back(part);
      d.seconds += part.seconds;
      d.km += part.km;
      d.maxKmh = std::max(d.maxKmh, top);
      d.arrived = part.to;
    } else {
      // The drive runs past midnight: each day it reaches gets its share, cut at the first point
      // at or after each midnight (the segment that crosses midnight counts for the day before).
      int begin = part.from;
      int64_t beginSeconds = points.seconds(begin).value_or(today * kDay);
      bool continued = false;
      for (;;) {
        const int64_t midnight = (today + 1) * kDay;
        double km = 0;
        float dayTop = continued ? points.speed(begin) : 0.0f;
        int u = begin + 1;
        for (; u <= part.to; ++u) {
          km += points.segment(u);
          const auto t = points.seconds(u);
          if (t && *t >= midnight) break;
          dayTop = std::max(dayTop, points.speed(u));
        }
        DriveDay& d = out.days.back();
        DrivePart piece = part;
        piece.continued = continued;
        if (u > part.to) {  // no point after midnight after all (times out of order): it ends here
          piece.goesOn = false;
          d.parts.push_back(piece);
          d.seconds += std::max<int64_t>(0, points.seconds(part.to).value_or(beginSeconds) - beginSeconds);
          d.km += km;
          d.maxKmh = std::max(d.maxKmh, dayTop);
          d.arrived = part.to;
          break;
        }
        piece.goesOn = true;
        d.parts.push_back(piece);
        d.seconds += midnight - beginSeconds;
        d.km += km;
        d.maxKmh = std::max(d.maxKmh, dayTop);
        d.arrived = u - 1;

        today = points.day(u, today + 1);
        openDay(today, u);
        begin = u;
        beginSeconds = today * kDay;
        continued = true;
        if (today >= arrivalDay) {
          DriveDay& e = out.days.back();
          DrivePart end = part;
          end.continued = true;
          double rest = 0;
          float restTop = points.speed(u);
          points.span(u, part.to, &rest, &restTop);
          e.parts.push_back(end);
          e.seconds += std::max<int64_t>(0, points.seconds(part.to).value_or(beginSeconds) - beginSeconds);
          e.km += rest;
          e.maxKmh = std::max(e.maxKmh, restTop);
          e.arrived = part.to;
          break;
        }
      }
    }

    // A stop that lasts past midnight: the next day begins where the vehicle set off again.
    if (!last) {
      const int leave = clampIndex(stops[k - 1].lastIndex);
      const int64_t leaveDay = points.day(leave, today);
      if (leaveDay > today) {
        today = leaveDay;
        openDay(today, leave);
      }
    }
  }
  return out;
}

}  // namespace recorder
