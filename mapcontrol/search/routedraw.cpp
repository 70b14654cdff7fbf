/*
 * Draws the computed route and its markers onto a device context. DrawRouteOverlay is the entry
 * for a map redraw: it takes the path from the route search and the flags from the route state,
 * clips each step to the view, converts it to screen pixels and passes it to DrawRouteSegment.
 * Arrowheads stay evenly spaced across segments because ArrowLine keeps its remainder in the
 * shared RouteDrawState, so segments must be drawn in path order. The map-point marker functions
 * all end in DrawMarkerAt. Several helpers leave their own pen and brush selected; the overlay
 * restores both at the end.
 */
#include "mapcontrol/search/routedraw.h"

#include <cmath>
#include <numbers>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/trigtables.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routewindow.h"

namespace mapsearch {

using platform::ColorRef;
using platform::Point;

namespace {

int rnd(double v) { return mapengine::SafeRound(v); }

// The template point turned by `a` (radians) and added to (x, y).
Point turned(int x, int y, double px, double py, double a) {
  // Screen y grows downwards, so a positive angle turns clockwise: at a quarter turn (6, 0)
  // becomes (0, 6), below the point. Only the offset is rounded, which keeps the shape identical
  // wherever it is placed.
  return {x + rnd(px * std::cos(a) - py * std::sin(a)), y + rnd(py * std::cos(a) + px * std::sin(a))};
}

// The white outer polygon must come first, since the coloured one is painted over its middle and
// leaves a white rim. The caller restores pen and brush.
void shape(platform::Dc& dc, const Point* outer, const Point* inner, int n, ColorRef colour) {
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.selectBrush(platform::Brush::solid(platform::colors::white));
  dc.polygon(outer, n);
  dc.selectBrush(platform::Brush::solid(colour));
  dc.polygon(inner, n);
}

}  // namespace

RouteDrawState& routeDrawState() {
  static RouteDrawState s;
  return s;
}

// Has to run before a band is drawn, because DrawRouteSegment paints with the two bitmaps made
// here.
void MakeHighlightPatterns() {
  RouteDrawState& st = routeDrawState();
  const RouteSettings& s = routeSettings();
  // A setting outside 0 to 3 falls back to type 2, which also keeps the table index in range.
  const int type = s.HighlightType >= 0 && s.HighlightType <= 3 ? s.HighlightType : 2;
  // Unpacks each word from its low byte up: 0x00220088 gives the rows 0x88, 0x00, 0x22, 0x00.
  for (int w = 0; w < 2; ++w)
    for (int b = 0; b < 4; ++b) st.pattern[size_t(4 * w + b)] = uint8_t(kHighlightPatterns[size_t(type)][size_t(w)] >> (8 * b));
  const ColorRef colour(s.HighlightColor & 0x00FFFFFFu);
  const ColorRef maskBit = type == 3 ? platform::colors::grey : platform::colors::black;
  st.maskBitmap = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Rgb32);
  st.colourBitmap = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Rgb32);
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // Bit 0 is the leftmost column, so the row 0x88 sets columns 3 and 7.
      const bool set = (st.pattern[size_t(row)] >> col) & 1;
      st.maskBitmap.setPixel(col, row, set ? maskBit : platform::colors::white);
      st.colourBitmap.setPixel(col, row, set ? colour : platform::colors::black);
    }
  }
}

platform::Font RouteFont(const std::string& face, int height, int style, bool escapement) {
  platform::Font f;
  f.face = face;
  // The negative sign asks for character height, and taking the absolute value first makes 12 and
  // -12 give the same font.
  f.height = -std::abs(height);
  f.weight = (style & 1) ? 700 : 400;
  f.italic = style & 2;
  f.underline = style & 4;
  f.escapement = f.orientation = escapement ? 1 : 0;
  return f;
}

// Restores the caller's pen and brush on the way out; an unknown kind draws nothing.
void DrawMarkerAt(platform::Dc& dc, int cx, int cy, int kind, ColorRef colour) {
  const platform::Pen savedPen = dc.pen();
  const platform::Brush savedBrush = dc.brush();
  switch (kind) {
    case 1:
    case 2: {
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
      dc.selectBrush(platform::Brush::solid(platform::colors::white));
      // The far edges are one larger because, as in GDI, right and bottom are left out: the shape
      // covers 8 pixels on each side of the centre.
      if (kind == 1) dc.ellipse(cx - 8, cy - 8, cx + 9, cy + 9);
      else dc.rectangle(cx - 8, cy - 8, cx + 9, cy + 9);
      dc.selectBrush(platform::Brush::solid(colour));
      if (kind == 1) dc.ellipse(cx - 5, cy - 5, cx + 6, cy + 6);
      else dc.rectangle(cx - 5, cy - 5, cx + 6, cy + 6);
      break;
    }
    case 3: {
      const Point outer[4] = {{cx - 9, cy}, {cx, cy - 9}, {cx + 9, cy}, {cx, cy + 9}};
      const Point inner[4] = {{cx - 6, cy}, {cx, cy - 6}, {cx + 6, cy}, {cx, cy + 6}};
      shape(dc, outer, inner, 4, colour);
      break;
    }
    case 4: {
      const Point outer[3] = {{cx - 9, cy + 4}, {cx, cy - 8}, {cx + 9, cy + 4}};
      const Point inner[3] = {{cx - 5, cy + 2}, {cx, cy - 4}, {cx + 5, cy + 2}};
      shape(dc, outer, inner, 3, colour);
      break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
      // The template points left, with the inner tip on the marked point rather than its centre
      // there. Bit 0 of the direction mirrors it and bit 1 swaps the axes.
      const int direction = kind - 5;
      static constexpr int kOuter[7][2] = {{-2, 0}, {10, 12}, {10, 6}, {22, 6}, {22, -6}, {10, -6}, {10, -12}};
      static constexpr int kInner[7][2] = {{0, 0}, {8, 8}, {8, 4}, {20, 4}, {20, -4}, {8, -4}, {8, -8}};
      auto place = [&](const int (&p)[2]) {
        int x = p[0], y = p[1];
        // Mirroring must come before swapping. For direction 3 the tip (-2, 0) becomes (2, 0),
        // then (0, 2), pointing down; in the other order it would end at (0, -2), the same as
        // direction 2.
        if (direction & 1) x = -x;
        if (direction & 2) std::swap(x, y);
        return Point{cx + x, cy + y};
      };
      Point outer[7], inner[7];
      for (int i = 0; i < 7; ++i) {
        outer[i] = place(kOuter[i]);
        inner[i] = place(kInner[i]);
      }
      shape(dc, outer, inner, 7, colour);
      break;
    }
    default:
      break;
  }
  dc.selectPen(savedPen);
  dc.selectBrush(savedBrush);
}

// At angle 0 the head points right, its tip 6 pixels ahead of the point and its tail 8 behind. Pen
// and brush stay changed.
void ArrowHead(platform::Dc& dc, int x, int y, double a) {
  const Point tri[3] = {turned(x, y, -8, 3, a), turned(x, y, 6, 0, a), turned(x, y, -8, -3, a)};
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
  dc.selectBrush(platform::Brush::solid(platform::colors::black));
  dc.polygon(tri, 3);
}

// Draws the heads only, no line. With phase 0 and spacing 40, a length of 100 gets heads at 0, 40
// and 80 and leaves a phase of 20 for the next segment. A segment shorter than the phase gets none
// and just uses up part of it.
void ArrowLine(platform::Dc& dc, Point p1, Point p2, double spacing) {
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Leaves before the divisions by length, with the phase unchanged.
  if (length == 0) return;
  const double a = mapengine::AngleOf(dx, dy);
  RouteDrawState& st = routeDrawState();
  double phase = st.ArrowPhase;
  // Written as a negation so that a NaN spacing is caught too.
  if (!(spacing > 0)) spacing = 1;  // never an endless row of heads
  while (phase < length) {
    ArrowHead(dc, p1.x + rnd(phase / length * dx), p1.y + rnd(phase / length * dy), a);
    phase += spacing;
  }
  st.ArrowPhase = phase - length;
}

void DrawRouteSegment(platform::Dc& dc, Point p1, Point p2, double arrowSpacing) {
  if (p1 == p2) return;
  RouteDrawState& st = routeDrawState();
  if (!st.RouteBandOn) {
    ArrowLine(dc, p1, p2, arrowSpacing);
    return;
  }
  // The corner offsets are at right angles to the segment. For a level one with a = 0, ox is 0 and
  // oy is 9, so the band reaches 9 pixels above and below and is 18 wide.
  const double a = mapengine::HeadingOf(double(p1.x) - p2.x, double(p1.y) - p2.y) * std::numbers::pi / 180;
  const int ox = rnd(9 * std::sin(a)), oy = rnd(9 * std::cos(a));
  const Point band[4] = {{p1.x + ox, p1.y - oy}, {p2.x + ox, p2.y - oy}, {p2.x - ox, p2.y + oy}, {p1.x - ox, p1.y + oy}};
  // Without a null pen the outline would be drawn through the raster operations as well and widen
  // the band.
  const platform::Pen savedPen = dc.selectPen(platform::Pen::null());
  // The map shows through the pattern's clear bits: the mask clears the pattern bits, the colour
  // fills them (no alpha blending).
  if (routeSettings().HighlightType != 3) {
    // MaskPen ANDs the mask with the map: white bits keep the map and black bits clear it, ready
    // for the colour. The solid type skips this step, so its colour is merged straight into the
    // map's pixels.
    dc.selectBrush(platform::Brush::pattern(st.maskBitmap));
    dc.setRop2(platform::Rop2::MaskPen);
    dc.polygon(band, 4);
  }
  dc.selectBrush(platform::Brush::pattern(st.colourBitmap));
  // MergePen ORs, so the black parts of the colour bitmap leave the map as it is.
  dc.setRop2(platform::Rop2::MergePen);
  dc.polygon(band, 4);
  // Needed before anything else is drawn, including the arrowheads below, which would otherwise be
  // merged into the picture instead of covering it.
  dc.setRop2(platform::Rop2::CopyPen);
  dc.selectPen(savedPen);
  if (mapengine::mapSettings().RouteDumpFile) ArrowLine(dc, p1, p2, arrowSpacing);
}

void DirectionArrow(platform::Dc& dc, int x, int y, double degrees) {
  // Screen y grows downwards: a map heading turns the other way on the screen.
  const double a = -degrees * std::numbers::pi / 180;
  // For a heading of 90 degrees the tip (6, 0) lands 6 pixels above the point, so north is up.
  const Point tri[3] = {turned(x, y, -6, 7, a), turned(x, y, 6, 0, a), turned(x, y, -6, -7, a)};
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
  dc.selectBrush(platform::Brush::solid(platform::colors::black));
  dc.polygon(tri, 3);
}


namespace {

Point screenOf(MapUnit x, MapUnit y) {
  int32_t sx = 0, sy = 0;
  mapengine::WorldToScreen(x, y, sx, sy);
  return {sx, sy};
}

void markerAt(platform::Dc& dc, MapUnit x, MapUnit y, int kind, ColorRef colour) {
  if (x == 0 && y == 0) return;
  const Point p = screenOf(x, y);
  DrawMarkerAt(dc, p.x, p.y, kind, colour);
}

double arrowSpacing() { return 4.0 * mapengine::renderState().TickSpacing; }

}  // namespace

void DrawCircleMarker(platform::Dc& dc, MapUnit x, MapUnit y, ColorRef colour) { markerAt(dc, x, y, 1, colour); }
void DrawSquareMarker(platform::Dc& dc, MapUnit x, MapUnit y, ColorRef colour) { markerAt(dc, x, y, 2, colour); }
void DrawDiamondMarker(platform::Dc& dc, MapUnit x, MapUnit y, ColorRef colour) { markerAt(dc, x, y, 3, colour); }
void DrawTriangleMarker(platform::Dc& dc, MapUnit x, MapUnit y, ColorRef colour) { markerAt(dc, x, y, 4, colour); }
void DrawArrowMarker(platform::Dc& dc, MapUnit x, MapUnit y, ColorRef colour, int direction) {
  // The check keeps a bad direction from selecting another shape: -1 would give kind 4, the
  // triangle.
  if (direction >= 0 && direction <= 3) markerAt(dc, x, y, 5 + direction, colour);
}
void DrawObjectMarker(platform::Dc& dc, MapUnit x, MapUnit y, int type, ColorRef colour) {
  if (type >= 1 && type <= 8) markerAt(dc, x, y, type, colour);
}

// The drawing flag makes a nested call return at once, so it must be cleared on the way out or no
// later overlay would appear.
void DrawRouteOverlay(platform::Dc& dc) {
  RouteDrawState& st = routeDrawState();
  if (st.drawing) return;
  st.drawing = true;
  RouteState& rs = routeState();
  const auto& path = routeSearch().path();
  const platform::Pen savedPen = dc.pen();
  const platform::Brush savedBrush = dc.brush();
  // Nothing of the overlay fills a background; transparent from the start, so that no line drawn
  // before the network's labels leaves an opaque text background behind.
  const platform::BackgroundMode savedMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  if (!path.empty()) {
    if (rs.RouteFlags & RT_Hatch) {
      // Remade on each redraw so that a changed highlight type or colour shows at once.
      MakeHighlightPatterns();
      // Starting from 0 puts the arrowheads at the same places on each redraw of an unchanged
      // view.
      st.ArrowPhase = 0;
      for (size_t i = 1; i < path.size(); ++i) {
        // Copies, because clipping moves the ends to the view's border and the nodes must keep
        // their positions. A step wholly outside the view is skipped and does not advance
        // ArrowPhase.
        MapUnit x1 = path[i - 1].node->X, y1 = path[i - 1].node->Y, x2 = path[i].node->X, y2 = path[i].node->Y;
        if (!mapengine::ClipLineToView(x1, y1, x2, y2)) continue;
        DrawRouteSegment(dc, screenOf(x1, y1), screenOf(x2, y2), arrowSpacing());
      }
    }
    if (rs.RouteFlags & RT_Spots) {
      // Grey connectors from the chosen points to the route's ends, arrowheads along the way
      // travelled. A route that failed has no end node: no connector, and the point stays.
      const platform::Pen grey(platform::PenStyle::Solid, 2, platform::colors::grey);
      auto connector = [&](MapUnit px, MapUnit py, const TRouteNode* node, bool towardsNode) {
        if (px == 0 || !node) return;
        const Point p = screenOf(px, py), n = screenOf(node->X, node->Y);
        // Selected again for each connector because the arrowheads of the previous one leave a
        // white pen behind.
        dc.selectPen(grey);
        dc.moveTo(p.x, p.y);
        dc.lineTo(n.x, n.y);
        st.ArrowPhase = 0;
        if (towardsNode) ArrowLine(dc, p, n, arrowSpacing());
        else ArrowLine(dc, n, p, arrowSpacing());
      };
      // Travel runs from the start point to the first node and from the last node to the finish
      // point, hence the opposite directions.
      connector(rs.RouteFinishX, rs.RouteFinishY, rs.finishNode, false);
      connector(rs.RouteStartX, rs.RouteStartY, rs.startNode, true);
      // The markers come after the connectors so that they cover the line ends. Colours are in
      // blue-green-red order: 0x008000 is green and 0x0000FF is red.
      DrawCircleMarker(dc, rs.RouteStartX, rs.RouteStartY, ColorRef(0x008000));
      DrawCircleMarker(dc, rs.RouteFinishX, rs.RouteFinishY, ColorRef(0x0000FF));
    }
  }
  // A print request is carried out once; later redraws do not print again.
  if (rs.RouteFlags & (RT_PrtMap | RT_PrtDir)) {
    // Both requests are read before the flags are cleared, and the flags are cleared before
    // printing starts. Without a routing window the request lapses.
    const bool maps = rs.RouteFlags & RT_PrtMap, directions = rs.RouteFlags & RT_PrtDir;
    rs.RouteFlags &= ~(RT_PrtMap | RT_PrtDir);
    if (RouteWindow* w = routeWindow()) w->printRoute(maps, directions);
  }
  if (mapengine::mapSettings().NetworkDisplay) DrawRouteNetwork(dc);
  dc.selectPen(savedPen);
  dc.selectBrush(savedBrush);
  dc.setBackgroundMode(savedMode);
  st.drawing = false;
}

// Nodes are numbered from 1. Rejected edges are left out here and in DrawNetworkDetail.
void DrawRouteNetwork(platform::Dc& dc) {
  const RouteNodeStore& nodes = routeNodes();
  if (nodes.RouteNodeCount() == 0) return;
  const mapengine::TViewRec& v = mapengine::CurView();
  const int width = v.ScaleX < mapengine::ScaleForMiles(0.5) ? 1 : 2;
  const platform::Pen cyan(platform::PenStyle::Solid, width, ColorRef(0xFFFF00));
  const platform::Pen magenta(platform::PenStyle::Solid, width, ColorRef(0xFF00FF));
  // The map units covered by one pixel, plus one: a ScaleX of 0.01 pixels per unit gives 101. A
  // scale of 0 or less avoids the division and drops only edges of no length.
  const int64_t shortest = v.ScaleX > 0 ? rnd(1 / v.ScaleX + 1) : 0;
  for (int32_t n = 1; n <= nodes.RouteNodeCount(); ++n) {
    const TRouteNode* node = nodes.RouteNodeAt(n);
    for (const TRouteEdge* e = node->FirstEdge; e; e = e->Next) {
      if (e->ClassCode & kRejectedBit) continue;
      const TRouteNode* m = e->Target;
      // Pieces shorter than a pixel in both axes are not drawn.
      if (std::llabs(int64_t(m->X) - node->X) <= shortest && std::llabs(int64_t(m->Y) - node->Y) <= shortest) continue;
      // Cyan needs a predecessor at both ends; an edge with just one such end stays magenta.
      dc.selectPen(node->Pred && m->Pred ? cyan : magenta);
      mapengine::DrawWorldLine(dc, node->X, node->Y, m->X, m->Y);
    }
  }
  // Comes after all the lines so that the boxes and keys lie on top of them.
  DrawNetworkDetail(dc);
}

// A larger ScaleX means closer in: boxes and keys appear above the half-mile scale, direction
// triangles only above the 0.1-mile scale. Font, text colour and background mode are restored
// here, pen and brush are not.
void DrawNetworkDetail(platform::Dc& dc) {
  const mapengine::TViewRec& v = mapengine::CurView();
  if (!(v.ScaleX > mapengine::ScaleForMiles(0.5))) return;
  const bool arrows = v.ScaleX > mapengine::ScaleForMiles(0.1);
  const RouteNodeStore& nodes = routeNodes();
  const platform::Font savedFont = dc.selectFont(RouteFont("Arial", 12, 1, false));
  const platform::BackgroundMode savedMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const ColorRef savedText = dc.setTextColour(platform::colors::black);
  for (int32_t n = 1; n <= nodes.RouteNodeCount(); ++n) {
    const TRouteNode* node = nodes.RouteNodeAt(n);
    if (arrows) {
      for (const TRouteEdge* e = node->FirstEdge; e; e = e->Next) {
        if (e->ClassCode & kRejectedBit) continue;
        const TRouteNode* m = e->Target;
        // The midpoint is summed in 64 bits, as two large coordinates could overflow 32. The added
        // 1 rounds positive halves up: 3 and 6 give 5.
        const MapUnit mx = MapUnit((int64_t(node->X) + m->X + 1) / 2), my = MapUnit((int64_t(node->Y) + m->Y + 1) / 2);
        // An edge whose midpoint lies outside the view gets no triangle, even if part of it is
        // visible.
        if (mx < v.Left || mx > v.Right || my < v.Bottom || my > v.Top) continue;
        const Point p = screenOf(mx, my);
        DirectionArrow(dc, p.x, p.y, mapengine::HeadingOf(double(m->X) - node->X, double(m->Y) - node->Y));
      }
    }
    // Unreached nodes get no box or key, but the triangles of their edges are already drawn by
    // now.
    if (node->State == NodeState::Unreached) continue;
    if (node->X < v.Left || node->X > v.Right || node->Y < v.Bottom || node->Y > v.Top) continue;
    const Point p = screenOf(node->X, node->Y);
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
    // White marks a node that is still open, black a reached node in any other state.
    dc.selectBrush(platform::Brush::solid(node->State == NodeState::Open ? platform::colors::white : platform::colors::black));
    dc.rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    // A split node's key sits 16 pixels lower than an unsplit one's, so the two stay apart when
    // both nodes share a spot.
    dc.textOut(p.x + 10, node->Split ? p.y + 8 : p.y - 8, std::to_string(node->Key));
  }
  dc.selectFont(savedFont);
  dc.setBackgroundMode(savedMode);
  dc.setTextColour(savedText);
}

}  // namespace mapsearch
