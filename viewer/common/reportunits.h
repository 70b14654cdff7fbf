#pragma once
// What the viewer's and the companion's activity reports write alike: the report unit (its
// factor and the words each page names it by) and the driving-time texts.
//
// A driving time is the difference of two point times, so a recording whose clock went back
// gives a negative one; it is written as no time at all rather than as a negative duration.
#include <cstdint>
#include <string>

namespace viewer {

// Distances and speeds of a report by the unit setting: 1 statute miles, 2 nautical miles, any
// other km. Both programs' settings number them alike.
struct ReportUnit {
  double factor;        // applied to km and km/h
  const char* distance;  // after a distance: "miles", "nm", "km"
  const char* speed;     // after a speed: "mph", "knots", "kmh"
  const char* column;    // the viewer's distance column head: "Distance (Miles)"
  const char* heading;   // the companion's unit heading: "Miles", "nm", "KM"
};
const ReportUnit& reportUnit(int unit);

// A drive's time: "%dh:%02dm:%02ds" from one hour on, else "%02dm:%02ds".
std::string drivingTimeText(int64_t seconds);

// A day's total: "H hours, M minutes, S seconds" from one hour on, else "M minutes, S seconds".
std::string totalDrivingTimeText(int64_t seconds);

}  // namespace viewer
