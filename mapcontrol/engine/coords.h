#pragma once
// Coordinates in the four notations, typed coordinate pairs and georeference lines, degrees and
// map units, great-circle distances in statute miles on a sphere of 3960 miles, scales in miles
// per screen inch, and compass directions.
#include <cstdint>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

inline constexpr double kEarthRadiusMiles = 3960.0;

// Notations of coordinate text (CoordMode).
enum CoordNotation : int32_t {
  CmDegMinSec = 0,
  CmDecimal = 1,
  CmMapUnits = 2,
  CmDegDecMin = 3,
};

struct CoordState {
  int32_t CoordMode = CmDegMinSec;
  int16_t CoordDecimals = 3;
  double CentralAngle = 0;  // radians, of the last SphereDistance
  int32_t ScreenPPI = 100;  // screen pixels per inch, kept by the control
  bool LatFirst = false;    // coordinate texts put the latitude first (the control's Coords order)
};

double UnitsToDeg(MapUnit u);
MapUnit DegToUnits(double d);

ShortStr CoordToText(int32_t mode, double v);  // v in map units; at most 120 characters
ShortStr FmtCoord(double v);
ShortStr CoordPairToText(MapUnit x, MapUnit y, int32_t order);
ShortStr UnitsPairToText(MapUnit x, MapUnit y);

// "a,b" with a the longitude (x) and b the latitude (y), each a decimal number or
// degrees:minutes[:seconds]. x and y are written only when the whole pair is valid: a longitude
// within ±180 degrees and a latitude within ±90.
bool ParseCoordPair(const ShortStr& s, MapUnit& x, MapUnit& y);
double ParseDMSText(const ShortStr& s);
void ParseExtentText(const ShortStr& s, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2);

double SphereDistance(double x1, double y1, double x2, double y2);  // map units in, miles out
// false (spans untouched, EngineError set) where a distance is zero, as at a pole.
bool RadiusToSpans(MapUnit x, MapUnit y, double miles, double& dx, double& dy);
double ScaleForMiles(double miles);
double ViewScaleForMiles(double miles);
double CenterScaleForMiles(double miles);
double AngleOf(double x, double y);
ShortStr CompassDir(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, int32_t mode);

}  // namespace mapengine
