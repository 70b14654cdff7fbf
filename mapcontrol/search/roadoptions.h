#pragma once
// The route settings users change: per-class speeds and priorities, the turn factor of the
// "User Defined" type, the route band's pattern and colour, the directions' report options, and
// the programmer options of the routing window that the calculation reads. They live for the
// process and are shared by every map control. The host sets some of them through `RoadOption`;
// the configuration file keeps them in its "[Route]" section.
#include <array>
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

// Road class codes the router works with (after BaseRoadClass).
enum RoadClass : int32_t {
  RcHighwayInterstate = 8,  // an interstate read from the highway archive
  RcInterstate = 9,
  RcUsHighway = 10,
  RcStateHighway = 11,
  RcCountyHighway = 12,
  RcRoad = 13,
  RcStreet = 14,
  RcRamp = 93,
};

inline constexpr int kRoadClasses = 7;  // indexes 1..7 of the speed and priority tables
inline constexpr int32_t kMinSpeed = 1, kMaxSpeed = 100;

struct RouteSettings {
  // Entry 0 unused; indexes 1..7 (Interstates, Major Highways, Secondary Highways, Minor Roads,
  // Trails/other, ramps, other codes below 40).
  std::array<int32_t, kRoadClasses + 1> RoadSpeed{0, 65, 50, 45, 35, 5, 20, 5};
  std::array<int32_t, kRoadClasses + 1> RoadPriority{0, 5, 4, 3, 3, 1, 1, 5};
  std::array<uint8_t, 101> ClassIndexOf{};  // class code 1..100 -> table index 1..7
  int32_t TurnFactor = 5;
  int32_t HighlightType = 2;           // 0..3: 10, 25, 50, 100 percent
  uint32_t HighlightColor = 0x00FFFF;  // COLORREF
  bool Totals = true;
  bool Km = false;
  int32_t CompassMode = 1;  // 1 bearing letters, 0 whole degrees
  bool ZoomToRoute = true;
  bool AltNames = false;
  std::array<uint8_t, 11> RouteColumns{0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1};  // entries 1..10

  // Programmer options of the routing window.
  int32_t DetailRadius = 10;  // miles
  int32_t BandWidth = 150;    // shown only: every calculation uses 25
  double DotThreshold = 0.5;  // "Dot:"
  bool UseExtraShape = true;
  bool DistApprox = true;
  bool SuppressNames = false;
  bool DumpRouteSteps = false;
  bool LinkSameName = true;
  uint8_t UseSplayTree = 1;
  int32_t RouteOptionWord = 1;  // bit 0 UseHighwayRoute, bit 1 HighwayRouteOnly
  uint8_t RouteType = 0;        // 0 Shortest (bias), 1 Fastest, 2 Least Turns, 3 User Defined, 4 Shortest

  bool useHighwayRoute() const { return RouteOptionWord & 1; }
  bool highwayRouteOnly() const { return RouteOptionWord & 2; }

  RouteSettings();
};

RouteSettings& routeSettings();
// Back to the initial values (the unit start).
void ResetRouteSettings();

// The table index 1..7 of a class code; 7 for codes outside 1..100.
int32_t RoadClassIndex(int32_t code);
void InitClassIndexTable();
// Speed and priority of a class code through the class index table.
int32_t ClassSpeed(int32_t code);
int32_t ClassPriority(int32_t code);
// A speed as every reader takes it: 1..100 miles per hour.
int32_t ClampSpeed(int32_t mph);

// The host's setting codes: $01..$06 speeds, $11..$16 priorities (0..5), $21..$26 accepted
// without effect, $30 the band colour, $31 the band pattern; anything else is ignored.
void RoadOption(int32_t n, int32_t value);

// Joins the "[Route]" keys (PRIOR=, HTYPE=, HCLR=, TFACTOR=) to the configuration file.
void InstallRouteConfig();
void RemoveRouteConfig();

}  // namespace mapsearch
