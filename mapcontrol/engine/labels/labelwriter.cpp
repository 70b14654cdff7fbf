/*
 * Draws the text of labels and keeps the placed rectangles and drawn names that passes consult to
 * avoid clutter. WriteLabel picks a font and alignment, cuts the text into pieces and draws each
 * one, with HaloText when a halo is wanted. Small-font pieces go through LabelCollides first,
 * which both tests a box and records it, so asking twice about one box makes it collide with
 * itself. The lists live in the shared renderer state and carry over between calls until
 * clearLists empties them.
 */
#include "mapcontrol/engine/labels/labelwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/rendererstate.h"

namespace mapengine {
namespace {

using platform::Dc;
using platform::Rect;

// The search position of a rectangle in the placed list (ordered by top, then left).
size_t placedPosition(const std::vector<Rect>& list, int32_t top, int32_t left) {
  // Finds the first entry not ordered before (top, left), so a rectangle with an equal corner is
  // found at this very position, and the list's size comes back when every entry sorts earlier.
  const auto at = std::lower_bound(list.begin(), list.end(), std::pair{top, left}, [](const Rect& r, const auto& k) {
    return r.top != k.first ? r.top < k.first : r.left < k.second;
  });
  return size_t(at - list.begin());
}

// Whether the centres of the two rectangles lie closer on both axes than half the sum of their
// sizes (doubled on both sides, so it stays in integers).
bool overlaps(const Rect& a, const Rect& b) {
  // Spans 0..10 and 10..20 have doubled centres 10 and 30, which are 20 apart, and widths summing
  // to 20. As 20 < 20 fails, boxes that only touch do not overlap. The 64-bit sums cannot
  // overflow, and the absolute sizes let reversed corners count.
  const int64_t cxa = int64_t(a.left) + a.right, cxb = int64_t(b.left) + b.right;
  const int64_t cya = int64_t(a.top) + a.bottom, cyb = int64_t(b.top) + b.bottom;
  const int64_t wa = std::llabs(int64_t(a.right) - a.left), wb = std::llabs(int64_t(b.right) - b.left);
  const int64_t ha = std::llabs(int64_t(a.bottom) - a.top), hb = std::llabs(int64_t(b.bottom) - b.top);
  return std::llabs(cxa - cxb) < wa + wb && std::llabs(cya - cyb) < ha + hb;
}

struct StyleChoice {
  int font = LabelFontA;
  int align = platform::textalign::Left | platform::textalign::Top;
};

// For small style 1 the leading mark is removed from `text` itself, so it is neither measured nor
// drawn. It is looked for once, before the text is cut into pieces, and its alignment then holds
// for them all.
StyleChoice chooseStyle(int32_t style, ShortStr& text) {
  using namespace platform::textalign;
  StyleChoice c;
  switch (style & 15) {
    case 1:
      c.font = LabelFontC;
      if (text.at1(1) == '"' || text.at1(1) == '^') {
        c.align = (text.at1(1) == '"' ? Right : Centre) | Top;
        text = ShortStr(text.view().substr(1));
      }
      break;
    case 3: c.align = Right | Top; break;
    case 4:
      c.font = LabelFontC;
      c.align = Centre | Bottom;
      break;
    case 5: c.align = Centre | Top; break;
    case 10: c.font = LabelFontB; break;
    case 11:
      c.font = LabelFontB;
      c.align = Right | Top;
      break;
    default: break;
  }
  return c;
}

}  // namespace

LabelState& labelState() { return renderer().labels; }

// Names left from an earlier pass would make AlreadyDrawn answer true, and old rectangles would
// block new labels.
void LabelState::clearLists() {
  placed.clear();
  drawnNames.clear();
  places.clear();
  streets.clear();
  landmarks.clear();
  shields.clear();
}

int32_t SetLabelGap(int32_t gap) { return std::exchange(labelState().LabelGap, gap); }

// The eight shifted copies must come first, as the coloured text has to cover the white that falls
// inside its strokes. The text colour is left at `colour`.
void HaloText(Dc& dc, int32_t x, int32_t y, const std::string& text, platform::ColorRef colour) {
  static constexpr int kOffsets[8][2] = {{1, 1}, {-1, 1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {-1, -1}, {1, -1}};
  dc.setTextColour(renderState().BasicColors[15]);
  for (const auto& o : kOffsets) dc.textOut(x + o[0], y + o[1], text);
  dc.setTextColour(colour);
  dc.textOut(x, y, text);
}

void WriteLabel(Dc& dc, const ShortStr& textIn, int32_t x, platform::ColorRef colour, int32_t style, int32_t y) {
  RendererState& r = renderer();
  ShortStr text = textIn.cutTo(80);
  const StyleChoice choice = chooseStyle(style, text);
  const bool white = (style & 16) != 0;
  const platform::ColorRef ink = white ? renderState().BasicColors[15] : colour;
  const bool halo = !white && mapSettings().Shadows;

  // The font has to be selected before any piece is measured. The four old settings are put back
  // at the end, so callers find the context as they left it.
  const platform::Font oldFont = dc.selectFont(r.LabelFonts[size_t(choice.font)]);
  const platform::ColorRef oldColour = dc.setTextColour(ink);
  const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const int oldAlign = dc.setTextAlign(choice.align);

  auto writePart = [&](std::string_view part, int32_t py) {
    if (part.empty()) return;
    const std::string utf8 = EngineTextToUtf8(part);
    const platform::Size size = dc.textExtent(utf8);
    const Rect box{x - size.width / 2, py, x + size.width / 2, py + size.height};
    // The negative dy shrinks the tested box by 2 pixels at top and bottom, so closely stacked
    // lines may touch. A rejected piece does not stop the ones after it.
    if ((style & 15) == 1 && LabelCollides(box, 0, -2)) return;
    if (halo) {
      HaloText(dc, x, py, utf8, ink);
    } else {
      dc.setTextColour(ink);
      dc.textOut(x, py, utf8);
    }
  };

  // A '\' parts a two-part label, a '\r' two lines; each further separator starts another part.
  std::string_view rest = text.view();
  int32_t py = y;
  for (;;) {
    const size_t at = rest.find_first_of("\\\r");
    if (at == std::string_view::npos) {
      writePart(rest, py);
      break;
    }
    writePart(rest.substr(0, at), py);
    // The step is taken even when the piece was empty or left out, so later pieces keep their
    // places. With LabelMax at 12 a '\' moves down 18 pixels.
    py += rest[at] == '\\' ? SafeRound(1.5 * mapSettings().LabelMax) : r.LabelHeightB;
    rest = rest.substr(at + 1);
  }

  dc.setTextAlign(oldAlign);
  dc.setBackgroundMode(oldMode);
  dc.setTextColour(oldColour);
  dc.selectFont(oldFont);
}

bool LabelCollides(const Rect& rect, int32_t dx, int32_t dy) {
  auto& list = labelState().placed;
  if (list.empty()) {
    list.push_back(rect);
    return false;
  }
  const Rect inflated{rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
  const size_t at = placedPosition(list, inflated.top, inflated.left);
  // An equal top-left corner counts as a collision at once, whatever the sizes.
  if (at < list.size() && list[at].top == inflated.top && list[at].left == inflated.left) return true;
  const int32_t w = std::abs(inflated.right - inflated.left), h = std::abs(inflated.bottom - inflated.top);
  // Only entries whose tops lie near the box are compared: for top 100 and height 10, about 80 to
  // 110. `to` may equal the list's size, hence the second test in the loop.
  const size_t from = placedPosition(list, inflated.top - 2 * h, inflated.left - w);
  const size_t to = placedPosition(list, inflated.top + h, inflated.left + w);
  for (size_t i = from; i <= to && i < list.size(); ++i)
    if (overlaps(list[i], inflated)) return true;
  if (int(list.size()) < LabelState::kPlacedMax) list.insert(list.begin() + ptrdiff_t(at), rect);
  return false;
}

void RecordPlaced(const Rect& rect) {
  auto& list = labelState().placed;
  if (int(list.size()) >= LabelState::kPlacedMax) return;
  list.insert(list.begin() + ptrdiff_t(placedPosition(list, rect.top, rect.left)), rect);
}

bool AlreadyDrawn(const ShortStr& name) {
  auto& set = labelState().drawnNames;
  // Names that agree in their first 12 characters count as one: "Martin Luther King" and "Martin
  // Luther Ave" share the key "Martin Luthe".
  const ShortStr key = name.cutTo(LabelState::kDrawnNameKey);
  const auto at = std::lower_bound(set.begin(), set.end(), key,
                                   [](const ShortStr& a, const ShortStr& b) { return a.view() < b.view(); });
  if (at != set.end() && *at == key) return true;
  if (int(set.size()) < LabelState::kDrawnNamesMax) set.insert(at, key);
  return false;
}

bool SplitLabel(const ShortStr& text, ShortStr& first, ShortStr& second) {
  const int n = text.size();
  if (text.at1(2) == ' ' && text.at1(4) == ' ') return false;
  auto breaks = [&](int pos) { return text.at1(pos) == ' ' || text.at1(pos) == '-'; };
  const int m = n / 2;
  int forward = 0, backward = 0;
  for (int p = std::max(m, 1); p <= n && !forward; ++p)
    if (breaks(p)) forward = p;
  for (int p = m; p >= 2 && !backward; --p)
    if (breaks(p)) backward = p;
  if (!forward && !backward) return false;
  // The nearer break wins and a tie goes forward. "Saint Mary Village" has 18 characters and
  // middle 9, with breaks at 11 and 6, so it splits at 11 into "Saint Mary" and "Village". The
  // break character itself is dropped, even a '-'.
  const int at = !backward || (forward && forward - m <= m - backward) ? forward : backward;
  const ShortStr a(text.view().substr(0, size_t(at - 1)));
  const ShortStr b(text.view().substr(size_t(at)));
  // A short half refuses the split outright; the break on the other side is not tried.
  if (a.size() < 4 || b.size() < 4) return false;
  first = a;
  second = b;
  return true;
}

void FrameLabelRects(Dc& dc) {
  const platform::Brush black = platform::stockBrush(platform::StockObject::BlackBrush);
  for (const Rect& r : labelState().placed) dc.frameRect(r.normalized(), black);
}

}  // namespace mapengine
