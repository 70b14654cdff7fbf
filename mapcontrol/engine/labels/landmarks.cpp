/*
 * Collects landmark names while the layers are drawn and paints them afterwards with their icons.
 * AddLandmarkLabel keeps the shared landmark list sorted by text, so a repeated name is found by
 * binary search and just moved. DrawLandmarks walks that list, takes off the leading icon byte,
 * lets DrawLandmarkIcon paint the cell and WriteLabel the name, then empties the list. Icons go
 * through a mask on screen and through filled rectangles when printing.
 */
#include "mapcontrol/engine/labels/landmarks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "platform/draw/dcpainter.h"

namespace mapengine {
namespace {

using platform::Dc;

int16_t small16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// With x = 100 the left edge is 276 and the right edge 276 + 48 = 324, which are 92 and 108 in the
// caller's units, so the icon is centred on x. The saved level brings the caller's mapping back at
// the end.
void printIcon(Dc& dc, const platform::Bitmap& strip, int32_t x, int32_t y, int sx, int sy) {
  const int level = dc.save();
  const platform::Point org = dc.windowOrg();
  if (dc.mapMode() == platform::MapMode::Text) {
    // A text mapping ignores extents: the same three-to-one mapping in a scaled one.
    dc.setMapMode(platform::MapMode::Anisotropic);
    dc.setWindowExt(3, 3);
    dc.setViewportExt(1, 1);
  } else {
    const platform::Size ext = dc.windowExt();
    dc.setWindowExt(3 * ext.width, 3 * ext.height);
  }
  // The origin is tripled along with the extents; otherwise 3 * x would not land where x did
  // before.
  dc.setWindowOrg(3 * org.x, 3 * org.y);
  const int32_t left = 3 * x - 24, top = 3 * y - 24;
  for (int row = 0; row < 24; ++row) {
    int start = 0;
    // Neighbouring pixels of one colour share a rectangle: five red pixels followed by nineteen
    // white ones cost a single fill.
    while (start < 24) {
      const platform::ColorRef c = strip.pixel(sx + start, sy + row);
      int end = start + 1;
      while (end < 24 && strip.pixel(sx + end, sy + row) == c) ++end;
      if (c != platform::colors::white)
        dc.fillRect({left + 2 * start, top + 2 * row, left + 2 * end, top + 2 * row + 2}, platform::Brush::solid(c));
      start = end;
    }
  }
  dc.restore(level);
}

}  // namespace

void AddLandmarkLabel(const ShortStr& textIn, int32_t x, int32_t y) {
  auto& list = labelState().landmarks;
  const ShortStr text = textIn.cutTo(80);
  const auto at = std::lower_bound(list.begin(), list.end(), text, [](const LandmarkLabelEntry& e, const ShortStr& t) {
    return e.text.view() < t.view();
  });
  if (at != list.end() && at->text == text) {
    at->x = small16(x);
    at->y = small16(y);
    return;
  }
  // A full list turns away new names only; a name already held has been moved above.
  if (int(list.size()) >= LabelState::kLandmarkLabelsMax) return;
  LandmarkLabelEntry e;
  e.x = small16(x);
  e.y = small16(y);
  e.text = text;
  list.insert(at, e);
}

void DrawLandmarks(Dc& dc) {
  LabelState& L = labelState();
  const platform::ColorRef black = renderState().BasicColors[0];
  const platform::ColorRef oldColour = dc.setTextColour(black);
  const int32_t gap = SetLabelGap(10);
  for (const LandmarkLabelEntry& e : L.landmarks) {
    ShortStr text = e.text.cutTo(50);
    int32_t y = e.y;
    // The byte is still part of the 50-character cut, so a text with an icon shows at most 49
    // characters. Bytes above the icon range are ordinary text and stay.
    const int n = text.empty() ? -1 : text.byte(0);
    if (n >= 1 && n <= LabelState::kIconCount) {
      DrawLandmarkIcon(dc, e.x, e.y, n);
      text = ShortStr(text.view().substr(1));
      y += 12;
    } else if (n == 0) {
      text = ShortStr(text.view().substr(1));
    }
    WriteLabel(dc, ShortStr("^") + text, e.x, black, 1, y);
  }
  L.landmarks.clear();
  SetLabelGap(gap);
  dc.setTextColour(oldColour);
}

void DrawLandmarkIcon(Dc& dc, int32_t x, int32_t y, int32_t n) {
  const LabelState& L = labelState();
  const int32_t a = std::abs(n);
  if (L.iconStrip.isNull() || L.iconMask.isNull() || a == 0 || a > LabelState::kIconCount) return;
  // Icon 10 has column 9 / 8 = 1 and row 9 % 8 = 1.
  const int sx = ((a - 1) / 8) * LabelState::kIconCell, sy = ((a - 1) % 8) * LabelState::kIconCell;
  if (renderState().options.Printing) {
    printIcon(dc, L.iconStrip, x, y, sx, sy);
    return;
  }
  constexpr int c = LabelState::kIconCell;
  const std::unique_ptr<Dc> mask = platform::createMemoryDc(), icons = platform::createMemoryDc(),
                            work = platform::createMemoryDc();
  mask->selectBitmap(L.iconMask);
  icons->selectBitmap(L.iconStrip);
  work->selectBitmap(platform::Bitmap::create(c, c, platform::Bitmap::Format::Rgb32));
  // The mask blackens the icon's pixels on the map ...
  const platform::ColorRef oldText = dc.setTextColour(platform::colors::black);
  const platform::ColorRef oldBack = dc.setBackgroundColour(platform::colors::white);
  // A monochrome source takes the target's text colour for 0 bits and its background colour for 1
  // bits, so the AND clears the icon's pixels and keeps the map around them.
  dc.bitBlt(x - c / 2, y - c / 2, c, c, *mask, sx, sy, platform::BlitOp::SrcAnd);
  // ... and the icon is ORed on: alone (its other pixels black) or on its white square.
  work->setTextColour(platform::colors::white);
  work->setBackgroundColour(platform::colors::black);
  if (n > 0) {
    // With the two colours swapped on the work bitmap the mask arrives inverted, white under the
    // icon and black around it. The AND then keeps just the icon's colours, and ORing black leaves
    // the map unchanged.
    work->bitBlt(0, 0, c, c, *mask, sx, sy, platform::BlitOp::SrcCopy);
    work->bitBlt(0, 0, c, c, *icons, sx, sy, platform::BlitOp::SrcAnd);
  } else {
    work->bitBlt(0, 0, c, c, *icons, sx, sy, platform::BlitOp::SrcCopy);
  }
  dc.bitBlt(x - c / 2, y - c / 2, c, c, *work, 0, 0, platform::BlitOp::SrcPaint);
  dc.setBackgroundColour(oldBack);
  dc.setTextColour(oldText);
}

}  // namespace mapengine
