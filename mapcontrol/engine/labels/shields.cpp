/*
 * Recognises route numbers in street names, gathers them as shields and draws shields, place
 * markers and landmark number boxes. A name goes through ScanRouteShields, which splits it at
 * slashes, then ClassifyRouteNumber and RouteNumberShield, which find a shield type and a short
 * text, and AddShield, which stores the position under that text in the shared shield list.
 * DrawShields later thins the positions of each text, calls DrawShield for those that remain and
 * empties the list. Outlines are fixed point tables that ShieldPoint scales to the size of the
 * text.
 */
#include "mapcontrol/engine/labels/shields.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::ColorRef;
using platform::Dc;
using platform::Point;

// These outlines have y growing upwards from the bottom tip at 0, the opposite of the screen;
// ShieldPoint turns them over. They are closed by the polygon call, so the last point need not
// repeat the first.
constexpr OutlinePoint kUsShield[52] = {
    {0, 0},    {2, 4},    {4, 4},    {7, 10},   {11, 10},  {14, 11},  {18, 10},  {24, 11},  {30, 13},
    {35, 18},  {42, 30},  {42, 36},  {43, 43},  {42, 49},  {37, 60},  {35, 65},  {35, 68},  {38, 73},
    {40, 77},  {25, 91},  {20, 87},  {17, 85},  {13, 85},  {9, 83},   {5, 84},   {2, 87},   {0, 91},
    {-2, 87},  {-5, 84},  {-9, 83},  {-13, 83}, {-17, 85}, {-20, 87}, {-25, 91}, {-40, 77}, {-38, 73},
    {-35, 68}, {-35, 65}, {-37, 60}, {-42, 49}, {-43, 43}, {-42, 36}, {-42, 30}, {-35, 18}, {-30, 13},
    {-24, 11}, {-18, 10}, {-14, 11}, {-11, 10}, {-7, 10},  {-4, 4},   {-2, 4}};
constexpr OutlinePoint kInterstateBody[22] = {{-36, 72}, {-38, 65}, {-40, 54}, {-40, 46}, {-38, 37}, {-34, 27},
                                              {-28, 18}, {-22, 12}, {-16, 6},  {-6, 2},   {0, 0},    {6, 2},
                                              {16, 6},   {22, 12},  {28, 18},  {34, 27},  {38, 37},  {40, 46},
                                              {40, 54},  {38, 65},  {35, 72},  {-36, 72}};
// Shares its lower edge, from (-36, 72) to (35, 72), with the body table, so the two fills meet
// without a gap. A change to that edge has to be made in both.
constexpr OutlinePoint kInterstateTop[15] = {{35, 72},  {-36, 72}, {-31, 80}, {-28, 84}, {-20, 81},
                                             {-14, 79}, {-6, 81},  {0, 84},   {6, 81},   {13, 79},
                                             {20, 81},  {27, 84},  {31, 80},  {35, 72},  {35, 72}};
constexpr OutlinePoint kSpecial[35] = {{-32, 39}, {-29, 40}, {-32, 57},  {-28, 55}, {-21, 42}, {-7, 42},  {-5, 43},
                                       {-4, 44},  {-4, 48},  {-5, 57},   {-8, 70},  {-13, 89}, {-9, 89},  {-2, 75},
                                       {12, 44},  {20, 44},  {28, 41},   {28, 39},  {28, 36},  {20, 34},  {12, 34},
                                       {-2, 2},   {-9, -11}, {-13, -11}, {-8, 7},   {-5, 20},  {-4, 30},  {-4, 33},
                                       {-5, 35},  {-7, 36},  {-21, 36},  {-28, 22}, {-32, 20}, {-29, 38}, {-32, 38}};
// This table and the two after it are laid out around a centre at 0, with negative y below it, and
// belong to the other scaling branch of ShieldPoint.
constexpr OutlinePoint kFrame[12] = {{0, 74},   {96, 74},   {81, 61},   {81, -78}, {73, -88}, {2, -88},
                                     {-3, -88}, {-74, -88}, {-82, -78}, {-82, 61}, {-97, 74}, {0, 74}};
constexpr OutlinePoint kFrameInlay[38] = {
    {0, 74},    {-17, 57},  {-33, 62},  {-29, 31}, {-52, 55},  {-53, 35},  {-69, 43}, {-67, 5},  {-82, 2}, {-82, 1},
    {-56, -15}, {-78, -68}, {-13, -68}, {-3, -88}, {-74, -88}, {-82, -78}, {-82, 61}, {-97, 74}, {0, 74},  {96, 74},
    {81, 61},   {81, 61},   {81, -78},  {73, -88}, {2, -88},   {12, -68},  {77, -68}, {55, -15}, {82, 1},  {82, 2},
    {66, 5},    {68, 43},   {53, 35},   {52, 55},  {28, 31},   {33, 62},   {16, 57},  {0, 74}};
constexpr OutlinePoint kBadge[15] = {{0, -104}, {70, -59}, {70, 71},  {52, 71},   {34, 81},
                                     {52, 85},  {49, 95},  {0, 96},   {-48, 95},  {-52, 85},
                                     {-34, 81}, {-51, 71}, {-70, 71}, {-70, -59}, {0, -104}};

// The lowest byte is red and the third is blue, so 0x0000FF is red, not blue.
constexpr ColorRef kRed{0x0000FF}, kYellow{0x00FFFF}, kBlue{0xFF0000}, kDarkGreen{0x008000};

bool blackAndWhite() { return mapSettings().BlackWhite; }

// Two switches override the class table: drawing all classes, and a current file flagged as ZFile.
// Otherwise the class's own flag decides; cls must be a valid index into ClassOn.
bool classDrawn(int cls) {
  const RendererState& r = renderer();
  return r.settings.AllClasses || r.ZFile || r.ClassOn[size_t(cls)] != 0;
}

// A count beyond the end of the table is cut to its size, so the default takes every point.
std::vector<Point> scaled(int32_t type, std::span<const OutlinePoint> table, int32_t x, int32_t y, int32_t w, int32_t h,
                          size_t count = SIZE_MAX) {
  std::vector<Point> out;
  count = std::min(count, table.size());
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(ShieldPoint(type, table[i], x, y, w, h));
  return out;
}

// Selects just the brush: the outline comes from whatever pen the caller has selected, and the
// caller's brush is back afterwards.
void filledPolygon(Dc& dc, const std::vector<Point>& points, const platform::Brush& brush) {
  const platform::Brush old = dc.selectBrush(brush);
  dc.polygon(points.data(), int(points.size()));
  dc.selectBrush(old);
}

// The special outline: grey, its first 19 points white without an outline, then the outline.
void drawSpecial(Dc& dc, int32_t x, int32_t y, int32_t w, int32_t h) {
  const std::vector<Point> all = scaled(6, kSpecial, x, y, w, h);
  filledPolygon(dc, all, platform::stockBrush(platform::StockObject::GreyBrush));
  const platform::Pen pen = dc.selectPen(platform::Pen::null());
  const std::vector<Point> inner = scaled(6, kSpecial, x, y, w, h, 19);
  filledPolygon(dc, inner, platform::Brush::solid(platform::colors::white));
  // The pen has to return before the polyline, which redraws the edge where the white fill ran
  // over it; with the null pen still selected it would draw nothing.
  dc.selectPen(pen);
  dc.polyline(all.data(), int(all.size()));
}

// A rectangle of width w and height h centred on (x, y).
platform::Rect centred(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Right and bottom are derived from left and top, so odd sizes keep their full extent: h = 15
  // around y = 50 gives 43..58.
  const int32_t left = x - w / 2, top = y - h / 2;
  return {left, top, left + w, top + h};
}

// The printable characters of a shield: 0-9 and A-Z, others as blanks.
ShortStr shieldText(const ShortStr& in) {
  // Trailing blanks go first and other characters are replaced later, so "66-" becomes "66 " and
  // its final blank still counts when the width is measured.
  ShortStr t = in;
  while (!t.empty() && t[t.size() - 1] == ' ') t.cut(t.size() - 1);
  t.cut(12);
  for (int i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) t[i] = ' ';
  }
  return t;
}

}  // namespace

std::span<const OutlinePoint> UsShieldOutline() { return kUsShield; }
std::span<const OutlinePoint> InterstateBodyOutline() { return kInterstateBody; }
std::span<const OutlinePoint> InterstateTopOutline() { return kInterstateTop; }
std::span<const OutlinePoint> SpecialOutline() { return kSpecial; }
std::span<const OutlinePoint> FrameOutline() { return kFrame; }
std::span<const OutlinePoint> FrameInlayOutline() { return kFrameInlay; }
std::span<const OutlinePoint> BadgeOutline() { return kBadge; }

// Scales a table point to a shield of w by h around (x, y), with y turned over. For the 110 by 84
// tables, w = 44 and h = 42 at (100, 50) put (0, 0) at (100, 71) and (40, 77) at (116, 33). Types
// 10 and 11 use 200 by 160 around the centre and sit h / 8 higher. Multiplying before dividing
// keeps the precision, and integer division rounds towards zero, so mirrored x values stay
// mirrored.
Point ShieldPoint(int32_t type, OutlinePoint p, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (type == 10 || type == 11) return {x + (p.x * w) / 200, y - (p.y * h) / 160 - h / 8};
  return {x + (p.x * w) / 110, y + h / 2 - (p.y * h) / 84};
}

// Letters count only directly before the first digit: "SH12" has H at 2 and the digit at 3, which
// makes type 10. Failing that, a control code from 15 to 20 selects the type and the text behind
// it is taken. The result is false when nothing matches, when the class is not drawn or when more
// than four characters remain without blanks; type and text may have been changed even then.
bool RouteNumberShield(const ShortStr& partIn, int32_t& type, ShortStr& text) {
  const RendererState& r = renderer();
  const ShortStr part = partIn.cutTo(20);
  // The first position of every character (1-based, 0 when absent), digits all counting as '0'.
  std::array<int, 256> first{};
  // Walking backwards lets the earliest occurrence overwrite the later ones.
  for (int i = part.size(); i >= 1; --i) {
    uint8_t c = uint8_t(part.at1(i));
    if (c >= '1' && c <= '9') c = '0';
    first[c] = i;
  }
  const int d = first[uint8_t('0')];
  // Positions are 1-based while substr counts from 0, so the stored position already points just
  // past the code character.
  auto after = [&](int code, int n) { return ShortStr(part.view().substr(size_t(first[size_t(code)]), size_t(n))); };
  type = -1;
  // "A" is looked at only when the part has no "C" at all.
  const int pc = first[uint8_t('C')] ? first[uint8_t('C')] : first[uint8_t('A')];
  if (pc && d == pc + 1) {
    type = 11;
    text = part;
  } else if (first[uint8_t('H')] && d == first[uint8_t('H')] + 1) {
    type = 10;
    text = part;
  } else if (first[15]) {
    // Every coded branch leaves type at -1 when its class is off, which is what rejects the part
    // below. Point files show type 0 even then.
    if (classDrawn(9) || r.fileKind == FkPoint) type = 0;
    text = after(15, 6);
  } else if (first[16]) {
    if (classDrawn(10)) type = 1;
    text = after(16, 6);
  } else if (first[17] || first[18] || first[19]) {
    const int code = first[17] ? 17 : first[18] ? 18 : 19;
    if (classDrawn(12)) type = 2;
    text = after(code, 5);
  } else if (first[20]) {
    if (classDrawn(11)) type = 3;
    text = after(20, 6);
  }
  if (type < 0) return false;
  // Blanks go before the length test, so "SH 9" would count as three characters here.
  ShortStr compact;
  for (char c : text.view())
    if (c != ' ') compact += c;
  text = compact;
  return text.size() <= 4;
}

void ClassifyRouteNumber(const ShortStr& part, int32_t x, int32_t y) {
  // Both switches must be on: the render option and the renderer's own setting.
  if (!renderState().options.ShowShields || !renderer().settings.ShieldSwitch) return;
  int32_t type = 0;
  ShortStr text;
  if (RouteNumberShield(part, type, text)) AddShield(text, type, x, y);
}

void ScanRouteShields(const ShortStr& name, int32_t x, int32_t y) {
  std::string_view rest = name.view();
  for (;;) {
    // Without a slash the position is npos and substr takes the whole rest, so the last part is
    // handled before the loop ends. "SH6/SH9" offers two shields at the same point. Empty parts do
    // no harm, since RouteNumberShield finds nothing in them.
    const size_t slash = rest.find('/');
    ClassifyRouteNumber(ShortStr(rest.substr(0, slash)), x, y);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
}

void AddShield(const ShortStr& textIn, int32_t type, int32_t x, int32_t y) {
  const TViewRec& v = CurView();
  // Keeps anchors away from the edges, where a shield would be cut off: 12 units on three sides, 3
  // on the right.
  if (x < 12 || x > v.DrawWidth - 3 || y < 12 || y > v.DrawHeight - 12) return;
  // No shields in views coarser than 250 miles.
  if (v.ScaleX < ScaleForMiles(250) || textIn.empty()) return;
  if (LabelCollides({x - 10, y - 10, x + 10, y + 10}, 1, 1)) return;
  const ShortStr text = textIn.cutTo(6);
  auto& list = labelState().shields;
  // The list is sorted by text, which makes equal numbers one entry. That entry keeps the type of
  // its first offer; later ones add just a position.
  auto at = std::lower_bound(list.begin(), list.end(), text,
                             [](const ShieldEntry& e, const ShortStr& t) { return e.text.view() < t.view(); });
  if (at == list.end() || !(at->text == text)) {
    if (int(list.size()) >= LabelState::kShieldsMax) return;
    ShieldEntry e;
    e.type = int16_t(type);
    e.text = text;
    at = list.insert(at, std::move(e));
  }
  // Positions beyond the limit are dropped without notice, and the shield still appears at those
  // already held.
  if (int(at->positions.size()) < LabelState::kShieldPositionsMax) at->positions.push_back({x, y});
}

// Each text is drawn at its first position and then only where it has moved far enough from the
// last one drawn, so a long road does not turn into a row of equal shields.
void DrawShields(Dc& dc) {
  auto& list = labelState().shields;
  // Leaving here is fine because no option or context setting has been changed yet.
  if (list.empty()) return;
  RendererState& r = renderer();
  RenderState& rs = renderState();
  const bool hide = std::exchange(rs.options.HideSuffixes, false);
  const platform::Font oldFont = dc.selectFont(r.LabelFonts[LabelFontE]);
  const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const int oldAlign = dc.setTextAlign(platform::textalign::Baseline | platform::textalign::Centre);
  for (ShieldEntry& e : list) {
    auto& p = e.positions;
    if (p.empty()) continue;
    const auto [minX, maxX] = std::minmax_element(p.begin(), p.end(), [](Point a, Point b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(p.begin(), p.end(), [](Point a, Point b) { return a.y < b.y; });
    // Sorting along the longer spread makes neighbours in the list neighbours on the road, which
    // the distance test below relies on. The comparison reads the extremes before the sort moves
    // the points.
    if (maxX->x - minX->x > maxY->y - minY->y)
      std::sort(p.begin(), p.end(), [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    else
      std::sort(p.begin(), p.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    Point last = p.front();
    DrawShield(dc, e.type, e.text, last.x, last.y);
    for (size_t i = 1; i < p.size(); ++i) {
      // The distance is the sum of both offsets, taken from the last shield drawn and not from the
      // last point. On a level road with x = 0, 150 and 300 the middle one is skipped and the
      // third, 300 from the first, is drawn.
      if (std::abs(p[i].x - last.x) + std::abs(p[i].y - last.y) <= 200) continue;
      last = p[i];
      DrawShield(dc, e.type, e.text, last.x, last.y);
    }
  }
  // The entries live for one pass; the context settings and HideSuffixes go back to the caller's
  // values after this.
  list.clear();
  dc.setTextAlign(oldAlign);
  dc.setBackgroundMode(oldMode);
  dc.selectFont(oldFont);
  rs.options.HideSuffixes = hide;
}

// Sizes the shield from its text, paints the shape for the type and writes the text over it. The
// font and the transparent background are the caller's to set; DrawShields does both before its
// loop. An unknown type gets its text without a shape.
void DrawShield(Dc& dc, int32_t type, const ShortStr& textIn, int32_t x, int32_t y) {
  ShortStr text = shieldText(textIn);
  if (text.view().find_first_not_of(' ') == std::string_view::npos) return;
  // Types 10 and 11 carry two leading characters that are not shown: "SH12" appears as "12".
  // Taking the smaller of 2 and the length keeps substr in range for shorter texts.
  if (type == 10 || type == 11) text = ShortStr(text.view().substr(std::min(2, text.size())));
  const RendererState& r = renderer();
  const RenderState& rs = renderState();
  const bool bw = blackAndWhite();
  const std::string utf8 = EngineTextToUtf8(text.view());
  const platform::Size textSize = dc.textExtent(utf8);
  int32_t w = 0, h = 0;
  if (type == 6) {
    // Type 6 is a square based on the line height alone; at a line height of 15 it is 33 each way.
    w = h = SafeRound(2.2 * r.LabelLineHeight);
  } else {
    // The extra letters are measured but not drawn; they reserve side room, with more of it for
    // types 0 and 1. A text height of 16 gives h = 24, and w never falls below h, so a single
    // digit still gets a full shield.
    const std::string measured = utf8 + (type == 0 || type == 1 ? "W" : "") + "X";
    const platform::Size m = dc.textExtent(measured);
    h = SafeRound(1.5 * m.height);
    w = std::max(h, m.width);
  }
  const platform::Pen oldPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  // Some cases select a brush directly without putting it back, so the caller's brush is
  // remembered before the switch.
  const platform::Brush oldBrush = dc.brush();
  int32_t ink = 0;
  switch (type) {
    case 0:
      filledPolygon(dc, scaled(0, kInterstateBody, x, y, w, h),
                    platform::Brush::solid(bw ? platform::colors::white : kBlue));
      // The top is painted after the body and covers the upper part of its outline.
      filledPolygon(dc, scaled(0, kInterstateTop, x, y, w, h),
                    platform::Brush::solid(bw ? platform::colors::black : kRed));
      ink = 15;
      break;
    case 1: filledPolygon(dc, scaled(1, kUsShield, x, y, w, h), platform::Brush::solid(platform::colors::white)); break;
    case 2: {
      const platform::Rect b = centred(x, y, w, 3 * h / 4);
      // The corner follows the box and not the shield: h = 24 gives a box 18 high and corners of
      // 12.
      const int32_t corner = 2 * b.height() / 3;
      dc.selectBrush(platform::Brush::solid(platform::colors::white));
      dc.roundRect(b.left, b.top, b.right, b.bottom, corner, corner);
      break;
    }
    case 3:
    case 7: {
      const platform::Rect b = centred(x, y, w, h - 4);
      dc.selectBrush(platform::Brush::solid(type == 3 ? platform::colors::white : rs.BasicColors[9]));
      dc.rectangle(b.left, b.top, b.right, b.bottom);
      if (type == 7) ink = 15;
      break;
    }
    case 6: drawSpecial(dc, x, y, w, h); break;
    case 8: {
      const platform::Rect b = centred(x, y, w, h);
      const int32_t corner = 2 * b.height() / 3;
      dc.selectBrush(platform::Brush::solid(rs.BasicColors[11]));
      dc.roundRect(b.left, b.top, b.right, b.bottom, corner, corner);
      ink = 1;
      break;
    }
    case 10:
      filledPolygon(dc, scaled(10, kFrame, x, y, w, h), platform::Brush::solid(platform::colors::white));
      // Black over the white frame; the white that remains visible is what the inlay leaves free.
      filledPolygon(dc, scaled(10, kFrameInlay, x, y, w, h), platform::Brush::solid(platform::colors::black));
      break;
    case 11: filledPolygon(dc, scaled(11, kBadge, x, y, w, h), platform::Brush::solid(platform::colors::white)); break;
    default: break;
  }
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  // In black and white the ink is forced to code 0, because the body of type 0 is then white and
  // its usual ink would not suit it.
  const platform::ColorRef oldColour = dc.setTextColour(CodeToColor(bw ? 0 : ink));
  // DrawShields has set baseline alignment; the y below is a bottom edge, half the text height
  // under the centre, so the alignment changes for this one call.
  const int oldAlign = dc.setTextAlign(platform::textalign::Bottom | platform::textalign::Centre);
  dc.textOut(x, y + textSize.height / 2 + 1, utf8);
  dc.setTextAlign(oldAlign);
  dc.setTextColour(oldColour);
}

// Draws the sign for a kind number as PlaceLabelKind returns it. Filled shapes in two sizes are
// painted from large to small, so the first remains as a ring around the second. Kinds outside
// 0..13 draw nothing.
void PlaceMarker(Dc& dc, int32_t kind, int32_t x, int32_t y) {
  const double inverseAspect = CurrentTransform().InvAspect;
  const bool bw = blackAndWhite();
  auto box = [&](int32_t d) {
    // Only the height is corrected by the inverse aspect, so circles and squares keep their shape
    // on devices with unequal resolution: d = 8 with 1.25 gives 8 by 10.
    const int32_t hd = SafeRound(d * inverseAspect);
    const int32_t left = x - d / 2, top = y - hd / 2;
    return platform::Rect{left, top, left + d, top + hd};
  };
  auto circle = [&](int32_t d, ColorRef fill) {
    const platform::Rect b = box(d);
    FillEllipse(dc, b.left, b.top, b.right, b.bottom, fill);
  };
  auto square = [&](int32_t d, ColorRef fill) {
    const platform::Rect b = box(d);
    const platform::Brush old = dc.selectBrush(platform::Brush::solid(fill));
    dc.rectangle(b.left, b.top, b.right, b.bottom);
    dc.selectBrush(old);
  };
  // The original pen is taken here once; cases that select another pen need not restore it, as the
  // last line puts this one back.
  const platform::Pen oldPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  switch (kind) {
    case 0:
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kRed));
      circle(8, platform::colors::white);
      break;
    case 1: circle(6, bw ? platform::colors::white : kDarkGreen); break;
    case 2:
    case 4: {
      // Half the diamond's width: kind 2 spans 4 units, kind 4 spans 6.
      const int32_t s = kind == 2 ? 2 : 3;
      static constexpr int kDiamond[5][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
      Point pts[5];
      for (int i = 0; i < 5; ++i) pts[i] = {x + kDiamond[i][0] * s, y - SafeRound(kDiamond[i][1] * s * inverseAspect)};
      const platform::Brush old = dc.selectBrush(platform::Brush::solid(bw ? platform::colors::black : kRed));
      dc.polygon(pts, 5);
      dc.selectBrush(old);
      break;
    }
    case 3:
      square(10, platform::colors::white);
      square(6, bw ? platform::colors::white : kYellow);
      break;
    case 5:
    case 9:
      circle(10, platform::colors::white);
      circle(6, bw ? platform::colors::white : kind == 5 ? kBlue : kYellow);
      break;
    // The fixed width of 48 is the reason DrawPlaceLabel moves the text of this kind aside.
    case 6: drawSpecial(dc, x, y, 48, SafeRound(24 * inverseAspect)); break;
    case 7:
    case 8:
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
      circle(6, bw ? platform::colors::black : kind == 7 ? kBlue : kRed);
      break;
    case 10: square(5, bw ? platform::colors::black : kBlue); break;
    case 11: square(5, bw ? platform::colors::black : kRed); break;
    case 12: circle(5, bw ? platform::colors::black : kBlue); break;
    case 13: circle(3, bw ? platform::colors::black : kRed); break;
    default: break;
  }
  dc.selectPen(oldPen);
}

// The sign of n selects the form: positive draws a small plain mark, negative a framed box with
// the number in it. Zero and values beyond 70 draw nothing.
void DrawNumberBox(Dc& dc, int32_t x, int32_t y, int32_t n) {
  const int32_t a = std::abs(n);
  if (a == 0 || a > 70) return;
  const RendererState& r = renderer();
  const RenderState& rs = renderState();
  // The mask keeps the index within the 16 basic colours whatever the type lookup returns.
  const ColorRef fill =
      blackAndWhite() ? platform::colors::black : rs.BasicColors[size_t(LandmarkTypeColorIndex(a) & 15)];
  // The plain mark passes x - 2 to x + 3 and y - 1 to y + 3 to the rectangle call.
  int32_t hw = 2, hh = 2;
  const std::string number = std::to_string(a);
  platform::Font oldFont;
  if (n < 0) {
    oldFont = dc.selectFont(r.LabelFonts[LabelFontD]);
    // The added blank leaves a little room beside the digits; it is measured but not written.
    const platform::Size s = dc.textExtent(number + " ");
    hw = s.width / 2;
    hh = s.height / 2;
  }
  const platform::Pen oldPen = dc.selectPen(
      n > 0 ? platform::Pen::null() : platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::solid(fill));
  dc.rectangle(x - hw, y - hh + 1, x + hw + 1, y + hh + 1);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  // The font was changed for negative n only, so it is restored inside this block; for positive n
  // oldFont is an empty object that must not be selected.
  if (n < 0) {
    const ColorRef oldColour = dc.setTextColour(rs.BasicColors[15]);
    const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    const int oldAlign = dc.setTextAlign(platform::textalign::Baseline | platform::textalign::Centre);
    dc.textOut(x, y + 1 + r.LabelLineHeight / 2, number);
    dc.setTextAlign(oldAlign);
    dc.setBackgroundMode(oldMode);
    dc.setTextColour(oldColour);
    dc.selectFont(oldFont);
  }
}

}  // namespace mapengine
