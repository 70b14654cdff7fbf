#pragma once
// The street-address look-up behind the activity report's links: the map control's FindClosest
// followed by reading its Result. The frame asks a look-up control made for the report, the
// track view the control it shows; tests answer by coordinate.
#include <optional>
#include <string>

namespace viewer {

class AddressLookup {
 public:
  virtual ~AddressLookup() = default;
  // The control's TAB-separated line of the nearest street within `radiusMiles` of the point
  // (street, place, range, state, ZIP, lon, lat, miles), "" when there is none; nothing when the
  // control cannot answer at all (not created, no map data).
  virtual std::optional<std::string> closestStreet(double longitude, double latitude, double radiusMiles) = 0;
};

}  // namespace viewer
