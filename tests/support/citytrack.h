#pragma once
// The recording the viewer's tests drive through the synthetic city: the sample drive's start
// (its west side, 14 June 2007 15:00 UTC, five-minute stops, no spikes or damage), heading
// north-east in ten-minute runs. A test changes what it needs of it.
#include "tools/quorixsample/sampletrack.h"

namespace testsupport {

inline pointgen::Options cityTrack(int points) {
  pointgen::Options o = quorixsample::sampleTrack();
  o.points = points;
  o.heading = 45;
  o.movingRun = 600;
  return o;
}

}  // namespace testsupport
