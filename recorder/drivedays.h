#pragma once
// A loaded recording as the activity reports show it: drives between stops, laid out day by day.
//
// Drive k runs from where stop k - 1 ended (the first point for k = 1) to where stop k began;
// the last drive runs from the end of the last stop to the last point. Days are the calendar
// dates of the points' local times (the store's zone-shifted fields), so midnight is found from
// calendar fields, never from a clock with daylight-saving jumps. A drive that runs past one or
// more midnights is cut at each of them: every day it touches gets a part of it, and the driving
// time and the distance of the drive are shared out between those days; a stop that lasts past
// midnight starts the next day where the vehicle set off again. The list of days grows with the
// recording, so any span of days fits.
//
// Both programs' report writers format these days; they differ only in their texts.
#include <cstdint>
#include <vector>

#include "platform/core/calendar.h"
#include "recorder/ctrackapi.h"

namespace recorder {

// One drive as one day shows it. `seconds` and `km` are those of the whole drive, which every
// part of it shows; the day's own share is in the day's totals.
struct DrivePart {
  int drive = 0;           // 1-based
  int stop = 0;            // the stop that ends the drive (1-based); 0 for the last drive
  int from = 0;            // point where the drive departed
  int to = 0;              // point where it arrived
  bool continued = false;  // the drive began on an earlier day
  bool goesOn = false;     // the drive ends on a later day
  int64_t seconds = 0;     // driving time of the whole drive
  double km = 0;           // distance of the whole drive
};

struct DriveDay {
  platform::CivilDate date;
  int departed = 0;        // point where the day's driving began
  int arrived = 0;         // point where it ended (the last point before midnight when a drive goes on)
  int64_t seconds = 0;     // driving time on this day
  double km = 0;           // distance driven on this day
  float maxKmh = 0;        // highest speed on this day
  std::vector<DrivePart> parts;
};

struct DriveDays {
  int points = 0;
  int stops = 0;
  std::vector<DriveDay> days;  // in order; empty when the store holds no points
};

// The drives of the store's stored points and stop list, day by day. The distance of drive k is
// the stop list's distance of stop k; the last drive's is the sum of its segments (the store's
// total distance when there are no stops). A point without a calendar time stays on the day of
// the point before it.
DriveDays splitDrivesByDay(const CTrackApi& store);

}  // namespace recorder
