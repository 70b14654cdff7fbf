#pragma once
// The viewer's settings that the track store's load path reads: the load filters, the low-speed
// filter, the stop length and the time zone. The values keep the settings' own units (km/h,
// metres, metres per second, km per second); `LoadFilterArgs` turns them into the arguments of a
// load, rounded as the document rounds them.
#include <cstdint>

namespace recorder {

struct ViewerStoreSettings {
  int disableFilter = 0;          // "DISABLE FILTER"
  double maxSpeed = 250;          // "MAX SPEED", km/h
  double maxAlt = 5000;           // "MAX ALT", metres
  double minAlt = -400;           // "MIN ALT", metres
  double minAltChange = 50;       // "MIN ALT CHANGE", metres between one-second neighbours
  double minDistChange = 0.08;    // "MIN DIST CHANGE", km between one-second neighbours
  int ifDisplayLowSpeed = 0;      // "IfDisplayLowSpeed": nonzero keeps slow points
  int speedDisplayLimit = 2;      // "SpeedDisplayLimit", mph
  int stopDuration = 600;         // "Stop Duration", seconds
  int ifUseComputerTime = 1;      // "IfUseComputerTime"
  int gmtOffset = 0;              // "GMTOffset", hours -12..12
  int ifUse12HFormat = 1;         // "IfUse12HFormat"
  int displayUnit = 1;            // "DisplayUnit": 0 km, 1 mile, 2 knot
};

// The filter arguments of a load, as the viewer's document passes them.
struct LoadFilterArgs {
  int noFilter = 0;
  int maxSpeed = 250;     // km/h
  int minAltitude = -400; // m
  int maxAltitude = 5000; // m
  int altitudeJump = 50;  // m
  float distanceJump = 0.08f;  // km
  int64_t startTime = 0;  // time window; both 0 (or end not after start) = no window
  int64_t endTime = 0;

  // MAX SPEED + 0.5, MIN ALT - 0.5, MAX ALT + 0.5 and MIN ALT CHANGE + 0.5, each cut toward zero.
  static LoadFilterArgs fromSettings(const ViewerStoreSettings& s, int64_t startTime = 0, int64_t endTime = 0);
};

}  // namespace recorder
