/*
 * Draws, hit-tests and measures the listed overlay objects. DrawOverlays and HitTestOverlays walk
 * the ids upwards and hand objects to DrawOverlayObject, which recurses into groups and file
 * groups and sets up pen and line mode around drawObject. A hit test is the same walk with
 * HitTestMode set, and its answer comes back through the shared HitFound flag. OverlayExtent goes
 * through extentOf and mergeBox instead. While a file group is visited, rs.instance holds its
 * offset and scale, so the stored coordinates of its members stay untouched.
 */
#include "mapcontrol/engine/draw/overlays.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/planegeometry.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;
using platform::Point;

// A full turn in 36 steps gives a corner every 10 degrees; drawing and hit test share this
// polygon, so they agree on the edge.
constexpr int kArcSegments = 36;

// The circle of a kind-7 object in stored units: round on the screen and through the second
// point, whatever the view's aspect ratio.
struct ArcCircle {
  // The start angle is that of the second point, so one polygon corner falls on the point that
  // also gets the vertex marker.
  double radius, start;
};
ArcCircle arcCircle(const OverlayObject& o) {
  const TViewRec& v = CurView();
  const double aspect = v.Aspect != 0 && std::isfinite(v.Aspect) ? v.Aspect : 1.0;
  // The y distance is divided by the aspect before the radius is taken. With aspect 2, centre (0,
  // 0) and second point (3, 8), vy is 4 and the radius 5; extentOf multiplies the aspect back in
  // and measures 10 units up and down.
  const double vx = o.x2 - o.x1, vy = (o.y2 - o.y1) / aspect;
  return {std::hypot(vx, vy), std::atan2(vy, vx)};
}

std::vector<Point> arcPolygon(const OverlayObject& o) {
  const ArcCircle c = arcCircle(o);
  std::vector<Point> pts;
  ArcPoints(kArcSegments, pts, 0, c.start, c.start + 2 * std::numbers::pi, c.radius, o.x1, o.y1);
  return pts;
}

void computePolylineExtent(OverlayObject& o) {
  // The extent is computed once and kept. Code that changes the points afterwards must clear
  // extentKnown, or visibility and measuring go on using the old box. It is in stored units,
  // before the instance transform, so it holds for each instance that draws the same group.
  if (o.extentKnown) return;
  if (o.points.empty()) {
    o.x1 = o.y1 = o.x2 = o.y2 = 0;
  } else {
    o.x1 = o.x2 = o.points[0].x;
    o.y1 = o.y2 = o.points[0].y;
    for (const OverlayPoint& p : o.points) {
      o.x1 = std::min(o.x1, p.x);
      o.x2 = std::max(o.x2, p.x);
      o.y1 = std::min(o.y1, p.y);
      o.y2 = std::max(o.y2, p.y);
    }
  }
  o.extentKnown = true;
}

// The text of a note as shown: its anchor's coordinates when it has none, its own text, or for
// a text beginning with "~" the coordinates, a TAB and the rest.
std::string noteText(const OverlayObject& o) {
  if (!o.text.empty() && o.text[0] != '~') return o.text;
  // The anchor goes through the instance transform first, so a note in a file group shows the
  // coordinates of the place where it is drawn.
  const ShortStr coords = FmtCoord(InstanceToMapX(o.x1)) + "," + FmtCoord(InstanceToMapY(o.y1));
  if (o.text.empty()) return coords.str();
  return coords.str() + "\t" + o.text.substr(1);
}

// Text angle on the screen: the object's angle turned with the map.
double textAngle(const OverlayObject& o) {
  const ScreenTransform& t = CurrentTransform();
  // Degrees become radians here. An object at 90 degrees on a map turned by 30 is drawn at 60,
  // about 1.047.
  return (double(o.angle) - (t.MapRotated ? t.RotationDegrees : 0)) * std::numbers::pi / 180.0;
}

int32_t textSize(const OverlayObject& o) {
  // Text follows only the x scale of an instance, and a mirroring negative scale counts by its
  // magnitude.
  return SafeRound(double(o.size) * std::fabs(renderState().instance.ScaleX));
}

bool hitPolygon(const std::vector<Point>& pts) {
  RenderState& rs = renderState();
  // The flag is only ever raised here, so a miss does not wipe out a hit that an outline segment
  // or an earlier group member has already made.
  if (PointInPolygon(pts.data(), int(pts.size()), rs.HitX, rs.HitY)) rs.HitFound = true;
  return rs.HitFound;
}

// The turned box of a text centred on its baseline at the anchor.
std::vector<Point> textBox(Dc& dc, const OverlayObject& o, Point anchor) {
  const double angle = textAngle(o);
  const platform::Size e = DrawOverlayText(dc, o.text, anchor.x, anchor.y, -std::abs(textSize(o)), angle);
  // Text without extent gives an empty polygon, which PointInPolygon answers with false.
  if (e.width == 0 && e.height == 0) return {};
  const double c = std::cos(angle), s = std::sin(angle);
  // The box is laid out around the anchor before turning: for a text 10 pixels high, 8 lie above
  // the baseline and 2 below.
  const double hw = e.width / 2.0, up = e.height * 0.8, down = e.height * 0.2;
  const double corners[4][2] = {{-hw, -up}, {hw, -up}, {hw, down}, {-hw, down}};
  // Screen y grows downwards, hence the minus before the sine term: at 90 degrees the right end of
  // the text (hw, 0) lands at (0, -hw), straight above the anchor.
  std::vector<Point> box;
  for (const auto& k : corners)
    box.push_back({anchor.x + SafeRound(k[0] * c + k[1] * s), anchor.y + SafeRound(-k[0] * s + k[1] * c)});
  return box;
}

// Empty member slots are skipped; hidden members are dropped later, in DrawOverlayObject.
void drawMembers(Dc& dc, std::vector<std::unique_ptr<OverlayObject>>& members) {
  for (auto& m : members)
    if (m) DrawOverlayObject(dc, *m);
}

// A kind-9 object: its file group drawn through its transform. Instances do not nest: a kind-9
// member of a file group draws nothing (a group could otherwise draw itself for ever).
template <class Fn>
void withInstance(const OverlayObject& o, Fn&& fn) {
  RenderState& rs = renderState();
  if (!rs.instance.identity()) return;
  auto& groups = overlayList().fileGroups();
  // Group numbers come from the object and count from 1; one outside the loaded groups draws and
  // measures nothing.
  if (o.groupNumber < 1 || o.groupNumber > int(groups.size())) return;
  // The four coordinates of a kind-9 object are offset and scale, not two points. The transform is
  // in force only while fn runs, so fn has to do all its mapping before it returns.
  rs.instance = InstanceTransform{o.x1, o.y1, o.x2, o.y2};
  fn(groups[size_t(o.groupNumber - 1)]);
  rs.instance = InstanceTransform{};
}

void drawObject(Dc& dc, OverlayObject& o, bool hit) {
  RenderState& rs = renderState();
  const int k = o.kindNumber();
  // In a hit test nothing counts as filled, so outlines go through the line routine, which then
  // tests instead of drawing. Interiors are tested separately in the cases below.
  const bool filled = StyleBrushKind(o.style) != 0 && !hit;
  const Point p1 = OverlayPointToScreen(o.x1, o.y1);
  // Kinds 9 and 10 get no second screen point, because their x2 and y2 are a scale or an extent
  // that may not be computed yet.
  const Point p2 = (k == OkInstance || k == OkPolyline) ? Point{} : OverlayPointToScreen(o.x2, o.y2);
  switch (k) {
    case OkLine:
      if (OverlayBoxVisible(o.x1, o.y1, o.x2, o.y2)) CallLineRoutine(dc, p1.x, p1.y, p2.x, p2.y);
      break;
    case OkRectangle: {
      if (!OverlayBoxVisible(o.x1, o.y1, o.x2, o.y2)) break;
      // The first corner is repeated at the end so that the outline loop closes the box. The fill
      // passes only the first four, and the polygon test skips the zero-length edge that the
      // repeat makes.
      const std::vector<Point> corners{p1, OverlayPointToScreen(o.x2, o.y1), p2, OverlayPointToScreen(o.x1, o.y2), p1};
      const bool turned = CurrentTransform().MapRotated;
      if (filled) {
        SelectStyleBrush(dc, o.style);
        // A rectangle call can only draw boxes parallel to the screen axes, so on a turned map the
        // corners go out as a polygon.
        if (turned) dc.polygon(corners.data(), 4);
        else dc.rectangle(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y));
        RestoreStyleBrush(dc);
      } else if (turned) {
        for (size_t i = 1; i < corners.size(); ++i)
          CallLineRoutine(dc, corners[i - 1].x, corners[i - 1].y, corners[i].x, corners[i].y);
      } else {
        DrawRectOutline(dc, p1.x, p1.y, p2.x, p2.y);
      }
      // The inside of a box is a hit only if the box has a brush; without one, just the outline
      // can be hit.
      if (hit && StyleBrushKind(o.style) != 0) hitPolygon(corners);
      break;
    }
    case OkCircle: {
      // The first point is the centre, and the second gives the half axes by its distance in x and
      // y. Centre (100, 50) with second point (130, 70) gives 30 and 20, so the visibility test
      // uses 70 to 130 by 30 to 70.
      const double rx = std::fabs(o.x2 - o.x1), ry = std::fabs(o.y2 - o.y1);
      if (!OverlayBoxVisible(o.x1 - rx, o.y1 - ry, o.x1 + rx, o.y1 + ry)) break;
      const TViewRec& v = CurView();
      const InstanceTransform& t = rs.instance;
      // Radii beyond the 16-bit screen range cannot show more than a filled screen.
      const int32_t px = std::clamp(SafeRound(rx * std::fabs(t.ScaleX) * v.ScaleX), 0, 65535);
      const int32_t py = std::clamp(SafeRound(ry * std::fabs(t.ScaleY) * v.ScaleY), 0, 65535);
      if (hit) {
        const double dx = double(rs.HitX) - p1.x, dy = double(rs.HitY) - p1.y;
        // At least one pixel per half axis keeps the division defined for a circle that has shrunk
        // to nothing.
        const double ax = std::max(px, 1), ay = std::max(py, 1);
        // The ellipse equation, true on the edge and inside. With half axes 30 and 20, a point 15
        // right and 10 down gives 0.25 + 0.25 = 0.5, a hit. The brush is not consulted, so an
        // unfilled circle is hit on its inside too.
        if ((dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1.0) rs.HitFound = true;
        break;
      }
      if (filled) {
        SelectStyleBrush(dc, o.style);
        dc.ellipse(p1.x - px, p1.y - py, p1.x + px, p1.y + py);
        RestoreStyleBrush(dc);
      } else {
        // The ellipse call fills with whatever brush is selected; the null brush leaves the map
        // visible inside the outline.
        const platform::Brush old = dc.selectStockBrush(platform::StockObject::NullBrush);
        dc.ellipse(p1.x - px, p1.y - py, p1.x + px, p1.y + py);
        dc.selectBrush(old);
      }
      break;
    }
    case OkCurve: {
      // A curve through its three points: the second at the middle of the curve.
      const double x0 = InstanceToMapX(o.x1), y0 = InstanceToMapY(o.y1);
      const double xm = InstanceToMapX(o.x2), ym = InstanceToMapY(o.y2);
      const double xe = InstanceToMapX(o.x3), ye = InstanceToMapY(o.y3);
      // The control point is solved from the curve's middle, which is a quarter of each end plus
      // half the control point. For x values 0, 5 and 6 the control is 10 - 3 = 7, and 7/2 + 6/4
      // gives 5 again. DrawCurve gets the end and the control relative to the start.
      const double cx = 2 * xm - (x0 + xe) / 2, cy = 2 * ym - (y0 + ye) / 2;
      DrawCurve(dc, x0, y0, xe - x0, ye - y0, cx - x0, cy - y0);
      break;
    }
    case OkArc: {
      const std::vector<Point> pts = arcPolygon(o);
      if (hit) {
        hitPolygon(pts);
        break;
      }
      if (filled) {
        SelectStyleBrush(dc, o.style);
        DrawOverlayPolygon(dc, pts.data(), int(pts.size()));
        RestoreStyleBrush(dc);
      } else {
        const platform::Brush old = dc.selectStockBrush(platform::StockObject::NullBrush);
        DrawOverlayPolygon(dc, pts.data(), int(pts.size()));
        dc.selectBrush(old);
      }
      DrawVertexMarker(dc, p2.x, p2.y);
      break;
    }
    case OkText:
      if (!OverlayBoxVisible(o.x1, o.y1, o.x1, o.y1)) break;
      // A text is hit anywhere in its turned box, not only on its strokes.
      if (hit) hitPolygon(textBox(dc, o, p1));
      else DrawOverlayText(dc, o.text, p1.x, p1.y, textSize(o), textAngle(o));
      break;
    case OkPolyline: {
      // This must come before the visibility test, which reads the extent from x1 to y2.
      computePolylineExtent(o);
      if (o.points.empty() || !OverlayBoxVisible(o.x1, o.y1, o.x2, o.y2)) break;
      std::vector<Point> pts;
      pts.reserve(o.points.size());
      for (const OverlayPoint& p : o.points) pts.push_back(OverlayPointToScreen(p.x, p.y));
      if (hit) {
        DrawOverlayPolyline(dc, pts.data(), int(pts.size()));
        // The line routine has already tested the segments; the inside counts as well if there is
        // a brush or the line ends exactly on its first point.
        if (StyleBrushKind(o.style) != 0 || o.points.front() == o.points.back()) hitPolygon(pts);
        break;
      }
      if (filled) {
        SelectStyleBrush(dc, o.style);
        DrawOverlayPolygon(dc, pts.data(), int(pts.size()));
        RestoreStyleBrush(dc);
      } else {
        DrawOverlayPolyline(dc, pts.data(), int(pts.size()));
      }
      break;
    }
    case OkNote: {
      const std::string text = noteText(o);
      if (hit) {
        const NoteBoxLayout box = NoteBoxGeometry(dc, p1.x, p1.y, text);
        // The outline that is tested has seven points, the box together with its pointer.
        hitPolygon(std::vector<Point>(box.callout, box.callout + 7));
        break;
      }
      const Point corner = DrawNoteBox(dc, p1.x, p1.y, text);
      int32_t ux, uy;
      UnrotateScreenPoint(corner.x, corner.y, ux, uy);
      // The drawn box's corner is taken back through rotation, view and instance into stored
      // units, the reverse of the way a point goes to the screen. extentOf reads it as the note's
      // second point, so a note's extent follows its last drawing; a hit test leaves it alone.
      o.x2 = MapToInstanceX(ScreenToWorldXR(ux));
      o.y2 = MapToInstanceY(ScreenToWorldYR(uy));
      break;
    }
    default: break;
  }
}

struct Box {
  double x1, y1, x2, y2;
  void add(double x, double y) {
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
};

void mergeBox(std::optional<Box>& box, double x, double y) {
  const double mx = InstanceToMapX(x), my = InstanceToMapY(y);
  // Points that overflow or are not numbers are dropped, since one of them would spoil the whole
  // union. The first usable point creates the box.
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  if (box) box->add(mx, my);
  else box = Box{mx, my, mx, my};
}

// Hidden objects are measured as well. Corners may arrive in any order, as under a negative
// instance scale, because mergeBox sorts them by minimum and maximum.
void extentOf(OverlayObject& o, std::optional<Box>& box) {
  switch (o.kindNumber()) {
    case OkLine:
    case OkRectangle:
    case OkNote:
      mergeBox(box, o.x1, o.y1);
      mergeBox(box, o.x2, o.y2);
      break;
    case OkCurve:
      mergeBox(box, o.x1, o.y1);
      mergeBox(box, o.x2, o.y2);
      mergeBox(box, o.x3, o.y3);
      break;
    case OkCircle: {
      const double rx = std::fabs(o.x2 - o.x1), ry = std::fabs(o.y2 - o.y1);
      mergeBox(box, o.x1 - rx, o.y1 - ry);
      mergeBox(box, o.x1 + rx, o.y1 + ry);
      break;
    }
    case OkArc: {
      const ArcCircle c = arcCircle(o);
      const TViewRec& v = CurView();
      const double aspect = v.Aspect != 0 && std::isfinite(v.Aspect) ? v.Aspect : 1.0;
      mergeBox(box, o.x1 - c.radius, o.y1 - c.radius * std::fabs(aspect));
      mergeBox(box, o.x1 + c.radius, o.y1 + c.radius * std::fabs(aspect));
      break;
    }
    case OkText:
      // Only the anchor counts, as the size of the lettering is not known without a drawing
      // context.
      mergeBox(box, o.x1, o.y1);
      break;
    case OkPolyline:
      computePolylineExtent(o);
      // An empty polyline has the placeholder extent of zeros, which must not pull the union
      // towards the origin.
      if (!o.points.empty()) {
        mergeBox(box, o.x1, o.y1);
        mergeBox(box, o.x2, o.y2);
      }
      break;
    case OkGroup:
      for (auto& m : o.members)
        if (m) extentOf(*m, box);
      break;
    case OkInstance:
      withInstance(o, [&](OverlayFileGroup& g) {
        for (auto& m : g.members)
          if (m) extentOf(*m, box);
      });
      break;
    default: break;
  }
}

}  // namespace

OverlayList::OverlayList() = default;
OverlayList::~OverlayList() = default;

OverlayObject* OverlayList::byId(int id) const {
  if (id < 1 || id > count_) return nullptr;
  const int i = id - 1;
  // The high bits choose the block and the low eight the slot: id 300 is index 299, block 1, slot
  // 43. The last id, 32000, falls in block 124, well within the table.
  const auto& block = blocks_[size_t(i >> 8)];
  return block ? (*block)[size_t(i & 255)].get() : nullptr;
}

int OverlayList::add(std::unique_ptr<OverlayObject> object) {
  if (!object || full()) return 0;
  // A refused object takes no id, and blocks are made only when their first object arrives.
  const int i = count_;
  auto& block = blocks_[size_t(i >> 8)];
  if (!block) block = std::make_unique<Block>();
  (*block)[size_t(i & 255)] = std::move(object);
  return ++count_;
}

std::unique_ptr<OverlayObject> OverlayList::take(int id) {
  if (id < 1 || id > count_) return nullptr;
  const int i = id - 1;
  auto& block = blocks_[size_t(i >> 8)];
  // The slot stays behind empty and the count is unchanged, so other ids keep their meaning and
  // walks over the list must expect null.
  return block ? std::move((*block)[size_t(i & 255)]) : nullptr;
}

void OverlayList::clear() {
  for (auto& block : blocks_) block.reset();
  count_ = 0;
  groups_.clear();
}

bool OverlayList::addFileGroup(OverlayFileGroup group) {
  if (int(groups_.size()) >= kMaxFileGroups) return false;
  groups_.push_back(std::move(group));
  return true;
}

OverlayList& overlayList() { return engine().overlays(); }

void OverlaysUnitStart(Engine&) { ClearOverlays(); }
void OverlaysUnitStop(Engine&) { ClearOverlays(); }

void ClearOverlays() { overlayList().clear(); }

OverlayObject* OverlayById(int id) { return overlayList().byId(id); }

bool OverlayExtent(double& x1, double& y1, double& x2, double& y2) {
  OverlayList& list = overlayList();
  std::optional<Box> box;
  for (int id = 1; id <= list.count(); ++id)
    if (OverlayObject* o = list.byId(id)) extentOf(*o, box);
  if (!box) return false;
  x1 = box->x1;
  y1 = box->y1;
  x2 = box->x2;
  y2 = box->y2;
  return true;
}

void DrawOverlays(Dc& dc) {
  if (!mapSettings().Overlay) return;
  OverlayList& list = overlayList();
  // Later ids are drawn over earlier ones.
  for (int id = 1; id <= list.count(); ++id)
    if (OverlayObject* o = list.byId(id)) DrawOverlayObject(dc, *o);
}

void DrawOverlayObject(Dc& dc, OverlayObject& o) {
  if (o.hidden()) return;
  const int k = o.kindNumber();
  if (k == OkGroup) {
    // A group needs no pen of its own; each member comes back through this function and selects
    // its own.
    drawMembers(dc, o.members);
    return;
  }
  if (k == OkInstance) {
    withInstance(o, [&](OverlayFileGroup& g) { drawMembers(dc, g.members); });
    return;
  }
  // Symbols are looked up in a table that nothing fills, so a symbol draws nothing.
  if (k != OkLine && k != OkRectangle && k != OkCircle && k != OkCurve && k != OkArc && k != OkText &&
      k != OkPolyline && k != OkNote)
    return;
  RenderState& rs = renderState();
  const bool hit = rs.HitTestMode;
  // A hit test must not draw, whatever line routine the caller left selected.
  const int32_t savedMode = rs.LineMode;
  if (hit && savedMode != LmHitTest) SetLineMode(LmHitTest);
  const platform::Rop2 oldRop = dc.setRop2(platform::Rop2::CopyPen);
  SelectStylePen(dc, o.width, o.style);
  drawObject(dc, o, hit);
  RestoreStylePen(dc);
  dc.setRop2(oldRop);
  // The mode is put back after each object, so the next one starts with the caller's line routine.
  if (rs.LineMode != savedMode) SetLineMode(savedMode);
}

int HitTestOverlays(Dc& dc, int32_t x, int32_t y) {
  RenderState& rs = renderState();
  const int16_t savedX = rs.HitX, savedY = rs.HitY;
  const bool savedFound = rs.HitFound, savedMode = rs.HitTestMode;
  const int32_t savedLine = rs.LineMode;
  // The hit fields are 16 bits wide; clamping keeps a far point far away, where a plain cast could
  // wrap it back onto the screen.
  rs.HitX = static_cast<int16_t>(std::clamp<int32_t>(x, -32768, 32767));
  rs.HitY = static_cast<int16_t>(std::clamp<int32_t>(y, -32768, 32767));
  rs.HitTestMode = true;
  SetLineMode(LmHitTest);
  int found = 0;
  OverlayList& list = overlayList();
  // The walk ends at the first hit, so where objects overlap the lowest id wins, although it is
  // drawn beneath the others.
  for (int id = 1; id <= list.count() && !found; ++id) {
    OverlayObject* o = list.byId(id);
    if (!o) continue;
    // The flag is sticky and has to be cleared before each object, or a hit could be credited to
    // the wrong id.
    rs.HitFound = false;
    DrawOverlayObject(dc, *o);
    if (rs.HitFound) found = id;
  }
  SetLineMode(savedLine);
  rs.HitX = savedX;
  rs.HitY = savedY;
  rs.HitFound = savedFound;
  rs.HitTestMode = savedMode;
  return found;
}

}  // namespace mapengine
