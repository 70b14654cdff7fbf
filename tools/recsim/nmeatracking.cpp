#include "tools/recsim/nmeatracking.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "tools/recsim/simcodec.h"

namespace recsim {

namespace {

bool wholeNumber(std::string_view text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

int NmeaTracking::satellitesAt(int epoch) const {
  int n = 8;
  int from = -1;
  for (const SatelliteStep& s : satellites) {
    if (s.fromEpoch <= epoch && s.fromEpoch >= from) {
      n = s.satellites;
      from = s.fromEpoch;
    }
  }
  return n;
}

bool NmeaTracking::silentAt(int epoch) const {
  for (const Silence& s : silences) {
    if (epoch >= s.fromEpoch && epoch < s.fromEpoch + s.epochs) return true;
  }
  return false;
}

std::string nmeaCoordinate(double degrees, bool latitude) {
  const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  return platform::formatDegreesMinutes(degrees, latitude ? 2 : 3, 4) + ',' + hemisphere;
}

FixFields fixFields(const TruthFix& f, const TruthFix& next) {
  const platform::CivilTime c = platform::civilFromSeconds(f.utcSeconds);
  char hms[16], dmy[16];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", c.hour, c.minute, c.second);
  std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", c.date.day, c.date.month, c.date.year % 100);
  FixFields out;
  out.hms = hms;
  out.dmy = dmy;
  out.course = std::fmod(
      std::atan2((next.longitude - f.longitude) * std::cos(f.latitude * M_PI / 180), next.latitude - f.latitude) * 180 /
              M_PI + 360,
      360);
  out.knots = f.speedKmh / 1.852;
  return out;
}

std::string trackingEpoch(const NmeaTracking& tracking, const TruthFix& f, const TruthFix& next, int epoch) {
  if (tracking.silentAt(epoch)) return {};
  const int satellites = tracking.satellitesAt(epoch);
  const bool fix = satellites >= 3;
  const FixFields ff = fixFields(f, next);
  const char* hms = ff.hms.c_str();
  const char* dmy = ff.dmy.c_str();
  const double course = ff.course, knots = ff.knots;
  char text[160];
  const std::string lat = nmeaCoordinate(f.latitude, true), lon = nmeaCoordinate(f.longitude, false);

  const std::string& talker = tracking.talker;
  std::string gga, rmc, vtg;
  if (satellites == 0) {
    std::snprintf(text, sizeof text, "%sGGA,%s,,,,,0,00,99.99,,,,,,", talker.c_str(), hms);
  } else {
    // One or two satellites: a degraded fix the reader must not take.
    std::snprintf(text, sizeof text, "%sGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,47.0,M,,", talker.c_str(), hms, lat.c_str(),
                  lon.c_str(), satellites, fix ? 1.0 : 9.9, f.height - 47.0);
  }
  gga = nmeaSentence(text);
  if (fix) {
    std::snprintf(text, sizeof text, "%sRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A", talker.c_str(), hms, lat.c_str(),
                  lon.c_str(), knots, course, dmy);
    rmc = nmeaSentence(text);
    if (tracking.emptyVtg) {
      std::snprintf(text, sizeof text, "%sVTG,,T,,M,,N,,K,N", talker.c_str());
    } else {
      std::snprintf(text, sizeof text, "%sVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", talker.c_str(), course, knots,
                    double(f.speedKmh));
    }
    vtg = nmeaSentence(text);
  } else {
    std::snprintf(text, sizeof text, "%sRMC,%s,V,,,,,,,%s,,,N", talker.c_str(), hms, dmy);
    rmc = nmeaSentence(text);
    vtg = nmeaSentence(talker + "VTG,,,,,,,,,N");
  }
  switch (tracking.order) {
    case SentenceOrder::GgaRmcVtg: return gga + rmc + vtg;
    case SentenceOrder::RmcGgaVtg: return rmc + gga + vtg;
    case SentenceOrder::RmcVtgGga: return rmc + vtg + gga;
    case SentenceOrder::GgaVtgRmc: return gga + vtg + rmc;
    case SentenceOrder::VtgGgaRmc: return vtg + gga + rmc;
    case SentenceOrder::VtgRmcGga: return vtg + rmc + gga;
    case SentenceOrder::GgaRmc: return gga + rmc;
    case SentenceOrder::RmcGga: return rmc + gga;
  }
  return {};
}

TrackShape cityTrackShape(int fixes) {
  TrackShape s;
  s.startUtc = platform::daysFromCivil(2024, 6, 30) * 86400 + 23 * 3600 + 59 * 60 + 40;
  s.latitude = 37.82;
  s.longitude = -121.69;
  s.height = 95;
  s.fixes = fixes;
  s.speeds = kPlausibleSpeeds;
  s.box = trackbox::Box{.west = -121.84, .south = 37.70, .east = -121.54, .north = 37.94};
  return s;
}

namespace {
constexpr struct {
  SentenceOrder order;
  const char* name;
} kOrderNames[] = {
    {SentenceOrder::GgaRmcVtg, "gga-rmc-vtg"}, {SentenceOrder::RmcGgaVtg, "rmc-gga-vtg"},
    {SentenceOrder::RmcVtgGga, "rmc-vtg-gga"}, {SentenceOrder::GgaVtgRmc, "gga-vtg-rmc"},
    {SentenceOrder::VtgGgaRmc, "vtg-gga-rmc"}, {SentenceOrder::VtgRmcGga, "vtg-rmc-gga"},
    {SentenceOrder::GgaRmc, "gga-rmc"},         {SentenceOrder::RmcGga, "rmc-gga"},
};
}  // namespace

std::optional<SentenceOrder> parseOrder(std::string_view text) {
  for (const auto& o : kOrderNames) {
    if (text == o.name) return o.order;
  }
  return std::nullopt;
}

const char* orderName(SentenceOrder order) {
  for (const auto& o : kOrderNames) {
    if (o.order == order) return o.name;
  }
  return "";
}

bool validTalker(std::string_view text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

std::optional<std::vector<SatelliteStep>> parseSatelliteSchedule(std::string_view text) {
  std::vector<SatelliteStep> steps;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t at = item.find('@');
    SatelliteStep s;
    if (at == std::string_view::npos || !wholeNumber(item.substr(0, at), s.satellites) ||
        !wholeNumber(item.substr(at + 1), s.fromEpoch) || s.satellites > 99)
      return std::nullopt;
    steps.push_back(s);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (text.empty()) return std::nullopt;
  }
  if (steps.empty()) return std::nullopt;
  return steps;
}

std::optional<Silence> parseSilence(std::string_view text) {
  const size_t plus = text.find('+');
  Silence s;
  if (plus == std::string_view::npos || !wholeNumber(text.substr(0, plus), s.fromEpoch) ||
      !wholeNumber(text.substr(plus + 1), s.epochs))
    return std::nullopt;
  return s;
}

}  // namespace recsim
