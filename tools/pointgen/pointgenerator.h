#pragma once
// Synthetic point files for tests and benchmarks: a 1 Hz drive over several days with stops,
// recording gaps, midnight and month crossings, either hemisphere, speed and altitude spikes and
// damaged records. Besides the records it returns what a load with the default filters keeps, so
// tests and the dump command can be checked against what was put in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recorder/trackpointrecord.h"
#include "tools/common/trackbox.h"

namespace pointgen {

struct Options {
  int64_t points = 10000;         // records written, damaged ones included
  int startYear = 2007, startMonth = 3, startDay = 31;
  int startHour = 22, startMinute = 30, startSecond = 0;  // device time (UTC)
  double latitude = 41.875;       // start, degrees; negative = south
  double longitude = -87.620833;  // negative = west
  double heading = 45;            // degrees, first heading
  int movingRun = 1800;           // moving seconds between events
  int stopSeconds = 1200;         // length of a slow run (a stop)
  int gapSeconds = 1500;          // length of a recording gap
  int shortStopSeconds = 120;     // a slow run shorter than any stop duration
  int altitude = 180;             // metres at the start; 0 = write no altitudes
  bool spikes = true;             // speed and altitude spikes (dropped by the default filters)
  bool damaged = true;            // bad year bytes, NaN fields, impossible times, zero positions, duplicates
  int truncatedTail = 0;          // bytes of a partial record appended at the end
  uint32_t seed = 1;
  // When set (west < east, south < north), the drive stays inside this box: a heading that would
  // leave it turns back as off a wall (tools/common/trackbox.h). The start must lie inside.
  using Box = trackbox::Box;
  std::optional<Box> box;
};

// What a load with the default filters (and slow points shown) keeps.
struct KeptPoint {
  int64_t utc = 0;  // device time, seconds since 1970
  double latitude = 0, longitude = 0;  // degrees as the store converts them
  float speedKmh = 0;
};

struct Generated {
  std::vector<recorder::TrackPointRecord> records;  // file encoding
  std::vector<uint8_t> tail;                        // partial record after the last whole one
  std::vector<KeptPoint> kept;
  int64_t damagedCount = 0;
  int64_t spikeCount = 0;
  int slowRuns = 0, gaps = 0;
  // Stops of stopSeconds and gaps with a point after them: with a stop duration of at most
  // min(stopSeconds, gapSeconds) and above shortStopSeconds, each makes one stop entry.
  int finishedStops = 0;
};

Generated generate(const Options& options);

// Writes records and tail as a point file.
bool writeFile(const std::string& path, const Generated& g);

// The summary the dump command prints for a load of this track in the given zone and unit with
// the given stop duration, computed from the kept points.
std::string expectedSummary(const Generated& g, int zoneHours, int unit, int stopDuration);

}  // namespace pointgen
