#pragma once
// A clean 1 Hz drive as the point generator makes it (no spikes, no damaged records): moving
// stretches with slow runs (left out by the companion's load, so they become gaps), recording gaps
// and short slow runs in turn. `start` is "YYYY-MM-DDTHH:MM:SS".
#include <cstdio>

#include "tools/pointgen/pointgenerator.h"

namespace comptest {

inline pointgen::Options cleanDrive(const char* start, int points, int moving, int stop = 1200, int gap = 1500) {
  pointgen::Options o;
  std::sscanf(start, "%d-%d-%dT%d:%d:%d", &o.startYear, &o.startMonth, &o.startDay, &o.startHour, &o.startMinute,
              &o.startSecond);
  o.points = points;
  o.movingRun = moving;
  o.stopSeconds = stop;
  o.gapSeconds = gap;
  o.shortStopSeconds = 120;
  o.spikes = false;
  o.damaged = false;
  return o;
}

}  // namespace comptest
