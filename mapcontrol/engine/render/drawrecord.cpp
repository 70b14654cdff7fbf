/*
 * Draws display records one at a time: the feature code becomes a class, a hidden class ends the
 * work, and otherwise the class style is loaded into the shared renderer state and a decoder is
 * chosen by record type. Segments and polylines go through BeginShape, AddScreenPoint and
 * DrawShape, in that order; texts and points mostly go to label hooks. Cased lines are only
 * queued, and DrawCasedLines must run later to paint them. Pen changes keep the Dc's first pen
 * aside until ReleasePenCache puts it back. In hit test mode lines go to the line routine and no
 * pens are made.
 */
#include "mapcontrol/engine/render/drawrecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/draw/stripfill.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/rawfields.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;
using platform::Point;

constexpr platform::ColorRef kAirportGreen{0x00FF30};  // COLORREF: red 0x30, green 0xFF

// Limits a 64-bit sum to the MapUnit range, so that a far point stays on its own side instead of
// wrapping round.
MapUnit sat(int64_t v) {
  return MapUnit(std::clamp<int64_t>(v, std::numeric_limits<MapUnit>::min(), std::numeric_limits<MapUnit>::max()));
}

bool labelsWanted() {
  const RendererState& r = renderer();
  return r.settings.LabelsOn && !renderState().HitTestMode;
}

// Splits the class style for the record: a Style of 0x040E gives CurPen 14 and CurPen2 4, and a
// Kind of 20 gives line style code 4, its casing bit being dropped. BeginShape relies on these
// values, so this has to run before it.
void loadClassStyle(int32_t cls) {
  RendererState& r = renderer();
  const ClassStyle& cs = featureClasses().ClassStyles[size_t(cls & 255)];
  r.CurFill = cs.FillColor;
  r.CurStyle = cs.Style;
  r.CurPen = cs.Style & 0xFF;
  r.CurPen2 = cs.Style >> 8;
  r.lineStyleCode = int16_t(cs.Kind & 15);
  renderState().LineStyleCode = r.lineStyleCode;
  r.CasingOn = cs.CasingOn;
  r.SolidPen = cs.SolidPen;
}

// The colour code of the shape's lines, as BeginShape chooses it.
int32_t shapeColourCode() {
  const RendererState& r = renderer();
  // Returns the whole word, not one byte, because casedColours later takes the casing from its
  // high byte and the centre from its low byte.
  if (r.SolidPen) return r.CurStyle;
  if ((r.CasingOn && r.curClass != 2) || r.CurPen2 != 0) return r.CurPen2;
  return r.CurPen;
}

void selectPenOf(Dc& dc, const platform::Pen& pen) {
  RendererState& r = renderer();
  const platform::Pen previous = dc.selectPen(pen);
  // Only the first pen displaced is kept. Saving later ones would make ReleasePenCache put back
  // one of the renderer's own pens.
  if (!r.savedPenValid) {
    r.savedPen = previous;
    r.savedPenValid = true;
  }
  ++r.PensCreated;
  renderState().PatternLines = int16_t(pen.style());
}

// The two colours of a cased line: the casing and the centre.
void casedColours(const CasedLine& e, platform::ColorRef& casing, platform::ColorRef& centre) {
  const RendererState& r = renderer();
  // A word of 0x040E means casing 4 and centre 14; black-and-white prints use code 0 for the
  // casing. The masks also make the sign of the 16-bit word harmless.
  const int32_t casingCode = r.MonoPrint ? 0 : (e.colourWord >> 8) & 0xFF;
  casing = CodeToColor(casingCode);
  int32_t centreCode = e.colourWord & 0xFF;
  // Wide streets take their centre colour from the class rather than the style word, except that
  // code 2 is kept.
  if (r.StreetsWide && centreCode != 2) {
    switch (e.cls) {
      case 9: centreCode = 12; break;
      case 10: centreCode = 14; break;
      case 11: case 12: centreCode = 7; break;
      default: centreCode = 15; break;
    }
  }
  centre = CodeToColor(centreCode);
  // Black-and-white prints show the wide centres in grey like every other colour.
  if (r.MonoPrint) centre = MonoColor(centre, 128);
}

// Pens of the cased-line passes, cached by width and colour.
struct CasedPen {
  bool valid = false;
  int32_t width = 0;
  platform::ColorRef colour;
};

void selectCasedPen(Dc& dc, CasedPen& cache, int32_t width, platform::ColorRef colour) {
  if (cache.valid && cache.width == width && cache.colour == colour) return;
  selectPenOf(dc, platform::Pen(platform::PenStyle::Solid, std::max(width, 1), colour));
  // SelectPen's own cache no longer describes the selected pen; left valid, it could skip a needed
  // change of pen.
  renderer().penCached = false;
  cache = {true, width, colour};
}

// The casing is as wide as the line style code and the centre two less, which leaves one unit
// showing on each side: code 14 paints 14, then 12. Codes up to 3 give a centre of width 1.
void drawCasedEntry(Dc& dc, const CasedLine& e, bool casingPass, CasedPen& cache) {
  if (e.points.size() < 2) return;
  platform::ColorRef casing, centre;
  casedColours(e, casing, centre);
  const int32_t code = e.lineStyleCode;
  dc.setRop2(platform::Rop2::CopyPen);
  if (casingPass) selectCasedPen(dc, cache, code, casing);
  else selectCasedPen(dc, cache, code - 2, centre);
  DrawPolyline(dc, e.points.data(), int(e.points.size()));
}

void emitShape(DrawnShape shape) {
  RendererState& r = renderer();
  if (!r.shapeSink || renderState().HitTestMode) return;
  shape.cls = r.curClass;
  shape.code = r.curCode;
  // The sink gets a pointer to the shared point list, which BeginShape clears for the next shape,
  // so it has to copy what it wants to keep.
  shape.points = &r.mapPoints;
  shape.stage = shape.cased ? 1 : r.exportStage;
  r.shapeSink(shape);
}

// The street name of the record along a screen segment.
void offerName(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RendererState& r = renderer();
  if (!labelsWanted() || !r.NameThisRecord || !renderState().options.ShowStreetNames || r.recordName.empty()) return;
  if (r.hooks.offerStreetName) r.hooks.offerStreetName(r.recordName, x1, y1, x2, y2);
}

void screenPoint(MapUnit x, MapUnit y, int32_t& sx, int32_t& sy) {
  const ScreenTransform& t = CurrentTransform();
  // Each axis is limited separately before the conversion, so a point far outside moves to the
  // nearest allowed position instead of giving a huge screen coordinate.
  WorldToScreen(std::clamp(x, t.GdiLimitX[0], t.GdiLimitX[1]), std::clamp(y, t.GdiLimitY[0], t.GdiLimitY[1]), sx, sy);
}

// True tells the caller to draw nothing now. Outside layer and highway net files, or without
// DeferralMode, the answer is false and the line is drawn at once.
bool deferBoundary() {
  const RendererState& r = renderer();
  if (!r.DeferralMode || (r.fileKind != FkLayer && r.fileKind != FkHighwayNet)) return false;
  return DeferRecord(renderer().currentRecord);
}

void boundaryLine(Dc& dc) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  if (deferBoundary()) return;
  const int n = int(r.points.size());
  // Two strokes: a line of width 3 in basic colour 15, then a dotted one in colour 0 on top. The
  // transparent background lets the lower line show through the gaps.
  if (r.PointState50) {
    rs.PatternColor = rs.BasicColors[15];
    SelectPen(dc, 3);
    DrawShapeLine(dc, n);
    rs.PatternColor = rs.BasicColors[0];
    SelectStyledPen(dc, 2);
    dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    DrawShapeLine(dc, n);
  } else {
    rs.PatternColor = rs.BasicColors[0];
    SelectPen(dc, 0);
    DrawShapeLine(dc, n);
  }
}

void styledLine(Dc& dc, platform::ColorRef colour, int32_t style) {
  RenderState& rs = renderState();
  rs.PatternColor = colour;
  SelectStyledPen(dc, style);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  DrawShapeLine(dc, int(renderer().points.size()));
}

// The name of the record from its group's name id, through a one-entry cache.
void lookUpRecordName() {
  RendererState& r = renderer();
  r.recordName.clear();
  if (!labelsWanted()) return;
  // The sign of the group number is ignored. An id of 0 or beyond the last record leaves the name
  // empty, which stops offerName.
  const int64_t id = std::llabs(int64_t(r.CurrentGroup));
  const RecordStore& store = engine().records;
  if (id <= 0 || id > store.RecordLastId) return;
  // Expansion runs only when the id changes, so neighbouring records of one group share the work.
  // The shield scan below still runs for each record.
  if (id != r.nameCacheId) {
    r.nameCacheId = int32_t(id);
    r.nameCacheText = ExpandName(store.RecordText(int32_t(id))).cutTo(80);
  }
  r.recordName = r.nameCacheText;
  if (r.hooks.scanRouteShields && !r.recordName.empty()) r.hooks.scanRouteShields(r.recordName);
}

void drawText(Dc& dc, const uint8_t* b) {
  RendererState& r = renderer();
  const RenderState& rs = renderState();
  if (!labelsWanted() || !rs.options.ShowStreetNames) return;
  const auto* p = reinterpret_cast<const TPlaceRecord*>(b);
  const MapUnit x = p->x, y = p->y;
  if (!InDrawView(x, y)) return;
  ShortStr text = p->name();
  ExpandNameCodes(text);
  int32_t sx, sy;
  screenPoint(x, y, sx, sy);
  const int32_t cls = r.curClass;
  const bool pointFile = r.fileKind == FkPoint;
  const double s = CurView().ScaleX;
  const double detail = mapFiles().StreetDetailScale;
  auto place = [&](const ShortStr& t) {
    if (r.hooks.queuePlaceLabel) r.hooks.queuePlaceLabel(dc, t, sx, sy);
  };
  if (cls == 16) {
    if (r.hooks.offerPlaceName) r.hooks.offerPlaceName(dc, text, p->valueB, sx, sy);
  } else if (cls == 15) {
    if (!pointFile) place(text);
    // A rectangle fill leaves out the right and bottom edges, so this is a square of 3 by 3 pixels
    // centred on the point.
    dc.fillRect({sx - 1, sy - 1, sx + 2, sy + 2}, platform::stockBrush(platform::StockObject::BlackBrush));
  } else if ((cls >= 4 && cls <= 7) || cls == 37 || r.curCode == 231) {
    if (cls == 37) text = ShortStr("#") + text;
    // Class 5 names outside point files need a scale above a sixteenth of the street detail scale;
    // texts starting with 7 need at least an eighth.
    if (cls == 5 && !pointFile && s <= 0.0625 * detail) return;
    if (text.at1(1) == '7' && s < 0.125 * detail) return;
    place(text);
  } else if ((cls == 0 || cls == 2) && !text.empty() && r.Finer500) {
    UpperStr(text);
    // The text may hold a short and a long form: for "CT\CONNECTICUT" the backslash is at position
    // 3, so the first two characters are the short form and the rest from index 3 is the long one.
    const int slash = PosOf(text, "\\");
    ShortStr shown = text;
    if (slash > 0) {
      const ShortStr shortForm(text.view().substr(0, size_t(slash - 1)));
      // The long form, spaced out, appears from Finer100 on; MA and CT keep the short form until
      // Finer50.
      if (r.Finer100 && ((shortForm != "MA" && shortForm != "CT") || r.Finer50))
        shown = SpaceOut(ShortStr(text.view().substr(size_t(slash))));
      else
        shown = shortForm;
    }
    place(ShortStr("?") + shown);
  }
}

void drawPoint(Dc& dc, const uint8_t* b) {
  RendererState& r = renderer();
  const auto* p = reinterpret_cast<const TPlaceRecord*>(b);
  const ShortStr name = p->name();
  const int32_t code = r.curCode;
  // An x of 0 marks a record that describes the file or a group, not a place. These values are
  // stored even when labels are off, because drawing of later records uses them, for example
  // groupName for place colours.
  if (p->x == 0) {
    // Header records of the file.
    switch (code) {
      case 2: r.fileStateCode = name.cutTo(2); break;
      case 5: r.fileTitle = name.cutTo(40); break;
      case 6: {
        r.groupName = name.cutTo(80);
        if (const int colon = PosOf(r.groupName, ":")) {
          // PosOf counts from 1, so the same number used as an index from 0 starts just after the
          // colon: "AB:123" gives 123. Without a colon the earlier blockTag stays.
          const std::string digits(r.groupName.view().substr(size_t(colon), 5));
          r.blockTag = std::atoi(digits.c_str());
        }
        break;
      }
      case 7: r.groupName = name.cutTo(80); break;
      default: break;
    }
    return;
  }
  if (!labelsWanted() || !InDrawView(p->x, p->y)) return;
  int32_t sx, sy;
  screenPoint(p->x, p->y, sx, sy);
  if (code == 19 || code == 15) {
    const int n = name.empty() ? 0 : name.byte(0);
    if (code == 15) {
      // The landmark switches cover types 1..69; a type beyond them has no switch and is not drawn.
      const auto& on = mapSettings().LandmarkOn;
      // Type n uses switch n - 1. An empty name gives 0 and is skipped here, as is type 1.
      if (n <= 1 || n > int(on.size()) || !on[size_t(n - 1)]) return;
    }
    if (r.NamesWide) {
      ShortStr text;
      text += char(n);
      // The limit on the start index matters for an empty name, since a string view throws when a
      // substring starts beyond its end.
      text += ExpandNameCodes2(ShortStr(name.view().substr(std::min<size_t>(1, name.view().size()))));
      if (r.hooks.addLandmarkLabel) r.hooks.addLandmarkLabel(text, sx, sy);
    } else if (r.hooks.drawNumberBox) {
      // The sign carries the NamesMid state to the hook along with the number.
      r.hooks.drawNumberBox(dc, sx, sy, r.NamesMid ? -n : n);
    }
    return;
  }
  if (code == 33) {
    int32_t sub = p->code & 0xFF;
    // ClassVisible overwrites NameThisRecord and replaces sub by its class, so the flag of the
    // outer record is put back after the test.
    const bool saved = r.NameThisRecord;
    const bool visible = ClassVisible(sub);
    r.NameThisRecord = saved;
    if (visible && r.hooks.classifyRouteNumber) r.hooks.classifyRouteNumber(name, sx, sy);
    return;
  }
  if (!(mapFiles().layers.landmarks || code == 15 || code == 234) || name.empty()) return;
  // Two lead bytes come before the text: 129 and 90 give n = 1 and m = 6. A text "X" then becomes
  // "X:" followed by the CFCC of code 46, while an empty text is replaced by place type name 6.
  const int n = int(name.byte(0)) - 128;
  const int m = int(uint8_t(name.at1(2))) - 84;
  ShortStr text(name.view().substr(std::min<size_t>(2, name.view().size())));
  if (n >= 0 && text.empty()) {
    text = m >= 1 && m <= 48 ? PlaceTypeName(m) : ShortStr("??");
  } else if (n > 0) {
    text += ":";
    text += CfccOfCode(m + 40);
  }
  ExpandNameCodes(text);
  r.CurPen = 0;
  // A character 0 first: the name carries no icon number, so its own first letter (which may be
  // 'A' to 'H' or a digit, codes 1..72) stays.
  if ((r.NamesClose || code == 234) && !text.empty() && r.hooks.addLandmarkLabel)
    r.hooks.addLandmarkLabel(ShortStr(std::string_view("\0", 1)) + text, sx, sy);
}

void drawSegment(Dc& dc, const uint8_t* b, bool shortForm) {
  RendererState& r = renderer();
  // Both forms have the start at offsets 2 and 6. The end is a difference from it: two 16-bit
  // values at 10 and 12 in the short form, two 32-bit values at 10 and 14 in the long one.
  const MapUnit x0 = rd32(b + 2), y0 = rd32(b + 6);
  const int32_t dx = shortForm ? rd16(b + 10) : rd32(b + 10);
  const int32_t dy = shortForm ? rd16(b + 12) : rd32(b + 14);
  const MapUnit x1 = sat(int64_t(x0) + dx), y1 = sat(int64_t(y0) + dy);
  const TViewRec& v = r.DrawView;
  // Compares only the bounding box, so a slanting segment that passes a corner of the view may
  // still be drawn.
  if (std::max(x0, x1) < v.Left || std::min(x0, x1) > v.Right || std::max(y0, y1) < v.Bottom ||
      std::min(y0, y1) > v.Top)
    return;
  BeginShape(dc);
  AddScreenPoint(x0, y0);
  AddScreenPoint(x1, y1);
  // Every second segment that gets this far runs backwards. The map points are swapped too, so
  // that a sink sees the same direction; they are there only when a sink is set.
  if (r.segmentToggle) {
    std::swap(r.points[0], r.points[1]);
    if (r.mapPoints.size() == 2) std::swap(r.mapPoints[0], r.mapPoints[1]);
  }
  r.segmentToggle = !r.segmentToggle;
  r.CurPen = r.CurStyle;
  DrawShape(dc);
  offerName(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y);
}

void drawPolyline(Dc& dc, const uint8_t* b, int kind) {
  RendererState& r = renderer();
  // The cast drops const because the extents are written back into the record below, so records
  // must lie in writable memory.
  auto* h = reinterpret_cast<TPolylineHeader*>(const_cast<uint8_t*>(b));
  const int n = h->count;
  if (n < 0 || n > RendererState::kMaxPolylinePoints) return;
  // Only the low 24 bits count; span is used when those of addrStart are all 0.
  r.areaCode = (h->addrStart & 0xFFFFFF) != 0 ? (h->addrStart & 0xFFFFFF) : (h->span & 0xFFFFFF);
  const uint8_t* s = h->steps();
  const int mul = (kind == 141 || kind == 142) ? 32 : 1;
  // Walks the points after the anchor; `step` gets each step in map units.
  auto walk = [&](auto&& step) {
    if (kind == 15) {
      if (n < 1) return;
      // The first byte pair is a base shared by all steps, not a step itself, so n pairs give n -
      // 1 steps. A base byte of 120 is -7, and a following byte of 10 makes a step of 3.
      const int bx = int(s[0]) - 127, by = int(s[1]) - 127;
      for (int i = 1; i < n; ++i) step(bx + s[2 * i], by + s[2 * i + 1]);
      return;
    }
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        case 12: step(int64_t(rd32(s + 8 * i)), int64_t(rd32(s + 8 * i + 4))); break;
        case 13:
        case 141: step(int64_t(rd16(s + 4 * i)) * mul, int64_t(rd16(s + 4 * i + 2)) * mul); break;
        // One byte per axis with 127 as zero: 130 is a step of 3, or of 96 for kind 142 with its
        // factor of 32.
        default: step(int64_t(int(s[2 * i]) - 127) * mul, int64_t(int(s[2 * i + 1]) - 127) * mul); break;
      }
    }
  };
  // Extents of 0 mean not yet measured. They are the greatest distances from the anchor on each
  // axis: steps (5, 0) and (-8, 2) reach x = 5 and then -3, so rx is 5 and ry is 2. This must come
  // before the view test, which would otherwise judge the line by its anchor alone.
  if ((h->rx == 0 && h->ry == 0) || r.RecomputeExtents) {
    int64_t x = 0, y = 0, mx = 0, my = 0;
    walk([&](int64_t dx, int64_t dy) {
      x += dx;
      y += dy;
      mx = std::max<int64_t>(mx, std::llabs(x));
      my = std::max<int64_t>(my, std::llabs(y));
    });
    h->rx = sat(mx);
    h->ry = sat(my);
  }
  if (RecordOutsideView(h)) return;
  BeginShape(dc);
  AddScreenPoint(h->anchorX, h->anchorY);
  r.screenAnchor = r.points[0];
  int64_t x = h->anchorX, y = h->anchorY;
  int longest = -1, index = 0;
  int64_t longestLength = -1;
  walk([&](int64_t dx, int64_t dy) {
    x += dx;
    y += dy;
    // The running sum stays in 64 bits and only the point passed on is limited, so one far point
    // does not shift those after it.
    AddScreenPoint(sat(x), sat(y));
    // Length is |dx| + |dy|, which is enough to compare segments. Of equal ones the first wins,
    // and segment k joins points k and k + 1.
    const int64_t length = std::llabs(dx) + std::llabs(dy);
    if (length > longestLength) {
      longestLength = length;
      longest = index;
    }
    ++index;
  });
  DrawShape(dc);
  if (r.NameThisRecord && r.points.size() >= 2) {
    // Kinds 12, 13 and 141 carry the name on their first segment, the others on their longest.
    const bool firstSegment = kind == 12 || kind == 13 || kind == 141;
    const size_t k = firstSegment ? 0 : size_t(std::max(longest, 0));
    if (k + 1 < r.points.size()) offerName(r.points[k].x, r.points[k].y, r.points[k + 1].x, r.points[k + 1].y);
  }
}

}  // namespace

// Points exactly on an edge count as inside.
bool InDrawView(MapUnit x, MapUnit y) {
  const TViewRec& v = renderer().DrawView;
  return x >= v.Left && x <= v.Right && y >= v.Bottom && y <= v.Top;
}

bool RecordOutsideView(const void* polyline) {
  const auto* h = static_cast<const TPolylineHeader*>(polyline);
  const TViewRec& v = renderer().DrawView;
  // The extents reach equally far on both sides of the anchor, so a line may be kept though it
  // misses the view. Sums in 64 bits cannot overflow near the MapUnit limits.
  const int64_t x0 = h->anchorX, y0 = h->anchorY, rx = h->rx, ry = h->ry;
  return x0 + rx < v.Left || x0 - rx > v.Right || y0 + ry < v.Bottom || y0 - ry > v.Top;
}

void AddScreenPoint(MapUnit x, MapUnit y) {
  RendererState& r = renderer();
  int32_t sx, sy;
  screenPoint(x, y, sx, sy);
  r.points.push_back({sx, sy});
  // Keeps the position as given, before the limits applied to the screen point, and stays index
  // for index in step with points.
  if (r.shapeSink) r.mapPoints.push_back({x, y});
}

void SelectPen(Dc& dc, int32_t code) {
  RenderState& rs = renderState();
  if (rs.HitTestMode) return;
  RendererState& r = renderer();
  // Codes up to 5 are the width itself, with at least 1; 6 to 14 add 2, so 6 gives 8 and 14 gives
  // 16; from 15 on the width is 1.
  int32_t width = code >= 15 ? 1 : code >= 6 ? code + 2 : std::max(code, 0);
  if (width == 0) width = 1;
  // Trusts that other code which selects a pen through selectPenOf clears penCached. Without that
  // rule a matching colour and code would leave the wrong pen in use.
  if (r.penCached && r.cachedColour == rs.PatternColor && r.cachedCode == code) return;
  selectPenOf(dc, platform::Pen(platform::PenStyle::Solid, width, rs.PatternColor));
  r.penCached = true;
  r.cachedColour = rs.PatternColor;
  r.cachedCode = code;
}

void SelectStyledPen(Dc& dc, int32_t style) {
  RenderState& rs = renderState();
  if (rs.HitTestMode) return;
  // The width stays 1 because simple GDI pens show dots and dashes only at that width.
  selectPenOf(dc, platform::Pen(style == 2 ? platform::PenStyle::Dot : platform::PenStyle::Dash, 1, rs.PatternColor));
  renderer().penCached = false;
}

// Needed before the Dc is handed back, since a renderer pen would otherwise stay selected in it. A
// second call in a row selects nothing.
void ReleasePenCache(Dc& dc) {
  RendererState& r = renderer();
  if (r.savedPenValid) dc.selectPen(r.savedPen);
  r.savedPenValid = false;
  r.penCached = false;
  renderState().PatternLines = 0;
}

// Selects nothing back: the pen now in the Dc stays there, and the next pen displaced becomes the
// saved one.
void ForgetPenCache() {
  RendererState& r = renderer();
  r.savedPenValid = false;
  r.penCached = false;
}

// Starts the point list afresh and picks the pen from the loaded class style. Points added before
// this call are lost.
void BeginShape(Dc& dc) {
  RendererState& r = renderer();
  r.points.clear();
  r.mapPoints.clear();
  r.colourCode = shapeColourCode();
  renderState().PatternColor = CodeToColor(r.colourCode);
  SelectPen(dc, r.lineStyleCode);
}

void DrawShape(Dc& dc) {
  RendererState& r = renderer();
  const MapSettings& s = mapSettings();
  lookUpRecordName();
  const int n = int(r.points.size());
  // Compares screen points, not map points, so a small open line whose ends fall on the same pixel
  // also counts as closed.
  const bool closed = n >= 2 && r.points.front() == r.points.back();
  if (r.CurFill != 0) {
    if (closed) FillShape(dc, platform::ColorRef(r.CurFill));
    else DrawShapeLine(dc, n);
    return;
  }
  switch (r.curClass) {
    case 0:
    case 2:
      if (closed) {
        // A closed outline of these classes is only ever shaded here; with StateShading off
        // nothing is drawn for it.
        if (s.StateShading) FillShape(dc, MonoColor(StateFill(r.areaCode), s.ShadePolygon));
        return;
      }
      boundaryLine(dc);
      return;
    case 1:
    case 3: boundaryLine(dc); return;
    case 5:
      if (!closed) {
        if (!deferBoundary()) styledLine(dc, renderState().BasicColors[0], 1);
      } else if (s.CountyShading) {
        // Spreads area codes over 18 fill colours. Code 1045 gives 45, halved 22, modulo 18 is 4,
        // so fill colour 6; codes 2k and 2k + 1 share a colour.
        FillShape(dc, MonoColor(FillColor(2 + ((r.areaCode % 1000) / 2) % 18), s.ShadePolygon));
      }
      return;
    case 6:
      if (!deferBoundary()) styledLine(dc, renderState().BasicColors[8], 2);
      return;
    case 8:
      if (closed && s.McdShading && r.currentRecord) {
        const int32_t code = static_cast<const TPolylineHeader*>(r.currentRecord)->addrStart & 0xFFFFFF;
        FillShape(dc, MonoColor(CodeColor(code), s.ShadePolygon));
      }
      return;
    case 18: styledLine(dc, renderState().BasicColors[0], 2); return;
    default:
      SelectPen(dc, r.lineStyleCode);
      DrawShapeLine(dc, n);
      return;
  }
}

void DrawShapeLine(Dc& dc, int count) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  // The cap on the count also guards callers whose count does not match the points held.
  count = std::min({count, RendererState::kMaxPolylinePoints, int(r.points.size())});
  if (count < 1) return;
  const Point* p = r.points.data();
  // These lines go segment by segment through the current line routine rather than as one
  // polyline. Hit tests end here, so they reach neither the cased queue nor the sink.
  if (r.lineStyleCode >= 15 || rs.HitTestMode) {
    for (int i = 0; i + 1 < count; ++i)
      CallLineRoutine(dc, ClampCoord(p[i].x), ClampCoord(p[i].y), ClampCoord(p[i + 1].x), ClampCoord(p[i + 1].y));
    if (!rs.HitTestMode) {
      DrawnShape d;
      d.line = rs.PatternColor;
      emitShape(d);
    }
    return;
  }
  if (((r.SolidPen || r.fileKind == FkHighwayNet) && r.lineStyleCode > 2) ||
      (r.fileKind == FkPoint && (r.curClass == 11 || r.curClass == 12))) {
    // Nothing is painted yet. A class 11 or 12 line of a point file is queued whatever its line
    // style code.
    QueueCasedLine(dc, p, count, r.curClass, r.lineStyleCode, r.colourCode);
    return;
  }
  DrawPolyline(dc, p, count);
  DrawnShape d;
  d.line = dc.pen().colour();
  d.lineWidth = std::max(dc.pen().width(), 1);
  d.penStyle = int(dc.pen().style());
  emitShape(d);
}

void FillShape(Dc& dc, platform::ColorRef fill) {
  RendererState& r = renderer();
  const int n = int(r.points.size());
  // A hit test cannot work on a filled area, so the outline goes through the line routine instead.
  if (n < 2 || renderState().HitTestMode) {
    DrawShapeLine(dc, n);
    return;
  }
  // The null pen keeps the polygon from getting an outline; the pen in use before comes back
  // afterwards, so the pen cache stays right.
  const platform::Pen pen = dc.selectPen(platform::Pen::null());
  DrawFilledPolygon(dc, n, fill);
  dc.selectPen(pen);
}

void DrawFilledPolygon(Dc& dc, int count, platform::ColorRef fill) {
  RendererState& r = renderer();
  count = std::min({count, RendererState::kMaxPolylinePoints, int(r.points.size())});
  if (count < 1) return;
  // Clipping adds points where edges cross the border: the clipped copy grows as it needs.
  std::vector<Point> poly(r.points.begin(), r.points.begin() + count);
  const TViewRec& v = CurView();
  // Clips to one pixel beyond the drawing area on each side, so the cut edges fall outside the
  // visible part.
  ClipToSlabX(poly, -1, v.DrawWidth);
  ClipToSlabY(poly, -1, v.DrawHeight);
  if (poly.size() < 3) return;
  const MapSettings& s = mapSettings();
  bool currentBrush = false;
  if (r.curCode == 151) {
    fill = MonoColor(kAirportGreen, s.ShadePolygon);
  } else if (r.curClass == 7) {
    // With place shading off the polygon is filled with whatever brush is selected in the Dc, and
    // the sink is told that brush's colour.
    if (!s.PlaceShading) {
      currentBrush = true;
    } else {
      // The place code: 26 c1 + 676 c2 + c3 of the group name's first letters (A = 1).
      const ShortStr& g = r.groupName;
      int32_t code = 0;
      const int32_t weights[3] = {26, 676, 1};
      // "ABC" gives 26 + 1352 + 3 = 1381. A shorter name adds only the letters it has.
      for (int i = 0; i < 3 && i < g.size(); ++i) code += weights[i] * (int32_t(uint8_t(UpperChar(g[i]))) - 64);
      fill = MonoColor(CodeColor(code), s.ShadePolygon);
    }
  }
  if (currentBrush) {
    DrawPolygon(dc, poly.data(), int(poly.size()));
  } else {
    const platform::Brush old = dc.selectBrush(platform::Brush::solid(fill));
    DrawPolygon(dc, poly.data(), int(poly.size()));
    dc.selectBrush(old);
  }
  DrawnShape d;
  d.area = true;
  d.fill = currentBrush ? dc.brush().colour() : fill;
  emitShape(d);
}

void DrawDisplayRecord(Dc& dc, const void* record) {
  if (!record) return;
  RendererState& r = renderer();
  const auto* b = static_cast<const uint8_t*>(record);
  int32_t code = b[1];
  // Kept as the raw feature code, since ClassVisible is about to replace the local one by its
  // class.
  r.curCode = code;
  if (!ClassVisible(code)) return;
  r.curClass = code;
  loadClassStyle(code);
  // Put back at the end, so that a nested call leaves the outer record in place.
  const void* saved = r.currentRecord;
  r.currentRecord = record;
  // The mask ignores bits 0x20 and 0x40 of the type byte: 0x2C is handled as 12. Bit 0x80 stays,
  // as it separates forms such as 1 and 129.
  switch (b[0] & 0x9F) {
    case 1:
    case 2: drawSegment(dc, b, false); break;
    case 129:
    case 130: drawSegment(dc, b, true); break;
    case 4: drawText(dc, b); break;
    // Only the pointer is kept, so the record has to stay in memory for as long as the address
    // ranges are used.
    case 9: r.addressRanges = record; break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 141:
    case 142: drawPolyline(dc, b, b[0] & 0x9F); break;
    case 25: drawPoint(dc, b); break;
    default: break;
  }
  r.currentRecord = saved;
}

// Draws a street from map points supplied by the caller instead of a record. It makes no class
// visibility test, adds points without the screen limits and calls DrawShapeLine directly, so a
// closed shape is not filled. currentRecord is left null.
void DrawStreetShape(Dc& dc, const ShortStr& name, const MapUnit (*points)[2], int32_t code, int n) {
  RendererState& r = renderer();
  if (!points || n < 1) return;
  r.currentRecord = nullptr;
  r.curCode = code & 255;
  r.curClass = featureClasses().FeatureClass[size_t(code & 255)];
  loadClassStyle(r.curClass);
  r.colourCode = shapeColourCode();
  RenderState& rs = renderState();
  rs.PatternColor = CodeToColor(r.colourCode);
  SelectPen(dc, r.lineStyleCode);
  r.points.clear();
  r.mapPoints.clear();
  int longest = 0;
  int64_t longestLength = -1;
  for (int i = 0; i < n; ++i) {
    int32_t sx, sy;
    WorldToScreen(points[i][0], points[i][1], sx, sy);
    r.points.push_back({sx, sy});
    if (r.shapeSink) r.mapPoints.push_back({points[i][0], points[i][1]});
    if (i > 0) {
      const int64_t length = std::llabs(int64_t(points[i][0]) - points[i - 1][0]) +
                             std::llabs(int64_t(points[i][1]) - points[i - 1][1]);
      if (length > longestLength) {
        longestLength = length;
        // Segment i - 1 ends at point i, so k and k + 1 below are its two ends; that is why a name
        // needs at least two points.
        longest = i - 1;
      }
    }
  }
  DrawShapeLine(dc, n);
  if (!labelsWanted() || n < 2 || !rs.options.ShowStreetNames) return;
  const size_t k = size_t(longest);
  if (r.hooks.offerStreetName && !name.empty())
    r.hooks.offerStreetName(name, r.points[k].x, r.points[k].y, r.points[k + 1].x, r.points[k + 1].y);
}

void QueueCasedLine(Dc& dc, const Point* points, int count, int32_t cls, int32_t lineStyleCode, int32_t colourWord) {
  RendererState& r = renderer();
  if (count < 2 || !points) return;
  CasedLine e;
  e.colourWord = int16_t(colourWord);
  e.lineStyleCode = int16_t(lineStyleCode);
  e.cls = int16_t(cls);
  // The points are copied because the shared list is reused for the next shape long before the
  // queue is painted.
  e.points.assign(points, points + count);
  // The sink hears of the line when it is queued, not when it is painted, while the current class,
  // code and map points still belong to it.
  if (r.shapeSink && !renderState().HitTestMode) {
    DrawnShape d;
    d.cased = true;
    casedColours(e, d.casing, d.centre);
    d.casingWidth = lineStyleCode;
    d.centreWidth = std::max(lineStyleCode - 2, 1);
    d.line = d.centre;
    d.lineWidth = d.centreWidth;
    emitShape(d);
  }
  if (int(r.casedLines.size()) >= RendererState::kCasedLinesMax) {
    // A full queue draws the line at once in both passes.
    CasedPen cache;
    // Both strokes go down now, so queued lines painted later may cover this one.
    drawCasedEntry(dc, e, true, cache);
    drawCasedEntry(dc, e, false, cache);
    return;
  }
  r.casedLines.push_back(std::move(e));
}

// Paints every casing before the first centre, so that where lines cross, the casing of one does
// not cut through the centre of another. Sorting by class puts higher classes on top within each
// pass.
void DrawCasedLines(Dc& dc) {
  RendererState& r = renderer();
  auto& q = r.casedLines;
  if (q.empty()) return;
  // Comb sort by class.
  size_t gap = q.size();
  bool swapped = true;
  // The gap shrinks by 10/13 until it is 1, and the loop ends after a pass without swaps: 20
  // entries use gaps 15, 11, 8, 6, 4, 3, 2, 1. Lines of equal class may change places.
  while (gap > 1 || swapped) {
    gap = gap * 10 / 13;
    // Gaps of 9 and 10 become 11, giving the end sequence 11, 8, 6, 4, 3, 2, 1. As 11 next shrinks
    // to 8, this cannot loop.
    if (gap == 9 || gap == 10) gap = 11;
    if (gap < 1) gap = 1;
    swapped = false;
    for (size_t i = 0; i + gap < q.size(); ++i) {
      if (q[i].cls > q[i + gap].cls) {
        std::swap(q[i], q[i + gap]);
        swapped = true;
      }
    }
  }
  CasedPen cache;
  for (const CasedLine& e : q) drawCasedEntry(dc, e, true, cache);
  ReleasePenCache(dc);
  // The first pen has just been put back into the Dc, so the cache must forget its own; a match on
  // width and colour would otherwise draw with the wrong pen.
  cache = {};
  for (const CasedLine& e : q) drawCasedEntry(dc, e, false, cache);
  dc.setRop2(platform::Rop2::CopyPen);
  ClearCasedLines();
  ReleasePenCache(dc);
}

void ClearCasedLines() { renderer().casedLines.clear(); }

}  // namespace mapengine
