#pragma once
// The recording the viewer's tests drive through the synthetic city: from its west side heading
// north-east, ten-minute runs with five-minute stops, from 14 June 2007 15:00 UTC, with no
// spikes or damage. A test changes what it needs of it.
#include "tools/pointgen/pointgenerator.h"

namespace testsupport {

inline pointgen::Options cityTrack(int points) {
  pointgen::Options o;
  o.points = points;
  o.latitude = 37.70;
  o.longitude = -121.84;
  o.heading = 45;
  o.movingRun = 600;
  o.stopSeconds = 300;
  o.gapSeconds = 400;
  o.spikes = false;
  o.damaged = false;
  o.startYear = 2007, o.startMonth = 6, o.startDay = 14, o.startHour = 15, o.startMinute = 0, o.startSecond = 0;
  return o;
}

}  // namespace testsupport
