/*
 * Finds the nearest place to a point by letting each candidate lower a shared best distance.
 * SearchClosestPlace converts the point to map units, takes a user city as the first best, then
 * loads the archive members whose boxes touch the search area and has ScanPlacePoints go over
 * each. PlaceSearch carries the best distance and its row from one member to the next, so only a
 * strictly nearer place replaces the row.
 */
#include "mapcontrol/search/closestplace.h"

#include <cstdlib>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/statearchives.h"

namespace mapsearch {

using namespace mapengine;

void McityTileBox(const ShortStr& name, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  // The std::min keeps the start inside a name that is too short, where substr would otherwise
  // throw.
  const int32_t col = Base36ToInt(ShortStr(name.view().substr(std::min(1, name.size()), 2)));
  const int32_t row = Base36ToInt(ShortStr(name.view().substr(std::min(3, name.size()), 2)));
  x1 = col * kCellM - kGridOriginX;
  x2 = x1 + kCellM;
  y1 = row * kCellM;
  y2 = y1 + kCellM;
}

void ScanPlacePoints(int fileIndex, PlaceSearch& s) {
  MapFiles& files = mapFiles();
  files.SelectMapFile(fileIndex);
  const RecordStore& r = engine().records;
  for (int32_t id = 1; id <= r.RecordLastId; ++id) {
    const auto* p = static_cast<const TPlaceRecord*>(r.RecordById(id));
    if (!p || p->type != RkPlace || p->feature != kPlacePointCode) continue;
    // The value is widened before its sign is dropped, so the lowest 32-bit number has a positive
    // counterpart.
    const int64_t pop = std::llabs(int64_t(p->valueB));
    const double d = SphereDistance(p->x, p->y, s.cx, s.cy);
    const bool popOk = s.test == 1 ? pop > s.pop : s.test == -1 ? pop < s.pop : true;
    // The negated comparisons also turn away a distance that is not a number.
    if (!(d < s.radius) || !popOk || !(d < s.best)) continue;
    s.best = d;
    s.text = p->name() + "\t" + IntToShortStr(p->valueA) + "\t" + ShortStr(std::to_string(pop)) + "\t" +
             RealToDecStr(d) + "\t" + RealToStr(p->x * kDegPerUnit) + "," + RealToStr(p->y * kDegPerUnit);
  }
}

ShortStr SearchClosestPlace(int32_t pop, int t, double lon, double lat, double radiusMiles) {
  SearchRun run;
  if (run.refused()) return {};
  PlaceSearch s;
  s.cx = SafeRound(lon * kUnitsPerDeg);
  s.cy = SafeRound(lat * kUnitsPerDeg);
  s.radius = s.best = radiusMiles;
  s.pop = pop;
  s.test = t;
  double sx = 0, sy = 0;
  if (!RadiusToSpans(s.cx, s.cy, radiusMiles, sx, sy)) return {};
  if (const auto& hook = searchState().nearestUserCity) {
    ShortStr row;
    double miles = 0;
    if (hook(s.cx, s.cy, radiusMiles, t, pop, row, miles)) {
      s.text = row;
      s.best = miles;
    }
  }
  const std::string folder = mapSettings().Path_data1;
  std::vector<ShortStr> members;
  if (!ReadArchiveMembers(LayerArchivePath(folder, "Mcity.zpx"), members)) return s.text;
  for (const ShortStr& m : members) {
    MapUnit x1, y1, x2, y2;
    McityTileBox(m, x1, y1, x2, y2);
    // Boxes that merely touch the area are kept; the exact distance test comes later, per place.
    if (double(x2) < s.cx - sx || double(x1) > s.cx + sx || double(y2) < s.cy - sy || double(y1) > s.cy + sy) continue;
    HeldMember held(folder, "Mcity.zpx", m, false);
    if (const int slot = held.slot()) ScanPlacePoints(slot, s);
  }
  return s.text;
}

}  // namespace mapsearch
