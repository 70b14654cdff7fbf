#pragma once
// How a computed route shows on the map: a patterned band along the path that lets the map show
// through, grey connectors with arrowheads from the chosen points to the route's end nodes, round
// start and finish markers, and for analysis the road network with the search state of its
// nodes. Also the five marker shapes the control offers its host.
#include <array>
#include <cstdint>
#include <string>

#include "mapcontrol/engine/real6.h"
#include "platform/draw/dc.h"

namespace mapsearch {

using mapengine::MapUnit;

// The band's patterns by highlight type: two little-endian words, one byte per pattern row.
inline constexpr std::array<std::array<uint32_t, 2>, 4> kHighlightPatterns = {{
    {0x00220088u, 0x00220088u},  // "10"
    {0x005500AAu, 0x005500AAu},  // "25"
    {0x55AA55AAu, 0x55AA55AAu},  // "50"
    {0xFFFFFFFFu, 0xFFFFFFFFu},  // "100", solid
}};

struct RouteDrawState {
  std::array<uint8_t, 8> pattern{};  // rows of the current pattern
  platform::Bitmap maskBitmap;       // pattern bits black ($808080 for the solid type), others white
  platform::Bitmap colourBitmap;     // pattern bits in the band colour, others black
  double ArrowPhase = 0;             // pixels into the next segment where the next arrowhead falls
  bool RouteBandOn = true;           // off while route maps print: segments become arrow lines
  bool drawing = false;              // re-entry guard of DrawRouteOverlay
};

RouteDrawState& routeDrawState();

// Repaints both 8 x 8 pattern bitmaps from HighlightType and HighlightColor.
void MakeHighlightPatterns();

// A font of the face with the character height |height| pixels; style bit 1 bold, bit 2 italic,
// bit 4 underline; with `escapement` the text runs along the map's turn.
platform::Font RouteFont(const std::string& face, int height, int style, bool escapement);

// Marker shapes at a screen point: 1 circle, 2 square, 3 diamond, 4 triangle, 5..8 arrow pointing
// left, right, up, down; a white outer shape and an inner one in the colour, black outlines.
void DrawMarkerAt(platform::Dc& dc, int cx, int cy, int shape, platform::ColorRef colour);

// A black arrowhead with a white rim at a screen point, its tip along `angle` (radians, screen).
void ArrowHead(platform::Dc& dc, int x, int y, double angle);
// Arrowheads every `spacing` pixels from p1 towards p2, the spacing carried on from the last
// segment through ArrowPhase.
void ArrowLine(platform::Dc& dc, platform::Point p1, platform::Point p2, double spacing);
// One piece of the band in screen pixels (an arrow line while the band is off).
void DrawRouteSegment(platform::Dc& dc, platform::Point p1, platform::Point p2, double arrowSpacing);
// The network's direction triangle at a screen point, pointing along `degrees` (map heading).
void DirectionArrow(platform::Dc& dc, int x, int y, double degrees);

// Markers at a map point (nothing for the point (0, 0)).
void DrawCircleMarker(platform::Dc& dc, MapUnit x, MapUnit y, platform::ColorRef colour);
void DrawSquareMarker(platform::Dc& dc, MapUnit x, MapUnit y, platform::ColorRef colour);
void DrawDiamondMarker(platform::Dc& dc, MapUnit x, MapUnit y, platform::ColorRef colour);
void DrawTriangleMarker(platform::Dc& dc, MapUnit x, MapUnit y, platform::ColorRef colour);
void DrawArrowMarker(platform::Dc& dc, MapUnit x, MapUnit y, platform::ColorRef colour, int direction);
// The host's DrawObject types: 1 circle, 2 square, 3 diamond, 4 triangle, 5..8 arrow 0..3.
void DrawObjectMarker(platform::Dc& dc, MapUnit x, MapUnit y, int type, platform::ColorRef colour);

// The route over the map (the renderer's pass calls it through the routing window's DrawRoute):
// the band when the route flags ask for it, the connectors and markers, a pending print request,
// and the road network when NET= is on.
void DrawRouteOverlay(platform::Dc& dc);
// The graph of the last calculation: searched edges cyan, the others magenta; closer in, the
// edges' directions and each reached node's key.
void DrawRouteNetwork(platform::Dc& dc);
void DrawNetworkDetail(platform::Dc& dc);

}  // namespace mapsearch
