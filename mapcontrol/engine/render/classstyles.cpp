/*
 * Works out, for the current view and kind of file, which feature classes are drawn and in what
 * line style and fill, and turns colour codes into colours. ComputeZoomThresholds has to run
 * first, since SetupClassStyles compares the view's scale with the stored thresholds and label
 * limits. ClassVisible then reads the resulting switches for a record, while the drawing code
 * reads the class styles. The list of code colours outlasts a pass: its marks are cleared, set
 * again by CodeColor while drawing, and then used to drop the codes not met.
 */
#include "mapcontrol/engine/render/classstyles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

// A StateColors word with this bit set holds a fill colour index in its other bits. The bit lies
// above the 24 bits that a COLORREF uses for red, green and blue.
constexpr uint32_t kStateFillRef = 1u << 27;
constexpr int kUnderlayClasses[] = {7, 19};

ClassStyle& style(int c) { return featureClasses().ClassStyles[size_t(c)]; }

void setOn(int c, bool on) { renderer().ClassOn[size_t(c)] = on ? 1 : 0; }

// The first zoom limit (the window start) of a map file name.
double firstZoomLimit(const char* name) {
  // Preset to 0: if the lookup writes nothing, a test such as s >= limit passes for any positive
  // scale.
  double start = 0, end = 0;
  mapFiles().MapFileZoomWindow(ShortStr(name), start, end);
  return start;
}

}  // namespace

void ComputeZoomThresholds() {
  RendererState& r = renderer();
  for (size_t k = 0; k < r.ZoomThresholds.size(); ++k)
    r.ZoomThresholds[k] = ScaleForMiles(r.settings.ZoomDistances[k]);
  const MapSettings& s = mapSettings();
  r.L1 = ScaleForMiles(s.LabelDistance1);
  r.L2 = ScaleForMiles(s.LabelDistance2);
}

// Only turns classes off. It runs near the end of SetupClassStyles because step 15 turns on the
// whole table for layer and highway net files, which would undo the layer switches.
void ApplyLayerFlags() {
  RendererState& r = renderer();
  const auto& layerOn = engine().LayerOn;
  r.ClassOn[0] = 0;
  for (size_t i = 1; i <= 40; ++i)
    if (!layerOn[i]) r.ClassOn[i] = 0;
}

// Later steps overwrite switches and styles set by earlier ones, so their order is part of the
// rules. A larger ScaleX is a finer view, so s < T[k] means the view is still too coarse for the
// class.
void SetupClassStyles() {
  RendererState& r = renderer();
  FeatureClasses& f = featureClasses();
  const MapSettings& set = mapSettings();
  const MapFiles& files = mapFiles();
  const RenderState& rs = renderState();
  const TViewRec& view = CurView();
  const double s = view.ScaleX;
  const auto& T = r.ZoomThresholds;
  const bool pointFile = r.fileKind == FkPoint;
  // Scales are compared as computed, so that a view set to m miles per inch is "at m", not finer.
  auto S = [](double miles) { return ScaleForMiles(miles); };

  // 1, 2
  r.MonoPrint = set.BlackWhite && rs.options.Printing;
  const double marks[6] = {500, 250, 100, 50, 25, 5};
  for (size_t i = 0; i < 6; ++i) r.ScaleMarks[i] = S(marks[i]);
  const double s500 = r.ScaleMarks[0], s250 = r.ScaleMarks[1];
  const double s50 = r.ScaleMarks[3], s25 = r.ScaleMarks[4], s5 = r.ScaleMarks[5];
  // 3
  r.ClassOn.fill(1);
  // 4
  const int count = std::clamp(f.ClassCount, 0, 255);
  // The low four bits of Kind are the line style code and 16 asks for a casing: 20 is code 4 with
  // casing, 30 is code 14 with casing.
  for (int c = 1; c <= count; ++c) style(c).Kind = 0;
  style(5).Kind = style(6).Kind = style(30).Kind = 0;
  style(28).Kind = 2;
  // 5
  style(9).Style = 0x000C;
  style(10).Style = 0x040E;
  style(28).Style = r.MonoPrint ? 0 : style(9).Style;
  // 6
  style(9).Kind = 20;
  style(31).Style = style(9).Style;
  style(31).Kind = style(9).Kind;
  style(11).Kind = style(12).Kind = 1;
  // 7
  if (s > s5) {
    style(10).Kind = 20;
    style(11).Kind = style(12).Kind = 2;
  } else if (s >= s25) {
    style(10).Kind = 19;
  } else {
    style(10).Kind = 1;
  }
  style(32).Style = style(10).Style;
  style(32).Kind = style(10).Kind;
  // Whole copies taken here, so the wide street styles that step 13 may give 11 and 12 do not
  // reach 34 and 35.
  style(34) = style(11);
  style(35) = style(12);
  // 8
  style(17).Kind = 15;
  style(18).Kind = style(23).Kind = style(24).Kind = style(25).Kind = 0;
  style(36).Style = style(23).Style;
  setOn(36, true);
  // 9
  r.NamesWide = s > 1.5 * r.L2;
  r.NamesClose = s > r.L2;
  r.NamesMid = s > r.L1;
  // 10
  if (s < T[6]) setOn(11, false), setOn(12, false);
  if (s < T[8]) setOn(23, false);
  if (s < T[9]) setOn(24, false);
  if (s < T[10]) setOn(17, false);
  if (s < T[11]) setOn(18, false);
  if (s < T[7]) {
    for (int c : {13, 14, 15, 19}) setOn(c, false);
  }
  // 11
  if (s < T[12] * 0.0625) {
    style(28).Kind = 1;
    setOn(4, false);
  } else {
    style(28).Kind = 3;
  }
  // 12
  setOn(33, s > S(200));
  setOn(30, false);
  if (s >= T[0]) setOn(28, false);
  // 13
  r.StreetsWide = false;
  // Each row is class, Style, Kind. Setting StreetsWide here also makes step 18 leave CasingOn
  // off.
  auto wide = [&](std::initializer_list<std::array<int, 3>> rows) {
    r.StreetsWide = true;
    for (const auto& row : rows) {
      style(row[0]).Style = uint16_t(row[1]);
      style(row[0]).Kind = int16_t(row[2]);
    }
  };
  if (s > T[13]) {
    wide({{9, 0x1C, 30}, {10, 0x1E, 30}, {11, 0x4F, 30}, {12, 0x4F, 30}, {13, 0x4F, 28}, {14, 0x4F, 28}});
  } else if (s > T[13] * 0.5) {
    wide({{9, 0x4F, 30}, {10, 0x1E, 30}, {11, 0x2F, 30}, {12, 0x2F, 30}, {13, 0x1F, 20}, {14, 0x1F, 20}});
  }
  // 14
  if (s < T[2]) setOn(7, false);
  if (s < T[4]) setOn(9, false), setOn(10, false);
  style(26).Kind = 0;
  r.ClassOn[26] = r.ClassOn[23];
  // 15
  if (r.fileKind == FkLayer || r.fileKind == FkHighwayNet) r.ClassOn.fill(1);
  // 16
  r.CoarseCounty = s >= s25;
  // 17
  r.PointState50 = false;
  if (pointFile) {
    r.PointState50 = s > s50;
    // Undoes the scale rules above for these classes; the tests below then switch some off again
    // once the view reaches the start of a layer file's zoom window.
    for (int c : {1, 2, 3, 23}) setOn(c, true);
    const LayerSwitches& l = files.layers;
    if (l.states && s >= firstZoomLimit("M95")) setOn(1, false), setOn(2, false);
    if (l.counties) {
      if (s >= firstZoomLimit("M93")) setOn(2, false);
    } else {
      setOn(2, s <= s25);
    }
    if (l.hydrography && s >= firstZoomLimit("M94")) setOn(23, false), setOn(25, false);
    setOn(28, s > s500 && s <= s25);
    for (int c = 9; c <= 12; ++c) r.ClassOn[size_t(c)] = r.ClassOn[28];
    if (l.highways && s >= firstZoomLimit("G99")) {
      for (int c : {28, 33, 9, 10, 11, 12}) setOn(c, false);
    }
  }
  // 18
  for (int c = 1; c <= 40; ++c) {
    ClassStyle& cs = style(c);
    cs.CasingOn = (cs.Kind & 16) && !r.StreetsWide ? 1 : 0;
    cs.SolidPen = cs.Kind > 2 && c != 2 ? 1 : 0;
  }
  if (pointFile) style(11).SolidPen = style(12).SolidPen = 1;
  // 19 (COLORREF values: blue in the high byte)
  const auto& palette = set.Palette;
  // A fill of 0 means no fill of its own: DrawShape then chooses by class instead of filling with
  // this colour.
  for (int c = 1; c <= 40; ++c) {
    uint32_t fill = 0;
    if (r.MonoPrint) {
      switch (c) {
        case 7: fill = 0xFCFCFC; break;
        case 19: fill = 0xF7F7F7; break;
        case 23: case 24: case 25: case 36: fill = 0x7F7F7F; break;
        case 26: case 29: fill = 0xFEFEFE; break;
        default: break;
      }
    } else {
      switch (c) {
        case 7: fill = 0x8C8C8C; break;
        case 19: fill = palette[0]; break;
        case 23: case 25: case 36: fill = palette[1]; break;
        case 24: fill = 0x7F3F7F; break;
        case 20: case 27: fill = 0x007F7F; break;
        case 22: fill = 0x7F007F; break;
        case 26: fill = 0x7F7F00; break;
        case 29: fill = 0x80FFFF; break;
        default: break;
      }
    }
    style(c).FillColor = fill;
  }
  // 20
  if (r.MonoPrint) {
    // Keeps only two pens, judged by the low four bits: 0x040E has 14 there and becomes 15, while
    // 0x4 becomes 0. The high byte goes too, so no second pen colour is left.
    for (int c = 1; c <= 40; ++c) style(c).Style = (style(c).Style & 15) > 8 ? 15 : 0;
  }
  // 21
  if (r.ClassOn[5]) setOn(30, false);
  if (r.settings.UnderlayLoaded && set.Underlay) {
    for (int c : kUnderlayClasses) setOn(c, false);
  }
  setOn(6, true);
  // 22
  if (pointFile) {
    // Copies CasingOn, SolidPen and FillColor as well, so this has to come after the steps that
    // compute them.
    style(9) = style(28);
    style(10).Kind = 1;
    style(10).Style = 4;
  }
  // 23
  if (r.fileKind == FkHighwayNet && files.layers.highways) {
    for (int c = 9; c <= 12; ++c) setOn(c, false);
    const double z = firstZoomLimit("G99");
    if (s >= z) {
      setOn(9, true);
      setOn(10, true);
      // Classes 11 and 12 come on here only for a high enough Top; elsewhere they wait until the
      // scale passes twice the limit.
      if (view.Top >= 849059) setOn(11, true), setOn(12, true);
    }
    if (s > 2 * z) setOn(11, true), setOn(12, true);
    setOn(13, false);
    setOn(14, false);
  }
  // 24
  setOn(16, s > s250);
  // 25
  ApplyLayerFlags();
  // 26
  r.DrawView = view;
  files.ViewTestRect(r.DrawView.Left, r.DrawView.Bottom, r.DrawView.Right, r.DrawView.Top);
}

// NameThisRecord is set even when the answer is false, so a caller testing a second code must save
// and restore it. AllClasses and ZFile skip the class range test as well as the switches.
bool ClassVisible(int32_t& code) {
  RendererState& r = renderer();
  const int32_t cls = featureClasses().FeatureClass[size_t(code & 255)];
  code = cls;
  r.NameThisRecord = r.NamesClose || (cls >= 8 && cls <= 11 && r.NamesMid);
  if (r.settings.AllClasses || r.ZFile) return true;
  return cls >= 0 && cls <= 40 && r.ClassOn[size_t(cls)] != 0;
}

platform::ColorRef CodeToColor(int32_t code) {
  if (code < 0) return renderState().BasicColors[0];
  // A Style word of 0x040E, for example, gives basic colour 14.
  if (code > 113) return renderState().BasicColors[size_t(code & 15)];
  if (code >= 42) return StateFill(code - 41);
  return ColorOfCode(code);
}

platform::ColorRef StateFill(int32_t areaCode) {
  if (areaCode < 1 || areaCode > 71) return platform::ColorRef(0xFFFFFF);
  const uint32_t v = mapSettings().StateColors[size_t(areaCode - 1)];
  if (v & kStateFillRef) return FillColor(int32_t(v & ~kStateFillRef) + 1);
  return platform::ColorRef(v);
}

platform::ColorRef MonoColor(platform::ColorRef rgb, int32_t factor) {
  if (!mapSettings().BlackWhite) return rgb;
  const uint32_t v = rgb.value();
  const int32_t R = int32_t(v & 0xFF), G = int32_t((v >> 8) & 0xFF), B = int32_t((v >> 16) & 0xFF);
  // The weights add up to 100, so white stays 255. Red 48, green 255, blue 0 gives 9255 / 100 =
  // 92, and a factor of 138 then lifts it by 20 to 112.
  int32_t g = (60 * R + 25 * G + 15 * B) / 100;
  if (g != 0) g = std::clamp(g + 2 * (factor - 128), 1, 255);
  return platform::ColorRef::rgb(g, g, g);
}

int16_t PixelsToUnits(double d) {
  const TViewRec& v = CurView();
  // A zero or non-finite scale has no distance in map units.
  if (!(std::isfinite(v.ScaleX) && std::isfinite(v.ScaleY)) || v.ScaleX == 0 || v.ScaleY == 0 || !std::isfinite(d))
    return 0;
  // With d = 10, ScaleX 0.5 and ScaleY 0.4 the quotients are 20 and 25, and the result is 20. The
  // clamp below keeps large results from wrapping in 16 bits.
  const double a = std::trunc(d / v.ScaleY), b = std::trunc(d / v.ScaleX);
  const double m = std::min(a, b);
  return int16_t(std::clamp<double>(std::nearbyint(m), std::numeric_limits<int16_t>::min(),
                                    std::numeric_limits<int16_t>::max()));
}

// An entry packs the code in its low 24 bits, the colour number in bits 24 to 27 and the seen mark
// in bit 31. The list stays sorted by code, which the binary search needs.
platform::ColorRef CodeColor(int32_t code) {
  RendererState& r = renderer();
  auto& list = r.codeColors;
  const uint32_t key = uint32_t(code) & 0xFFFFFF;
  auto at = std::lower_bound(list.begin(), list.end(), key,
                             [](uint32_t e, uint32_t k) { return (e & 0xFFFFFF) < k; });
  int32_t number = 0;
  if (at != list.end() && (*at & 0xFFFFFF) == key) {
    *at |= 0x80000000u;
    number = int32_t((*at >> 24) & 15);
  } else if (int32_t(list.size()) < RendererState::kCodeColorsMax) {
    // Numbers run 1 to 6 and start again: the seventh entry gets 1.
    number = int32_t(list.size() % 6) + 1;
    list.insert(at, key | (uint32_t(number) << 24) | 0x80000000u);
  } else if (at != list.end()) {
    *at |= 0x80000000u;
    // With the list full, an unknown code borrows the number of the next higher code; past the
    // last entry it gets 100, which ends as FillColor(11).
    number = int32_t((*at >> 24) & 15);
  } else {
    number = 100;
  }
  const int32_t k = (number - 1) % 18;
  return FillColor(2 + k);
}

void ClearCodeColorMarks() {
  for (uint32_t& e : renderer().codeColors) e &= ~0x80000000u;
}

// Removal keeps the remaining entries in order, so the list stays fit for the binary search.
void DropUnseenCodeColors() { std::erase_if(renderer().codeColors, [](uint32_t e) { return !(e & 0x80000000u); }); }

ShortStr SpaceOut(const ShortStr& text) {
  ShortStr out;
  for (int i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 < text.size()) out += ' ';
  }
  // 40 characters spread to 79 and fit; 41 would make 81 and lose the last one.
  return out.cut(80);
}

}  // namespace mapengine
