#pragma once
// Reverse geocoding of streets: the street segments nearest a point within a radius, described by
// street name, place, house-number range, state and ZIP. `FindClosestStreet` leaves the line of
// the nearest street in the control's Result (the viewer builds its report addresses from it);
// `ClosestStreets` is the "Find Closest Street" dialog's search of the ten nearest. Both walk the
// county members of the state archives whose tile box meets the radius box, through
// `ScanStreetsOfFile`.
//
// Distances are compared in a plane whose x differences are scaled by the y span over the x span
// of the radius at the centre, so that the radius is a circle on the ground and "nearest" agrees
// with the miles shown; the threshold is the y span.
#include <cstdint>
#include <functional>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

struct TClosestHit {
  ShortStr text;  // street, TAB, place, TAB, range, TAB, zip; at most 70
  MapUnit x = 0, y = 0;
  double distance = 0;  // miles
  double planar = 0;    // the scan's scaled distance, which orders hits of one great-circle distance
};

inline constexpr int kClosestKept = 10;

struct ClosestScan {
  MapUnit cx = 0, cy = 0;
  double xScale = 1;  // y span over x span: x differences times this are comparable to y ones
  double threshold = 0;
  bool acceptAll = false;
  std::vector<TClosestHit> hits;  // sorted by distance, at most 10
  bool error = false;             // a record could not be read; the walk ended
};

// Walks one loaded map file (the base map, slot 1, never) and offers its road objects.
void ScanStreetsOfFile(int fileIndex, ClosestScan& scan);
bool ScanMapFileForStreets(int fileIndex, ClosestScan& scan);

// The distance (in the scan's scaled units) from the centre to the nearest point of a road
// record, which goes to (x, y); 1000000 when the record has no points.
double NearestOnObject(const void* record, const ClosestScan& scan, MapUnit& x, MapUnit& y);
// Inserts a candidate by its great-circle distance (the finer scaled distance orders equal ones:
// the engine's great-circle distance is coarse over a few metres); keeps the ten nearest. A
// candidate at exactly the distance of a listed one is dropped only when that one has the same
// street name.
void AddClosestCandidate(ClosestScan& scan, const ShortStr& text, MapUnit x, MapUnit y, double planar = 0);
// place, TAB, range (lo, "lo - hi" or "N/A"), TAB, zip (five digits or "N/A").
ShortStr BuildAddressText(const void* record);

// The control's search: Result becomes the line of the nearest street or "".
void FindClosestStreet(double lon, double lat, double radiusMiles);
// The dialog's search: the ten nearest road objects around a centre within SearchRadius. `stop`,
// when set, is asked before each archive member. false when a read error ended it (the hits
// found so far, "*Search Error*" among them, are kept).
bool ClosestStreets(MapUnit cx, MapUnit cy, std::vector<TClosestHit>& hits, const std::function<bool()>& stop = {});

}  // namespace mapsearch
