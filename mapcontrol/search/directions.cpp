/*
 * Turns a route path into directions rows, totals, a bounding box and a summary text.
 * BuildDirections takes the path piece by piece, works out name, time and heading, and passes rows
 * to Writer, which puts in the number and distance and hands them to the result and to the route
 * window if there is one. With LinkSameName the pieces of one street share a pending row, written
 * when the next street begins or the path ends; otherwise each piece gets its own row. The result
 * is one shared object, cleared at the start of each build, and the engine's CoordDecimals is
 * changed for the work and then put back.
 */
#include "mapcontrol/search/directions.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/routewindow.h"
#include "platform/core/numbers.h"

namespace mapsearch {

using namespace mapengine;

namespace {

// Holds the place of the distance in a row until Writer::add, because a row is put together before
// its leg is complete.
constexpr char kMarker = '\x01';

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t roundEven(double v) { return int64_t(std::nearbyint(v)); }

std::string pos(const TRouteNode* n) { return UnitsPairToText(n->X, n->Y).str(); }

int nameRank(std::string_view n) {
  if (n.starts_with("I-")) return 1;
  if (n.starts_with("US ")) return 2;
  if (n.starts_with("SH ")) return 3;
  if (n.starts_with("CH ")) return 4;
  return 5;
}

std::string decText(double v) { return RealToDecStr(v).str(); }

// The row being written: its counter, and the leg and totals it reads.
struct Writer {
  const DirectionSwitches& sw;
  DirectionsResult& out;
  int32_t counter = 0;
  double legDistance = 0;  // hundredths of a mile
  double totalMiles = 0;

  // `total` is the running total at the row's last point (a street's row is added when the next
  // street has already begun).
  void add(std::string row, double total) {
    ++counter;
    // A legDistance of 250 is 2.5 miles, or about 4.02 km with sw.km. With sw.totals the leg is
    // ignored and the caller's total is used.
    const double miles = (sw.totals ? total : legDistance * 0.01) * (sw.km ? 1.609344 : 1.0);
    if (const size_t m = row.find(kMarker); m != std::string::npos) row.replace(m, 1, decText(miles).substr(0, 10));
    // Whatever stands before the first tab gives way to the counter, so the start row's "0"
    // becomes 1 and the finish row, which begins with a tab, gets its number inserted. A row
    // without a tab stays unnumbered.
    if (const size_t tab = row.find('\t'); tab != std::string::npos) row.replace(0, tab, std::to_string(counter));
    out.rows.push_back(row);
    if (RouteWindow* w = routeWindow()) w->addDirectionsRow(row);
  }
};

}  // namespace

// Every caller shares this object, so a reference kept from an earlier build shows the next
// build's rows.
DirectionsResult& directionsResult() {
  static DirectionsResult r;
  return r;
}

// Sorts the alternative names by road rank, then by text, and keeps only the first unless AltNames
// is set. "SH 2/I-80\tEXIT 5" gives "I-80\r\nEXIT 5", or "I-80/SH 2\r\nEXIT 5" with AltNames; a
// label comes out after a line break whichever separator it had.
std::string NamePreference(std::string_view s) {
  std::string_view label;
  if (const size_t cr = s.find('\r'); cr != std::string_view::npos) {
    // Skips the two characters of the line break; the min keeps substr from throwing when the
    // carriage return is the last character.
    label = s.substr(std::min(s.size(), cr + 2));
    s = s.substr(0, cr);
  } else if (const size_t tab = s.find('\t'); tab != std::string_view::npos) {
    label = s.substr(tab + 1);
    s = s.substr(0, tab);
  }
  std::vector<std::string_view> names;
  size_t start = 0;
  for (;;) {
    const size_t slash = s.find('/', start);
    names.push_back(s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::stable_sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
    const int ra = nameRank(a), rb = nameRank(b);
    return ra != rb ? ra < rb : a < b;
  });
  std::string out;
  if (routeSettings().AltNames) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += '/';
      out += names[i];
    }
  } else {
    out = std::string(names.front());
  }
  if (!label.empty()) {
    out += "\r\n";
    out += label;
  }
  return out;
}

// Compares whole names between slashes, so "I-8" is not found in "I-80/US 6".
bool NameListContains(std::string_view name, std::string_view s) {
  size_t start = 0;
  for (;;) {
    const size_t slash = s.find('/', start);
    if (s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start) == name) return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

void MergeShortSegments(std::vector<RoutePathStep>& path) {
  // A step describes the piece that leads to its node, so path[0] has no piece and the first
  // triple is steps 1 to 3. The distance from a to b is therefore the length of b's own piece.
  // Since b is changed in place, the next pass already sees its new name.
  for (size_t i = 3; i < path.size(); ++i) {
    const RoutePathStep& a = path[i - 2];
    RoutePathStep& b = path[i - 1];
    const RoutePathStep& c = path[i];
    if (a.NameIndex != c.NameIndex || b.NameIndex == c.NameIndex) continue;
    const double dx = double(a.node->X) - b.node->X, dy = double(a.node->Y) - b.node->Y;
    if (std::sqrt(dx * dx + dy * dy) <= 4) {
      b.NameIndex = c.NameIndex;
      b.ClassCode = c.ClassCode;
    }
  }
}

// Length is in hundredths of a mile and the speed in miles per hour: 150 at 30 gives 1.5 / 30 *
// 3600 = 180 seconds.
double EdgeSeconds(const RoutePathStep& r) { return r.Length * 0.01 / ClassSpeed(r.ClassCode) * 3600; }

std::string FormatHMS(double seconds, bool hours) {
  // Rounded before it is split, so that 59.6 seconds reads 00:01:00 and never 00:00:60.
  const int64_t s = std::max<int64_t>(0, roundEven(seconds));
  const int64_t h = s / 3600, m = s % 3600 / 60, sec = s % 60;
  // The short form drops the seconds without rounding up: 3599 gives "00:59".
  if (hours) return platform::cformat("%02lld:%02lld", (long long)h, (long long)m);
  return platform::cformat("%02lld:%02lld:%02lld", (long long)h, (long long)m, (long long)sec);
}

std::string FormatDuration(double seconds) {
  int64_t s = std::max<int64_t>(0, roundEven(seconds));
  std::string hoursPart, minutesPart;
  if (s >= 3600) {
    hoursPart = std::to_string(s / 3600) + " Hour";
    s %= 3600;
  }
  if (s >= 60) {
    minutesPart = " " + std::to_string(s / 60) + " Min";
    s %= 60;
  }
  const std::string secondsPart = " " + std::to_string(s) + " Sec";
  // From one hour on the seconds are left out: 3725 gives "1 Hour 2 Min". Below that the text
  // begins with a blank, as in " 1 Min 5 Sec" for 65.
  return hoursPart.empty() ? minutesPart + secondsPart : hoursPart + minutesPart;
}

std::string DistanceText(double miles, bool km) {
  CoordState& c = engine().coord;
  const int16_t saved = c.CoordDecimals;
  // The number of decimals follows the miles even when kilometres are written: one up to 10 miles,
  // none above. The caller's setting is put back before returning.
  c.CoordDecimals = miles > 10 ? 0 : 1;
  const std::string out = km ? decText(miles * 5280 * 0.3048 * 0.001) + " km " : decText(miles) + " miles";
  c.CoordDecimals = saved;
  return out;
}

std::string TimeText(double s) {
  if (s > 3600) return platform::cformat("%.1f", s / 3600) + " hrs";
  // The added half minute pushes the rounding upwards: 70 seconds gives 1.67 and so "about 2
  // mins".
  if (s > 30) return "about " + std::to_string(roundEven(s / 60 + 0.5)) + " mins";
  // Goes in steps of five seconds: 14 gives 16 * 0.2 = 3.2, cut to 3, so "about 15 secs". Below 3
  // seconds the result is 0 and the last text is used.
  const int64_t v = int64_t(std::trunc((s + 2) * 0.2)) * 5;
  return v >= 5 ? "about " + std::to_string(v) + " secs" : "less than 5 secs";
}

std::string RoadTypeCode(int32_t code) {
  auto code3 = [](char letter, int n) { return std::string(1, letter) + char('0' + n / 10) + char('0' + n % 10); };
  if (code == 9) return "A10";
  if (code == 10) return "A20";
  if (code == 11) return "A30";
  if (code == 12) return "A35";
  if (code == 13 || code == 14) return "A40";
  if (code == 40) return "";
  // The order of the tests matters: the single codes above must be taken out first, and each range
  // below relies on the earlier ones for its lower end. Code 63, for example, lands in the fourth
  // block as 20 + 63 - 59 = 24, "A24".
  if (code < 40) return "A99";
  if (code <= 49) return code3('A', code - 41);
  if (code <= 58) return code3('A', 10 + code - 50);
  if (code <= 67) return code3('A', 20 + code - 59);
  if (code <= 76) return code3('A', 30 + code - 68);
  if (code <= 85) return code3('A', 40 + code - 77);
  if (code <= 89) return code3('A', 50 + code - 86);
  if (code <= 95) return code3('A', 60 + code - 90);
  if (code <= 99) return code3('A', 70 + code - 96);
  if (code == 100) return "B00";
  return "";
}

void TurnWords(double a, std::string& verb, std::string& side) {
  // Negative angles are right turns and positive ones left. The side carries its own leading blank
  // so that it can be joined to the verb: -60 gives "Turn" and " Right". Up to 15 degrees either
  // way the side is cleared, leaving just "Continue".
  side = a < -15 ? " Right" : a > 15 ? " Left" : " Straight";
  const double m = std::fabs(a);
  if (m > 120)
    verb = "Turn and head";
  else if (m > 45)
    verb = "Turn";
  else if (m > 15)
    verb = "Bear";
  else {
    verb = "Continue";
    side.clear();
  }
}

void BuildDirections(const std::vector<RoutePathStep>& pathIn, const DirectionSwitches& sw) {
  DirectionsResult& out = directionsResult();
  out = DirectionsResult{};
  const RoadNameList& names = roadGraph().names();
  const RouteSettings& settings = routeSettings();
  RouteWindow* window = routeWindow();
  Writer w{sw, out};
  if (pathIn.empty()) {
    auto direct = [&](const std::string& row) {
      out.rows.push_back(row);
      if (window) window->addDirectionsRow(row);
    };
    direct("\t\tFailure: Roadway Disconnected!\t\t\t\t\t\t");
    // The product is zero as soon as one of the priorities 1 to 5 is zero, which adds the hint as
    // a second row.
    int64_t product = 1;
    for (int i = 1; i <= 5; ++i) product *= settings.RoadPriority[size_t(i)];
    if (product == 0) direct("\t\tSome Priorities May be Zero!");
    return;
  }
  // A copy, because merging rewrites names and classes and the caller's path is const.
  std::vector<RoutePathStep> path = pathIn;
  MergeShortSegments(path);
  CoordState& coord = engine().coord;
  const int16_t savedDecimals = coord.CoordDecimals;
  coord.CoordDecimals = 1;

  const TRouteNode* start = path.front().node;
  out.RouteBox = {start->X, start->Y, start->X, start->Y};
  // "." means that no street has begun; the first piece does not match it, so it opens a street
  // and gets the "Starting on" wording.
  std::string G = ".";
  std::string pendingInstruction, pendingPosition, headingWord, pendingRow;
  double legSeconds = 0, totalSeconds = 0;

  const std::string startRow = "0\t\tStart\t\t0\t0\t\t\t" + pos(start);
  // The start row is held back like a street's row and goes out when the first street begins. It
  // has no "%" and no instruction is pending yet, so nothing is filled into it.
  if (settings.LinkSameName)
    pendingRow = startRow;
  else
    w.add(startRow, 0);
  FireFindRte(ShortStr(startRow));

  // Completes the pending instruction at a change of street (U the vertex where the new street
  // begins, V the one after, W the one before) and returns the new street's instruction.
  auto makeTurnText = [&](const TRouteNode* U, const TRouteNode* V, const TRouteNode* W, const std::string& name) {
    // Without three usable points the angle is 0, which reads as "Continue".
    const double a = V && W && W != U ? TurnAngle(U->X, U->Y, V->X, V->Y, W->X, W->Y) : 0;
    std::string verb, side;
    TurnWords(a, verb, side);
    const std::string road = name.empty() || name == "*" ? std::string("an unnamed road") : NamePreference(name);
    std::string text = verb + side + " onto " + road;
    if (G == ".") {
      text = "Starting on " + road + " head " + (V ? CompassDir(U->X, U->Y, V->X, V->Y, 2).str() : std::string());
      G = road;
    }
    const std::string dist = DistanceText(w.legDistance * 0.01, sw.km);
    if (!pendingInstruction.empty()) {
      const std::string completed =
          pendingInstruction + "\r\nDrive " + headingWord + " for " + dist + " (" + TimeText(legSeconds) + ")";
      // Only now are the finished street's distance and time known, so its full instruction
      // replaces the "%" left in its row.
      if (const size_t p = pendingRow.find('%'); p != std::string::npos) pendingRow.replace(p, 1, completed + " ");
    }
    FireFindDir(ShortStr(name + "\t" + pos(U) + "\t" + verb + "\t" + side + "\t" + dist));
    return text;
  };

  try {
    for (size_t n = 1; n < path.size(); ++n) {
      const RoutePathStep& r = path[n];
      const TRouteNode* V = r.node;
      const TRouteNode* U = path[n - 1].node;
      const TRouteNode* W = n >= 2 ? path[n - 2].node : nullptr;
      out.RouteBox[0] = std::min(out.RouteBox[0], V->X);
      out.RouteBox[1] = std::min(out.RouteBox[1], V->Y);
      out.RouteBox[2] = std::max(out.RouteBox[2], V->X);
      out.RouteBox[3] = std::max(out.RouteBox[3], V->Y);
      std::string name = "Unnamed Rd";
      if (names.valid(r.NameIndex))
        name = r.ClassCode >= 90 && r.ClassCode <= 95 ? "Ramp" : names.text(r.NameIndex).substr(0, 80);
      const std::string typeCode = RoadTypeCode(r.ClassCode);
      std::string row = std::to_string(n) + "\t" + typeCode + "\t%\t" + NamePreference(name) + "\t";
      const double t = EdgeSeconds(r);
      w.totalMiles += r.Length * 0.01;
      totalSeconds += t;
      int64_t speed = ClassSpeed(r.ClassCode);
      if (sw.km) speed = roundEven(double(speed) * 1.609344);
      const std::string dir = CompassDir(U->X, U->Y, V->X, V->Y, settings.CompassMode).str().substr(0, 20);
      const std::string word = CompassDir(U->X, U->Y, V->X, V->Y, 2).str();
      const std::string rowTail = "\t" + std::string(1, kMarker) + "\t" + std::to_string(speed) + "\t" + dir;
      // The time already includes this piece: the running total with sw.totals, otherwise the leg
      // up to the end of the piece.
      row += FormatHMS(sw.totals ? totalSeconds : legSeconds + t, sw.hours) + rowTail;
      FireFindRte(ShortStr(row + "\t" + pos(U)));
      if (settings.LinkSameName) {
        // The label behind the tab is cut off before comparing, so a change of label alone does
        // not start a new street.
        if (const size_t tab = name.find('\t'); tab != std::string::npos) name.resize(tab);
        // The street goes on while the new piece's names include the current street's name (so a
        // piece signed "US 6/I-80" continues I-80).
        if (!NameListContains(std::string_view(G).substr(0, G.find('/')), name)) {
          // This must come before the resets below: makeTurnText and Writer::add both read the leg
          // of the street that has just ended.
          const std::string text = makeTurnText(U, V, W, name);
          // totalMiles already contains the new street's first piece, so its length is taken off
          // again to get the total at the change of street.
          w.add(pendingRow + "\t" + pendingPosition, w.totalMiles - r.Length * 0.01);
          pendingInstruction = text;
          headingWord = word;
          pendingPosition = pos(U);
          w.legDistance = 0;
          legSeconds = 0;
          G = NamePreference(name);
          // The row built above still counted the old street's seconds. After a leg of 120
          // seconds, a new piece of 30 would read 150; rebuilt, it reads 30. Running totals need
          // no such change.
          if (!sw.totals)
            row = std::to_string(n) + "\t" + typeCode + "\t%\t" + NamePreference(name) + "\t" + FormatHMS(t, sw.hours) +
                  rowTail;
        }
        w.legDistance += r.Length;
        // Each further piece replaces the pending row, so a street's row shows the type, speed and
        // heading of its last piece, but the time and distance of the whole leg and the position
        // of its first point.
        pendingRow = row;
        legSeconds += t;
      } else {
        w.legDistance = sw.totals ? double(roundEven(w.totalMiles * 100)) : double(r.Length);
        w.add(row + "\t" + pos(U), w.totalMiles);
        // Each row is its own leg: the next row's time must not carry this piece's seconds.
        legSeconds = 0;
      }
    }
  } catch (const std::exception&) {
    // The rows made so far stay; the list says where it broke off.
    w.add("Routing Error...", w.totalMiles);
    // This exit skips the finish row and the totals, so the decimals have to be put back here as
    // well.
    coord.CoordDecimals = savedDecimals;
    return;
  }
  const TRouteNode* finish = path.back().node;
  if (settings.LinkSameName) {
    if (path.size() > 1) {
      std::string lastName = "Unnamed Rd";
      const RoutePathStep& r = path.back();
      if (names.valid(r.NameIndex)) lastName = names.text(r.NameIndex).substr(0, 80);
      if (const size_t tab = lastName.find('\t'); tab != std::string::npos) lastName.resize(tab);
      // Called to complete the last street's pending instruction and report it; the returned text
      // is not needed, as no street follows.
      makeTurnText(finish, nullptr, path[path.size() - 2].node, lastName);
      w.add(pendingRow + "\t" + pendingPosition, w.totalMiles);  // the street's first point, like every row
    } else {
      w.add(pendingRow + "\t", 0);  // start and finish at one node: the start row alone
    }
  }
  // The distance column of every row is in kilometres with Km, the finish row's too.
  const std::string finishRow = "\t\tFinish\t\t" + FormatHMS(totalSeconds, sw.hours) + "\t" +
                                decText(w.totalMiles * (sw.km ? 1.609344 : 1.0)) + "\t\t\t" + pos(finish);
  // The finish row has its distance written in already and no marker, so Writer::add only puts in
  // its number.
  w.add(finishRow, w.totalMiles);
  FireFindRte(ShortStr(finishRow));

  out.RouteTotalMiles = w.totalMiles;
  out.RouteTotalSeconds = totalSeconds;
  // 5.28 * 0.3048 is 1.609344, the same factor as in the rows.
  out.RouteDistanceText = sw.km ? decText(w.totalMiles * 5.28 * 0.3048) + " km" : decText(w.totalMiles) + " mi";
  out.RouteTimeText = FormatDuration(totalSeconds);
  out.RouteSummaryText = out.RouteDistanceText + ", " + out.RouteTimeText;
  RouteStatus("Total:" + out.RouteSummaryText, "");
  if (window) window->showTotals();
  // Put back before the view changes and the map redraws, so that both run with the caller's
  // decimals.
  coord.CoordDecimals = savedDecimals;
  if (sw.zoom) SetViewExtent(out.RouteBox[0], out.RouteBox[1], out.RouteBox[2], out.RouteBox[3], 1.1);
  if (MapHost* h = engine().MapObject()) h->redraw();
}

}  // namespace mapsearch
