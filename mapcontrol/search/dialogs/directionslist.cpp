/*
 * Lays out and paints rows of a driving-directions list and formats its totals. A row is one
 * TAB-separated string whose fields stand in the order of kColumns. DirectionColumnWidths turns
 * the switches into widths, by which DrawDirectionsRow places the cells. A CR in the row means two
 * text lines for the height and for the drawing alike, so the two functions must agree on it.
 */
#include "mapcontrol/search/dialogs/directionslist.h"

#include <cmath>
#include <vector>

#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/dialogs/formsupport.h"

namespace mapsearch {

namespace {

struct Column {
  const char* caption;
  int width;
};
// The index is also the field's index in a row, so columns cannot be reordered here alone: the
// unit captions and the road-class mark go by these numbers.
constexpr Column kColumns[kDirectionColumns] = {{" #", 24},      {"T", 12},   {" Directions", 216}, {" Name", 80},
                                                {" Time", 48},   {"Mile", 40}, {"Mph", 32},         {" Dir", 24},
                                                {" Position", 80}, {" .", 8}};

}  // namespace

const char* DirectionColumnCaption(int column, bool km) {
  if (column < 0 || column >= kDirectionColumns) return "";
  if (km && column == 5) return "Km";
  if (km && column == 6) return "Kph";
  return kColumns[column].caption;
}

int DirectionColumnWidth(int column) { return column >= 0 && column < kDirectionColumns ? kColumns[column].width : 0; }

// Column c is ruled by switch c + 1, so entry 0 is not read: a zero in switches[2] hides the "T"
// column.
std::array<int, kDirectionColumns> DirectionColumnWidths(const std::array<uint8_t, 11>& switches) {
  std::array<int, kDirectionColumns> w{};
  for (int c = 0; c < kDirectionColumns; ++c) w[size_t(c)] = switches[size_t(c + 1)] ? kColumns[c].width : 0;
  return w;
}

// With a text height of 14, a row holding CR is 14 * 25 / 10 = 35 high and any other 16.
int DirectionsRowHeight(std::string_view row, int textHeight) {
  // A one-line row keeps a pixel of the cell's frame above and below its text, which is drawn a
  // pixel below the row's top: as high as the text alone, its last line was cut off.
  return row.find('\r') != std::string_view::npos ? textHeight * 25 / 10 : textHeight + 2;
}

// Goes by the first two characters, so "A41" is drawn as "A4". Codes not listed, an empty one too,
// get the cyan bar.
ClassBar ClassBarOf(std::string_view t) {
  using platform::ColorRef;
  const ColorRef black = ColorRef::rgb(0, 0, 0), maroon = ColorRef::rgb(128, 0, 0);
  const std::string_view k = t.substr(0, 2);
  if (k == "A1") return {black, ColorRef::rgb(255, 0, 0), 3};
  if (k == "A2") return {black, ColorRef::rgb(255, 255, 0), 3};
  if (k == "A3") return {maroon, maroon, 2};
  if (k == "A4" || k == "A0") return {maroon, maroon, 1};
  if (k == "A6") return {ColorRef::rgb(0, 128, 0), ColorRef::rgb(0, 128, 0), 1};
  return {ColorRef::rgb(0, 255, 255), ColorRef::rgb(0, 255, 255), 1};
}

void DrawDirectionsRow(platform::Dc& dc, const platform::Rect& rect, std::string_view row, int index, bool selected,
                       const std::array<int, kDirectionColumns>& widths) {
  using platform::ColorRef;
  const ColorRef back = selected ? kDirectionsSelected : (index % 2 ? kDirectionsStripe : platform::colors::white);
  dc.fillRect(rect, platform::Brush::solid(back));
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextColour(selected ? platform::colors::white : platform::colors::black);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  const std::vector<std::string> f = splitFields(row);
  const platform::Brush silver = platform::Brush::solid(ColorRef::rgb(192, 192, 192));
  int x = rect.left;
  for (int c = 0; c < kDirectionColumns; ++c) {
    const int w = widths[size_t(c)];
    // A hidden column leaves x alone, so the next ones close up, while c still picks the right
    // field.
    if (w <= 0) continue;
    const platform::Rect cell{x, rect.top, x + w, rect.bottom};
    x += w;
    dc.frameRect(cell, silver);
    if (size_t(c) >= f.size()) continue;
    std::string text = f[size_t(c)];
    if (c == 1) {
      // The road-class mark instead of its code.
      const ClassBar bar = ClassBarOf(text);
      // The middle of the 12-pixel column. A half-width of 3 fills cx - 3 to cx + 3 and leaves one
      // pixel of the outer colour on either side of the inner one.
      const int cx = cell.left + 6;
      dc.fillRect({cx - bar.halfWidth, cell.top, cx + bar.halfWidth, cell.bottom}, platform::Brush::solid(bar.outer));
      if (bar.halfWidth > 1)
        dc.fillRect({cx - bar.halfWidth + 1, cell.top, cx + bar.halfWidth - 1, cell.bottom},
                    platform::Brush::solid(bar.inner));
      continue;
    }
    if (c == 4) text = mapengine::ProperCase(mapengine::ShortStr(text)).str();
    // Saved and restored around each cell's text, because intersecting clips add up and the next
    // cell would have nothing left to draw in.
    const int level = dc.save();
    dc.intersectClipRect({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
    if (const size_t cr = text.find('\r'); cr != std::string::npos) {
      const std::string first = text.substr(0, cr);
      // Skips CR and LF: in "AB" CR LF "CD", cr is 2 and the second line starts at 4. The size
      // test keeps substr from starting past the end.
      const std::string second = text.size() > cr + 2 ? text.substr(cr + 2) : std::string();
      dc.textOut(cell.left + 2, cell.top + 2, mapengine::FitText(dc, first, w - 4));
      dc.textOut(cell.left + 2, cell.top + 16, mapengine::FitText(dc, second, w - 4));
    } else {
      dc.textOut(cell.left + 2, cell.top + 1, mapengine::FitText(dc, text, w - 4));
    }
    dc.restore(level);
  }
}

std::string TotalsDistanceText(double miles, bool km) {
  // The factors make 1.609344 kilometres to the mile, so 10 miles become 16.09344 before
  // formatting.
  return mapengine::RealToDecStr(km ? miles * 5280 * 0.3048 * 0.001 : miles).str();
}

// Rounds to whole seconds before splitting, so 59.6 becomes a full minute. From an hour up the
// seconds are dropped: 3725 gives 1 hour and 2 minutes without the last 5 seconds.
std::string TotalsTimeText(double seconds) {
  int64_t s = std::llround(seconds);
  std::string hours, minutes;
  if (s >= 3600) {
    hours = " " + std::to_string(s / 3600) + " Hour";
    s %= 3600;
  }
  if (s >= 60) {
    minutes = " " + std::to_string(s / 60) + " Min";
    s %= 60;
  }
  const std::string secs = " " + std::to_string(s) + " Sec";
  if (!hours.empty()) return hours + "\r\n" + minutes;
  if (!minutes.empty()) return minutes + "\r\n" + secs;
  return secs;
}

std::string RowFieldText(std::string_view row, int n) {
  const std::vector<std::string> f = splitFields(row);
  return n >= 1 && n <= int(f.size()) ? f[size_t(n - 1)] : std::string();
}

}  // namespace mapsearch
