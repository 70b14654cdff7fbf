#pragma once
// Route shields, place markers and landmark number boxes. Road names carry their route numbers;
// the layer loop offers them to the shield list, which the render pass draws once per number
// and area after all layers. Place labels draw a small marker of their kind at their anchor, and
// landmark points at coarse scales are small coloured boxes, optionally with their type number.
//
// Shield types: 0 interstate, 1 US highway, 2 state route (rounded box), 3 county or other route
// (box), 6 special outline, 7 blue box, 8 aqua rounded box, 10 and 11 two outline shapes whose
// text loses its first two characters.
#include <cstdint>
#include <span>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// A point of an outline table, y upwards.
struct OutlinePoint {
  int16_t x, y;
};
// The outline tables: the US shield, the interstate's body and top, the special outline, the
// frame with its inlay, and the badge.
std::span<const OutlinePoint> UsShieldOutline();
std::span<const OutlinePoint> InterstateBodyOutline();
std::span<const OutlinePoint> InterstateTopOutline();
std::span<const OutlinePoint> SpecialOutline();
std::span<const OutlinePoint> FrameOutline();
std::span<const OutlinePoint> FrameInlayOutline();
std::span<const OutlinePoint> BadgeOutline();

// An outline table point scaled onto a shield of width w and height h centred on (x, y), in
// integer arithmetic: types 0, 1 and 6 (x + px w div 110, y + h div 2 - py h div 84), types 10 and
// 11 (x + px w div 200, y - py h div 160 - h div 8).
platform::Point ShieldPoint(int32_t type, OutlinePoint p, int32_t x, int32_t y, int32_t w, int32_t h);

// Splits a road name at "/" and offers each part's route number at the screen point.
void ScanRouteShields(const ShortStr& name, int32_t x, int32_t y);
// Decides a part's shield type and text (at most 4 characters); false when it is no route number
// or its road class is not drawn.
bool RouteNumberShield(const ShortStr& part, int32_t& type, ShortStr& text);
// RouteNumberShield, then AddShield at the point (only with ShowShields and the shield switch on).
void ClassifyRouteNumber(const ShortStr& part, int32_t x, int32_t y);

// Offers a shield position: refused near the drawing border, coarser than 250 miles per inch,
// for an empty text, or where its 20 x 20 square collides with a placed label.
void AddShield(const ShortStr& text, int32_t type, int32_t x, int32_t y);
// Draws each route number at its first position and at every later one more than 200 pixels
// (|dx| + |dy|) from the last drawn, along the positions' longer spread; then empties the list.
void DrawShields(platform::Dc& dc);
void DrawShield(platform::Dc& dc, int32_t type, const ShortStr& text, int32_t x, int32_t y);

// A place marker of kind 0..13 centred on (x, y).
void PlaceMarker(platform::Dc& dc, int32_t kind, int32_t x, int32_t y);

// A landmark box of type |n| (1..70): a small box of the type's colour, or for negative n a box
// with the number printed in white.
void DrawNumberBox(platform::Dc& dc, int32_t x, int32_t y, int32_t n);

}  // namespace mapengine
