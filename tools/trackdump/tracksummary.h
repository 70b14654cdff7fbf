#pragma once
// The text that the dump command prints for a loaded track: kept count, bounds, day list, stop
// list, maximum speed and total distance, in a chosen unit and time zone. The point generator
// builds the same text from what it put in, so a test compares two texts.
#include <cstdint>
#include <string>
#include <vector>

namespace recorder {
class CTrackApi;
}

namespace trackdump {

struct SummaryStop {
  int first = 0, last = 0;
  int64_t seconds = 0;
  std::string startText;  // local "mm-dd-yyyy hh:mm:ss" of the first point
  double distanceKm = 0;
  double maxSpeedKmh = 0;
};

struct Summary {
  int64_t kept = 0;
  int zone = 0;
  double north = 0, south = 0, east = 0, west = 0;
  std::vector<std::pair<std::string, int>> days;  // date text, first index
  std::vector<SummaryStop> stops;
  double maxSpeedKmh = 0;
  int maxSpeedIndex = 0;
  double totalKm = 0;
};

// From a loaded store (its zone is the store's zone offset).
Summary summarize(const recorder::CTrackApi& store);

// unit 0 km/h and km, 1 mph and statute miles, 2 knots and nautical miles.
std::string formatSummary(const Summary& s, int unit);

// One line a kept point: its record's date bytes and time as the store holds them (local) and the
// date and time the store shows for it ("none" when it has no time):
// "point 3 record 07 04 31 220000 shown 05-01-2007 22:00:00".
std::string formatPoints(const recorder::CTrackApi& store);

}  // namespace trackdump
