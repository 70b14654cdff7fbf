#pragma once
// Recordings written by hand for the KML and report tests: fixes with times, positions and
// speeds, saved as a point file and loaded into a track store with the filters off and zone 0.
// Also the outside programs the tests run, golden files and a look-up that answers by
// coordinate.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"
#include "viewer/common/addresslookup.h"
#include "tests/support/testfiles.h"

namespace reporttest {

struct Fix {
  int64_t seconds = 0;  // device time (UTC, zone 0 here), seconds since 1970
  double lat = 0, lon = 0;
  float kmh = 0;
};

// Builds a recording step by step. Moving points advance by (dLat, dLon) each; standing points
// stay where the vehicle is.
class TrackBuilder {
 public:
  TrackBuilder(int year, int month, int day, int hour, int minute, int second, double lat, double lon);
  // `count` moving points, `step` seconds apart, the first `step` after the last point (or at the
  // start time for the first point of all).
  TrackBuilder& drive(int count, int step = 5, float kmh = 40, double dLat = 0.001, double dLon = 0);
  // `count` slow points `step` seconds apart, at the last position.
  TrackBuilder& stand(int count, int step);
  // Moves the clock on by `seconds` without a point (the next point comes after it).
  TrackBuilder& wait(int64_t seconds);
  TrackBuilder& setSpeed(int index, float kmh);
  int size() const { return static_cast<int>(fixes.size()); }

  std::vector<Fix> fixes;

 private:
  int64_t next(int step);
  int64_t clock_;
  bool started_ = false;
  double lat_, lon_;
};

struct Loaded {
  recorder::ConsoleRecorderServices services{true};
  recorder::CTrackApi store{recorder::TrackApiVariant::Viewer, &services};
  std::string path;
};

// Writes the fixes as a point file (in the test's scratch folder) and loads it, filters off.
std::unique_ptr<Loaded> load(const std::string& name, const std::vector<Fix>& fixes, int stopDuration = 900);

std::filesystem::path scratch();
using testsupport::readText;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::writeText;

// Compares with tests/viewer_reports/golden/<name>; with UPDATE_GOLDEN=1 in the environment the
// file is written instead (and the test says so).
void expectGolden(const std::string& name, const std::string& text);

// A map control double: answers FindClosest from a table keyed by the point's six-decimal
// "lat,lon"; points not in the table get "" (no street). Counts its look-ups.
class CoordinateLookup : public viewer::AddressLookup {
 public:
  std::optional<std::string> closestStreet(double longitude, double latitude, double radiusMiles) override;
  void answer(double latitude, double longitude, std::string line);
  static std::string key(double latitude, double longitude);

  std::map<std::string, std::string> answers;
  std::vector<std::string> asked;  // keys in order
  double lastRadius = 0;
  bool unusable = false;  // answers nothing at all
};

}  // namespace reporttest
