#pragma once
// The drive of the sample recording the run command opens, in one place for the program that
// writes it and the tests that open it.
#include "tools/pointgen/pointgenerator.h"

namespace quorixsample {

// Twenty-five minutes through Northgate: a drive, a five-minute stop, and on.
inline pointgen::Options sampleTrack() {
  pointgen::Options o;
  o.points = 1500;
  o.latitude = 37.70;
  o.longitude = -121.84;
  o.heading = 60;
  o.movingRun = 900;
  o.stopSeconds = 300;
  o.gapSeconds = 400;
  o.spikes = false;
  o.damaged = false;
  o.startYear = 2007, o.startMonth = 6, o.startDay = 14, o.startHour = 15, o.startMinute = 0, o.startSecond = 0;
  return o;
}

}  // namespace quorixsample
