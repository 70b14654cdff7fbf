#include "mapcontrol/engine/coords.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/trigtables.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

constexpr char kDegreeSign = '\xB0';  // the Western code page's degree sign

const char* const kCompassAbbrev[8] = {"E ", "NE", "N ", "NW", "W ", "SW", "S ", "SE"};
const char* const kCompassWords[8] = {"East", "Northeast", "North", "Northwest",
                                      "West", "Southwest", "South", "Southeast"};

// A number as the typed-coordinate reader accepts it: the whole text, nothing else.
std::optional<double> number(std::string_view t) {
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (c == ' ' || c == '\t') return std::nullopt;
  return platform::parseDouble(t);
}

// One coordinate of a typed pair in map units; nullopt on a syntax error or when the value lies
// beyond `limit` degrees either side (180 for a longitude, 90 for a latitude).
std::optional<MapUnit> coordUnits(std::string_view t, double limit) {
  double deg = 0;
  const size_t colon = t.find(':');
  if (colon == std::string_view::npos) {
    const auto d = number(t);
    if (!d || !(std::fabs(*d) <= limit)) return std::nullopt;
    int32_t u = 0;
    if (!roundToInt32(*d * kUnitsPerDeg, &u)) return std::nullopt;
    return u;
  }
  const auto d = number(t.substr(0, colon));
  if (!d) return std::nullopt;
  std::string_view rest = t.substr(colon + 1);
  const size_t colon2 = rest.find(':');
  const auto m = number(rest.substr(0, colon2));
  if (!m) return std::nullopt;
  double s = 0;
  if (colon2 != std::string_view::npos) {
    const auto sv = number(rest.substr(colon2 + 1));
    if (!sv) return std::nullopt;
    s = *sv;
  }
  // The sign comes from the degrees alone ("-0:30" is +0.5 degree).
  deg = std::fabs(*d) + *m / 60.0 + s / 3600.0;
  if (!(std::fabs(deg) <= limit)) return std::nullopt;
  int32_t u = 0;
  if (!roundToInt32(deg * kUnitsPerDeg, &u)) return std::nullopt;
  return *d < 0 ? -u : u;
}

double scaleAtLatitude(double miles, double latDeg) {
  const double r = kEarthRadiusMiles * std::cos(latDeg * std::numbers::pi / 180.0);
  if (r == 0) return 1.0;
  const double d = miles / r * 57.29577951308232;
  if (d == 0 || !std::isfinite(d)) return 1.0;
  return heldReal6(engine().coord.ScreenPPI * kDegPerUnit / d);
}

}  // namespace

double UnitsToDeg(MapUnit u) { return u / kUnitsPerDeg; }

MapUnit DegToUnits(double d) { return SafeRound(d * kUnitsPerDeg); }

ShortStr CoordToText(int32_t mode, double v) {
  const bool neg = v < 0;
  const double a = std::fabs(v) / kUnitsPerDeg;
  const double D = std::floor(a);
  const double M = (a - D) * 60.0;
  const double m = std::floor(M);
  const double s = std::floor((M - m) * 60.0);
  const int decimals = engine().coord.CoordDecimals;
  std::string t;
  switch (mode) {
    case CmDegMinSec: {
      t = platform::cformat("%3.0f", D);
      t += kDegreeSign;
      if (decimals >= 2) {
        std::string mm = platform::cformat("%2.0f", m);
        if (!mm.empty() && mm[0] == ' ') mm[0] = '0';
        t += mm + "'";
      }
      t += ' ';
      if (decimals >= 3) {
        std::string ss = platform::cformat("%2.0f", s);
        if (!ss.empty() && ss[0] == ' ') ss[0] = '0';
        t += ss + "\"";
      }
      break;
    }
    case CmDecimal: {
      t = platform::cformat("%9.6f", a);
      if (t.find('.') != std::string::npos) {
        std::erase(t, ' ');
        while (t.size() > 2 && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
      }
      break;
    }
    case CmMapUnits:
      t = platform::cformat("%.4f", a * kUnitsPerDeg);
      break;
    case CmDegDecMin: {
      std::string mm = platform::cformat("%4.2f", M);
      if (!mm.empty() && mm[0] == ' ') mm[0] = '0';
      t = platform::cformat("%3.0f", D) + " " + mm + "'";
      break;
    }
    default:
      t = "<>";
  }
  return (ShortStr(neg ? "-" : " ") + t).cut(120);
}

ShortStr FmtCoord(double v) { return CoordToText(engine().coord.CoordMode, v); }

ShortStr CoordPairToText(MapUnit x, MapUnit y, int32_t order) {
  if (order == 1) return FmtCoord(y) + "," + FmtCoord(x);
  return FmtCoord(x) + "," + FmtCoord(y);
}

ShortStr UnitsPairToText(MapUnit x, MapUnit y) {
  CoordState& c = engine().coord;
  const int16_t saved = c.CoordDecimals;
  c.CoordDecimals = 5;
  ShortStr out = RealToDecStr(x * kDegPerUnit) + "," + RealToDecStr(y * kDegPerUnit);
  c.CoordDecimals = saved;
  return out;
}

bool ParseCoordPair(const ShortStr& s, MapUnit& x, MapUnit& y) {
  const ShortStr t = WithoutSpaces(s);
  const size_t comma = t.view().find(',');
  if (comma == std::string_view::npos) return false;
  // Both halves are checked before either is stored: a bad latitude leaves x as it was.
  const auto a = coordUnits(t.view().substr(0, comma), 180);
  if (!a) return false;
  const auto b = coordUnits(t.view().substr(comma + 1), 90);
  if (!b) return false;
  x = *a;
  y = *b;
  return true;
}

double ParseDMSText(const ShortStr& in) {
  std::string kept;
  const ShortStr text = in.cutTo(80);
  for (char c : text.view())
    if (c == '+' || c == '-' || c == '.' || c == ':' || (c >= '0' && c <= '9')) kept += c;
  double parts[3] = {0, 0, 0};
  size_t start = 0;
  for (int i = 0; i < 3 && start <= kept.size(); ++i) {
    const size_t colon = kept.find(':', start);
    const std::string_view p =
        std::string_view(kept).substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (const auto v = platform::parseDouble(p)) parts[i] = *v;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  const double deg = std::fabs(parts[0]) + parts[1] / 60.0 + parts[2] / 3600.0;
  return parts[0] < 0 ? -deg : deg;
}

void ParseExtentText(const ShortStr& in, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  std::string_view v = in.view();
  const bool asGiven = !v.empty() && v[0] == '*';
  if (asGiven) v.remove_prefix(1);
  MapUnit* out[4] = {&x1, &y1, &x2, &y2};
  for (int i = 0; i < 4; ++i) {
    const size_t comma = v.find(',');
    *out[i] = SafeRound(ParseDMSText(ShortStr(v.substr(0, comma))) * kUnitsPerDeg);
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  if (!asGiven) {
    if (x2 < x1) std::swap(x1, x2);
    if (y1 < y2) std::swap(y1, y2);
  }
}

double SphereDistance(double x1, double y1, double x2, double y2) {
  const double ax = DegToRad6(heldReal6(x1 * kDegPerUnit));
  const double ay = DegToRad6(heldReal6(y1 * kDegPerUnit));
  const double bx = DegToRad6(heldReal6(x2 * kDegPerUnit));
  const double by = DegToRad6(heldReal6(y2 * kDegPerUnit));
  const double c = heldReal6(std::cos(ax) * std::cos(ay) * std::cos(bx) * std::cos(by) +
                             std::sin(ay) * std::sin(by) +
                             std::sin(ax) * std::cos(ay) * std::sin(bx) * std::cos(by));
  CoordState& st = engine().coord;
  st.CentralAngle = ArcCos6(c);
  return heldReal6(st.CentralAngle * kEarthRadiusMiles);
}

bool RadiusToSpans(MapUnit x, MapUnit y, double miles, double& dx, double& dy) {
  const double wx = SphereDistance(double(x) - 2000, y, double(x) + 2000, y);
  const double wy = SphereDistance(x, double(y) - 2000, x, double(y) + 2000);
  if (wx == 0 || wy == 0) {
    engine().EngineError = true;
    return false;
  }
  dx = heldReal6(miles * 4000.0 / wx);
  dy = heldReal6(miles * 4000.0 / wy);
  return true;
}

double ScaleForMiles(double miles) { return scaleAtLatitude(miles, 40.0); }

double ViewScaleForMiles(double miles) {
  const TViewRec& v = CurView();
  const auto lat = static_cast<int32_t>((int64_t{v.Bottom} + v.Top) / 2);
  return scaleAtLatitude(miles, lat * kDegPerUnit);
}

double CenterScaleForMiles(double miles) {
  const TViewRec& v = CurView();
  return scaleAtLatitude(miles, (double(v.Bottom) + v.Top) * 0.5 * kDegPerUnit);
}

double AngleOf(double x, double y) {
  constexpr double pi = std::numbers::pi;
  if (x == 0) return y > 0 ? pi / 2 : 3 * pi / 2;
  const double p = std::atan(std::fabs(y / x));
  if (x > 0) return y < 0 ? 2 * pi - p : p;
  if (y > 0) return pi - p;
  if (y == 0) return pi;
  return pi + p;
}

ShortStr CompassDir(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, int32_t mode) {
  int32_t h = SafeRound(HeadingOf(double(x2) - x1, double(y2) - y1));
  if (h < 0) h += 360;
  if (mode == 0) return IntToShortStr(h);
  // Each word covers the 45 degrees centred on its direction (East is 338..22); a sector that
  // starts at the direction itself would call a heading of 44 degrees "East".
  int32_t i = SafeRound(h / 45.0) % 8;
  if (i < 0) i += 8;
  return ShortStr(mode == 2 ? kCompassWords[i] : kCompassAbbrev[i]);
}

}  // namespace mapengine
