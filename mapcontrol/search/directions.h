#pragma once
// Driving directions from the route path: the rows of the routing window's directions list (one
// per street, or one per road piece), a turn instruction at every change of street, the time and
// distance of each leg, the totals, and the host's FindRte (per row) and FindDir (per turn)
// events.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/search/astar.h"

namespace mapsearch {

// Switches of one build, from the calculation's route flags and the route settings.
struct DirectionSwitches {
  bool totals = true;
  bool km = false;
  bool hours = false;
  bool zoom = false;
};

struct DirectionsResult {
  double RouteTotalMiles = 0;
  double RouteTotalSeconds = 0;
  std::string RouteDistanceText, RouteTimeText, RouteSummaryText;
  std::array<MapUnit, 4> RouteBox{};  // x1, y1, x2, y2 of the route's vertices
  std::vector<std::string> rows;      // as the list got them (printing reads them)
};

DirectionsResult& directionsResult();

void BuildDirections(const std::vector<RoutePathStep>& path, const DirectionSwitches& sw);

std::string NamePreference(std::string_view s);
bool NameListContains(std::string_view name, std::string_view s);
void MergeShortSegments(std::vector<RoutePathStep>& path);
double EdgeSeconds(const RoutePathStep& r);
std::string FormatHMS(double seconds, bool hours = false);
std::string FormatDuration(double seconds);
std::string DistanceText(double miles, bool km = false);
std::string TimeText(double seconds);
// The "T" column: road class mark of a class code ("A10" interstate .. "B00").
std::string RoadTypeCode(int32_t classCode);
// Verb and side of a turn angle (positive left): "Turn and head", "Turn", "Bear", "Continue".
void TurnWords(double angle, std::string& verb, std::string& side);

}  // namespace mapsearch
