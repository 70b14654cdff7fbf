/*
 * Reduces a loaded track store to a plain Summary and prints it, or prints the store's points one
 * by one. Values are gathered in kilometres and km/h and the unit is applied at printing, so one
 * Summary can be printed in each of the units. formatPoints takes its text straight from the store
 * and needs no Summary.
 */
#include "tracksummary.h"

#include <cmath>

#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"

namespace trackdump {

using platform::cformat;

Summary summarize(const recorder::CTrackApi& store) {
  Summary s;
  s.kept = store.GetPointCount(0);
  s.zone = store.GetTimeZone();
  s.north = store.GetNorthBound(nullptr);
  s.south = store.GetSouthBound(nullptr);
  s.east = store.GetEastBound(nullptr);
  s.west = store.GetWestBound(nullptr);
  auto& self = const_cast<recorder::CTrackApi&>(store);
  for (const auto& d : self.GetDayList()) s.days.emplace_back(d.dateText, d.firstIndex);
  for (const auto& e : store.GetStopList()) {
    SummaryStop st;
    st.first = e.firstIndex;
    st.last = e.lastIndex;
    // The cast comes first so that the day product is worked out in 64 bits; in 32 bits it would
    // overflow from 24856 days on. One day, 2 hours, 3 minutes and 4 seconds give 93784.
    st.seconds = static_cast<int64_t>(e.days) * 86400 + e.hours * 3600 + e.minutes * 60 + e.seconds;
    std::string date, time;
    store.FormatDate(0, e.firstIndex, date, 0);
    store.FormatTime(0, e.firstIndex, time, 0, 0);
    st.startText = date + " " + time;
    st.distanceKm = e.distance;
    st.maxSpeedKmh = e.maxSpeed;
    s.stops.push_back(st);
  }
  s.maxSpeedKmh = store.GetMaxSpeed(0);
  s.maxSpeedIndex = store.GetMaxSpeedIndex();
  s.totalKm = store.GetTotalDistance();
  return s;
}

namespace {

// A unit other than 1 or 2 falls back to the metric name, as the conversions below do with the
// value.
const char* speedName(int unit) { return unit == 1 ? "mph" : unit == 2 ? "knots" : "km/h"; }
const char* distanceName(int unit) { return unit == 1 ? "mi" : unit == 2 ? "nmi" : "km"; }

// The store's own factors: speeds by 0.6213712 and 0.5399568, distances by the exact ones.
double speedIn(double kmh, int unit) { return unit == 1 ? kmh * 0.6213712 : unit == 2 ? kmh * 0.5399568 : kmh; }
double distanceIn(double km, int unit) {
  return unit == 1 ? km * 0.621371192237334 : unit == 2 ? km * 0.5399568034557235 : km;
}

}  // namespace

std::string formatSummary(const Summary& s, int unit) {
  std::string out;
  out += cformat("kept %lld\n", static_cast<long long>(s.kept));
  out += cformat("zone %+d\n", s.zone);
  out += cformat("bounds north %.6f south %.6f east %.6f west %.6f\n", s.north, s.south, s.east, s.west);
  out += cformat("days %zu\n", s.days.size());
  for (const auto& [text, first] : s.days) out += cformat("day %s first %d\n", text.c_str(), first);
  out += cformat("stops %zu\n", s.stops.size());
  int n = 0;
  for (const auto& st : s.stops) {
    // Undoes the sum made in summarize: 93784 gives d 1, h 26 % 24 = 2, m 1563 % 60 = 3 and sec 4,
    // printed as 1d 02:03:04.
    const int64_t d = st.seconds / 86400, h = st.seconds / 3600 % 24, m = st.seconds / 60 % 60, sec = st.seconds % 60;
    out += cformat("stop %d points %d..%d at %s for %lldd %02lld:%02lld:%02lld after %.3f %s top %.3f %s\n", ++n,
                   st.first, st.last, st.startText.c_str(), static_cast<long long>(d), static_cast<long long>(h),
                   static_cast<long long>(m), static_cast<long long>(sec), distanceIn(st.distanceKm, unit),
                   distanceName(unit), speedIn(st.maxSpeedKmh, unit), speedName(unit));
  }
  out += cformat("max speed %.3f %s at %d\n", speedIn(s.maxSpeedKmh, unit), speedName(unit), s.maxSpeedIndex);
  out += cformat("total distance %.3f %s\n", distanceIn(s.totalKm, unit), distanceName(unit));
  return out;
}

std::string formatPoints(const recorder::CTrackApi& store) {
  std::string out;
  for (int i = 0; i < store.GetPointCount(0); ++i) {
    recorder::TrackPointRecord r;
    store.CopyRecord(&r, 0, i);
    std::string date, time;
    const bool shown = store.FormatDate(0, i, date, 0) && store.FormatTime(0, i, time, 0, 0);
    // The time is cut, not rounded, because %.0f would turn 215959.7 into 215960, which is no time
    // of day; the width pads 90500 to 090500. The joined string is a temporary that lives until
    // cformat has returned, so its c_str() is still valid there.
    out += cformat("point %d record %02d %02d %02d %06.0f shown %s\n", i, r.year, r.month, r.day, std::trunc(r.time),
                   shown ? (date + " " + time).c_str() : "none");
  }
  return out;
}

}  // namespace trackdump
