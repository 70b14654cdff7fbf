/*
 * Collects street names while roads are drawn and writes them out together later. OfferStreetName
 * turns a segment into a midpoint, a direction and an offset across the line; AddStreetLabel
 * weighs that against the labels held in labelState().streets, a list kept sorted by text with one
 * entry per name. DrawStreetNames walks the list, expands and turns the names, then empties it for
 * the next round of offers.
 */
#include "mapcontrol/engine/labels/streetlabels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/planegeometry.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;

// The list entries hold 16-bit fields, so values beyond that range are pinned to its ends instead
// of wrapping round.
int16_t small16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

double radians(int32_t degrees) { return degrees * std::numbers::pi / 180.0; }

int32_t headingDegrees(int32_t dx, int32_t dy) {
  // Screen y grows downwards; the angle is counter-clockwise as the text's escapement.
  int32_t a = SafeRound(std::atan2(-double(dy), double(dx)) * 180.0 / std::numbers::pi);
  // The rounded angle lies in -180..180. A segment pointing straight left gives -180, which
  // becomes 180.
  a %= 360;
  return a < 0 ? a + 360 : a;
}

// Exactly 90 and 270 are left alone, so vertical names may read either way; 135 becomes 315.
int32_t upright(int32_t a) { return a > 90 && a < 270 ? (a + 180) % 360 : a; }

}  // namespace

// DrawStreetNames takes the two steps separately, because the map's rotation has to be added
// before the half turn is decided.
int32_t UprightAngle(int32_t dx, int32_t dy) { return upright(headingDegrees(dx, dy)); }

void OfferStreetName(const ShortStr& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TViewRec& v = CurView();
  // The sum is formed in 64 bits because two large screen coordinates could overflow 32.
  const int32_t mx = int32_t((int64_t(x1) + x2) / 2), my = int32_t((int64_t(y1) + y2) / 2);
  if (mx < 0 || mx > v.DrawWidth || my < 0 || my > v.DrawHeight) return;
  const RendererState& r = renderer();
  const size_t slash = text.view().find('/');
  const ShortStr name(text.view().substr(0, slash));
  const int32_t code = r.lineStyleCode, baseline = r.StreetNameBaseline;
  // Negative offsets lift the text above the line. Codes 6 to 14 shift it by half of
  // StreetNameBaseline instead, and higher codes by the whole of it upwards.
  const int32_t offset = code < 4 ? -2 : code <= 5 ? -code : code <= 14 ? baseline / 2 : -baseline;
  AddStreetLabel(name, mx, my, r.curClass, offset, int32_t(int64_t(x2) - x1), int32_t(int64_t(y2) - y1));
}

void AddStreetLabel(const ShortStr& textIn, int32_t x, int32_t y, int32_t cls, int32_t offset, int32_t dx, int32_t dy) {
  auto& list = labelState().streets;
  const ShortStr text = textIn.cutTo(80);
  const int64_t ax = std::llabs(int64_t(dx)), ay = std::llabs(int64_t(dy));
  // A cheap length estimate without a square root: (400, 300) gives 400 + 75 = 475, where the true
  // length is 500.
  const int16_t weight = small16(std::max(ax, ay) + std::min(ax, ay) / 4);
  const double a = radians(UprightAngle(dx, dy));
  // Half the text's width is estimated at 4 pixels a character plus a margin of 4, so 10
  // characters reach 44 pixels to each side.
  const double half = 4.0 * text.size() + 4;
  const double bx = x + 2.0 * offset * std::sin(a), by = y + 2.0 * offset * std::cos(a);
  const std::array<int32_t, 4> baseline{SafeRound(bx - half * std::cos(a)), SafeRound(by + half * std::sin(a)),
                                        SafeRound(bx + half * std::cos(a)), SafeRound(by - half * std::sin(a))};
  for (const StreetLabelEntry& e : list)
    if (SegmentsCross(baseline[0], baseline[1], baseline[2], baseline[3], e.baseline[0], e.baseline[1], e.baseline[2],
                      e.baseline[3]))
      return;
  // The binary search relies on the list being sorted by text; inserting at this position keeps it
  // so.
  auto at = std::lower_bound(list.begin(), list.end(), text,
                             [](const StreetLabelEntry& e, const ShortStr& t) { return e.text.view() < t.view(); });
  const bool held = at != list.end() && at->text == text;
  // On equal weight the label offered first stays. A full list refuses new names but still lets a
  // held name move to a longer segment.
  if (held && weight <= at->weight) return;
  if (!held && int(list.size()) >= LabelState::kStreetLabelsMax) return;
  StreetLabelEntry e;
  e.x = small16(x);
  e.y = small16(y);
  e.dx = small16(dx);
  e.dy = small16(dy);
  e.offset = small16(offset);
  e.weight = weight;
  e.text = text;
  e.cls = small16(cls);
  e.baseline = baseline;
  if (held)
    *at = e;
  else
    list.insert(at, e);
}

void DrawStreetNames(Dc& dc) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  auto& list = labelState().streets;
  const bool bw = mapSettings().BlackWhite;
  const ScreenTransform& t = CurrentTransform();
  const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const int oldAlign = dc.setTextAlign(platform::textalign::Baseline | platform::textalign::Centre);
  const platform::ColorRef oldColour = dc.textColour();
  const platform::Font oldFont = dc.font();
  const int32_t total = r.progressTotal, tenth = r.progressTenth;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    const StreetLabelEntry& e = list[i];
    // Progress runs through the last tenth: with total 1000, tenth 100 and 64 names, entry 32
    // reports 950.
    if (i % 32 == 0) ReportProgress(int32_t(total - tenth + int64_t(tenth) * int64_t(i) / int64_t(count)));
    ShortStr text = e.text.cutTo(80);
    // The trailing code has to go while it is still a single byte, before ExpandNameCodes rewrites
    // the text.
    if (rs.options.HideSuffixes && text.size() > 3) {
      const uint8_t last = text.byte(text.size() - 1);
      if (last < 32 && last != 15 && last != 25) text.cut(text.size() - 1);
    }
    ExpandNameCodes(text);
    if (text.empty()) continue;
    int32_t colour = 0;
    if (e.cls == 9 || e.cls == 10)
      colour = r.StreetsWide ? 0 : 4;
    else if (e.cls == 23)
      colour = 1;
    if (bw) colour = 0;
    dc.setTextColour(rs.BasicColors[size_t(colour)]);

    // The segment's angle on the screen already turns with the map (the map turns clockwise);
    // labels that keep the unturned map's angles add the turn back.
    int32_t a = headingDegrees(e.dx, e.dy);
    // The double remainder keeps the sum in 0..359 for negative turns too: 350 + 30 gives 20.
    if (t.MapRotated && !rs.options.RotateLabels) a = ((a + t.RotationDegrees) % 360 + 360) % 360;
    a = upright(a);
    platform::Font f = r.StreetNameFont;
    // A negative height asks for character height rather than cell height; TextSizeStep 5 leaves
    // the size unchanged.
    f.height = -(r.StreetNameTextSize * rs.options.TextSizeStep / 5);
    // Escapement counts tenths of a degree, so 45 degrees is 450.
    f.escapement = f.orientation = a == 0 ? 1 : 10 * a;
    dc.selectFont(f);
    const double ra = radians(a);
    // (sin, cos) points across the text towards its lower side: straight down at 0 degrees, to the
    // right at 90.
    int32_t ox = e.x + SafeRound(e.offset * std::sin(ra)), oy = e.y + SafeRound(e.offset * std::cos(ra));
    const std::string_view v = text.view();
    const size_t slash = v.find('/');
    dc.textOut(ox, oy, EngineTextToUtf8(v.substr(0, slash)));
    if (slash != std::string_view::npos) {
      // The part after the slash goes one baseline further along the same direction, so both lines
      // stay parallel.
      ox += SafeRound(r.StreetNameBaseline * std::sin(ra));
      oy += SafeRound(r.StreetNameBaseline * std::cos(ra));
      dc.textOut(ox, oy, EngineTextToUtf8(v.substr(slash + 1)));
    }
  }
  list.clear();
  dc.selectFont(oldFont);
  dc.setTextColour(oldColour);
  dc.setTextAlign(oldAlign);
  dc.setBackgroundMode(oldMode);
  ReportProgress(total);
}

}  // namespace mapengine
