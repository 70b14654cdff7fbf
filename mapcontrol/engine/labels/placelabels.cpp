/*
 * Decides which place names a view shows, finds room for them and draws them once the layers are
 * done. OfferPlaceName turns a population into a one-character mark through PlaceNameText and
 * hands the text to QueuePlaceLabel, which measures it, tries a few positions and stores the first
 * free one in the shared place list. DrawPlaceLabels later reads that list from top to bottom; for
 * each entry PlaceLabelKind turns the mark back into a number that selects the marker and the text
 * style.
 */
#include "mapcontrol/engine/labels/placelabels.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/labels/shields.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;

// The position of a character in this string is its kind number, which PlaceMarker and
// DrawPlaceLabel switch on, so the order must not change.
constexpr std::string_view kKindCharacters = "*+&$%@#!~?<>. ";
constexpr std::string_view kPrefixCharacters = "*+$#%&@^?<>. ";

bool coarserThan(double miles) { return CurView().ScaleX < ScaleForMiles(miles); }

bool oneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

int16_t small16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

platform::Size measure(Dc& dc, std::string_view text) {
  return text.empty() ? platform::Size{0, 0} : dc.textExtent(EngineTextToUtf8(text));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

}  // namespace

// Negative populations skip the scale test and are kept at every scale. For the others the limits
// add up: a place of 12000 is left out once the view is coarser than 50 miles, while one of 15000
// stays until it is coarser than 100. On false the label is left untouched.
bool PlaceNameText(const ShortStr& text, int32_t p, ShortStr& label) {
  if (p >= 0) {
    if ((coarserThan(100) && p < 25000) || (coarserThan(50) && p < 15000) || (coarserThan(25) && p < 10000) ||
        (coarserThan(5) && p < 500))
      return false;
  }
  // A place of 12000 gets "!", which PlaceLabelKind reads back as kind 7. A special text that
  // already starts with "*" keeps that as its mark.
  const char* prefix = p < 0        ? (text.at1(1) == '*' ? "" : "@")
                       : p == 0     ? " "
                       : p < 500    ? "."
                       : p < 10000  ? "&"
                       : p < 50000  ? "!"
                       : p < 100000 ? "~"
                       : p < 300000 ? "%"
                                    : "+";
  label = ShortStr(prefix) + text;
  return true;
}

void OfferPlaceName(Dc& dc, const ShortStr& text, int32_t population, int32_t x, int32_t y) {
  ShortStr label;
  if (PlaceNameText(text, population, label)) QueuePlaceLabel(dc, label, x, y);
}

void QueuePlaceLabel(Dc& dc, const ShortStr& textIn, int32_t x, int32_t y) {
  LabelState& L = labelState();
  RendererState& r = renderer();
  if (int(L.places.size()) >= LabelState::kPlaceLabelsMax) return;
  ShortStr text = textIn.cutTo(80);
  if (text.empty()) return;
  const char c = text[0];
  bool small = false;
  // Texts marked "#" or "?" keep their capitals as given.
  if (c != '#' && c != '?') {
    text = ProperCase(text);
    small = coarserThan(100);
  }
  if (oneOf(c, " !#&.")) small = true;
  if (c == '?') small = false;
  // The first character of a prefixed text is its kind, not part of the name.
  if (AlreadyDrawn(oneOf(c, kPrefixCharacters) ? ShortStr(text.view().substr(1)) : text)) return;

  // The font has to be selected before measuring, since the width and height below decide where
  // the label fits. It is put back before the search for a place starts.
  const platform::Font oldFont = dc.selectFont(r.LabelFonts[small ? LabelFontB : LabelFontA]);
  const int32_t g = measure(dc, "0").width;
  const ShortStr body(text.view().substr(1));
  int32_t w = 0, h = 0;
  ShortStr first, second;
  // A long name that splits is stored as two lines joined by a carriage return, with the mark in
  // front again. Its box is as wide as the wider line and twice the taller line high.
  if (body.size() > 8 && SplitLabel(body, first, second)) {
    const platform::Size a = measure(dc, first.view()), b = measure(dc, second.view());
    text = ShortStr(std::string_view(&c, 1)) + first + "\r" + second;
    w = std::max(a.width, b.width);
    h = 2 * std::max(a.height, b.height);
  } else {
    const platform::Size s = measure(dc, body.view());
    w = s.width;
    h = s.height;
  }
  dc.selectFont(oldFont);

  const int32_t spacing = mapSettings().LabelSpacing;
  PlaceLabelEntry e;
  bool placed = false;
  if (c == '?') {
    // State names try the anchor's own height first, then a quarter of the text height up and
    // down. Here lx holds the horizontal centre, whereas the other labels store their left edge.
    for (int32_t top : {y, y - h / 4, y + h / 4}) {
      if (LabelCollides({x - w / 2, top, x + w / 2, top + h}, 2 * spacing, spacing)) continue;
      e.lx = small16(x);
      e.ly = small16(top);
      placed = true;
      break;
    }
  } else {
    // Names whose first letter has an even code only go to the left of their anchor.
    const bool leftOnly = text.size() < 2 || (text.byte(1) & 1) == 0;
    // Side 0 is right of the anchor, side 1 left. With x = 100, w = 60 and g = 6 the text spans
    // 106..166 or 34..94. "A" (65) may try both sides, "B" (66) just the left.
    for (int side = leftOnly ? 1 : 0; side < 2 && !placed; ++side) {
      const int32_t left = side == 0 ? x + g : x - w - g;
      for (int32_t top : {y - h / 2, y - h / 4, y + h / 4}) {
        if (LabelCollides({left - g, top, left + w + g, top + h}, 2 * spacing, spacing)) continue;
        e.lx = small16(left);
        e.ly = small16(top);
        placed = true;
        break;
      }
    }
  }
  if (!placed) return;
  e.text = text;
  e.small = small;
  e.ax = small16(x);
  e.ay = small16(y);
  e.w = small16(w);
  e.h = small16(h);
  // Sorted by top edge; labels with equal tops keep the order in which they came.
  const auto at = std::upper_bound(L.places.begin(), L.places.end(), e.ly,
                                   [](int16_t ly, const PlaceLabelEntry& p) { return ly < p.ly; });
  L.places.insert(at, e);
  // The box covers the marker's surroundings, nine units each way around the anchor.
  RecordPlaced({x - 4, y - 4, x + 5, y + 5});
}

int32_t PlaceLabelKind(ShortStr& text) {
  const size_t k = text.empty() ? std::string_view::npos : kKindCharacters.find(text[0]);
  if (k != std::string_view::npos) {
    text = ShortStr(text.view().substr(1));
    return int32_t(k);
  }
  // The last word decides; a two-line label's second line is a word of its own.
  const std::string_view v = text.view();
  // "Oak Village" gives kind 2 and leaves "Oak"; a lone "Village" has no blank before it, so it
  // stays whole with kind 7.
  const size_t blank = v.find_last_of(" \r");
  if (blank == std::string_view::npos) return 7;
  const std::string_view word = v.substr(blank + 1);
  int32_t kind = 0;
  if (equalsIgnoringCase(word, "City") || equalsIgnoringCase(word, "Cdp"))
    kind = 1;
  else if (equalsIgnoringCase(word, "Village"))
    kind = 2;
  else if (equalsIgnoringCase(word, "Township"))
    kind = 3;
  else
    return 7;
  text = ShortStr(v.substr(0, blank));
  return kind;
}

void DrawPlaceLabel(Dc& dc, const PlaceLabelEntry& e) {
  LabelState& L = labelState();
  ShortStr text = e.text;
  int32_t kind = PlaceLabelKind(text);
  if (kind != 9) PlaceMarker(dc, kind, e.ax, e.ay);
  bool small = e.small;
  // A state text with a leading 5 turns into a small label of kind 8. The marker was decided
  // above, so it still gets none, and it also misses the wide gap used for state names.
  if (kind == 9 && text.at1(1) == '5') {
    kind = 8;
    small = true;
  }
  if (text.at1(1) >= '0' && text.at1(1) <= '9') text = ShortStr(text.view().substr(1));
  const int32_t style = kind == 9 ? 5 : small ? 10 : 2;
  int32_t lx = e.lx;
  // The marker of kind 6 is 48 units wide, so the text moves 8 further away from the anchor on
  // whichever side it stands.
  if (kind == 6) lx += lx >= e.ax ? 8 : -8;
  const platform::ColorRef colour = CodeToColor(kind == 8 ? 2 : L.PlaceLabelColour);
  const int32_t gap = kind == 9 ? SetLabelGap(100) : L.LabelGap;
  WriteLabel(dc, text, lx, colour, style, e.ly);
  SetLabelGap(gap);
}

void DrawPlaceLabels(Dc& dc) {
  LabelState& L = labelState();
  const int32_t gap = SetLabelGap(9);
  for (const PlaceLabelEntry& e : L.places) DrawPlaceLabel(dc, e);
  L.places.clear();
  SetLabelGap(gap);
}

}  // namespace mapengine
