#pragma once
// The routing window's directions list, apart from the window: the ten columns and their widths,
// the height and drawing of a row (two-line cells, the road-class bar of the "T" column, cells
// framed in silver, every other row light yellow), and the totals texts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/dc.h"

namespace mapsearch {

inline constexpr int kDirectionColumns = 10;
// Caption and width of each column (the unit columns 6 and 7 read "Km" and "Kph" in kilometres).
const char* DirectionColumnCaption(int column, bool km);
int DirectionColumnWidth(int column);
// The widths as the switches allow (a column switched off is 0 wide).
std::array<int, kDirectionColumns> DirectionColumnWidths(const std::array<uint8_t, 11>& switches);

// A row holding CR is two and a half text lines high; others one line and the cell frame's pixel
// above and below it.
int DirectionsRowHeight(std::string_view row, int textHeight);

// The road-class mark of the "T" field: outer and inner colour and the outer half-width.
struct ClassBar {
  platform::ColorRef outer, inner;
  int halfWidth;
};
ClassBar ClassBarOf(std::string_view typeField);

inline constexpr platform::ColorRef kDirectionsStripe = platform::ColorRef::rgb(255, 255, 224);
inline constexpr platform::ColorRef kDirectionsSelected = platform::ColorRef::rgb(0, 0, 255);

// Draws one row (index from 0) into its rectangle.
void DrawDirectionsRow(platform::Dc& dc, const platform::Rect& rect, std::string_view row, int index, bool selected,
                       const std::array<int, kDirectionColumns>& widths);

// The totals: distance as decimal text (kilometres in km mode) and the drive time as
// " 1 Hour" CR LF " 2 Min", " 2 Min" CR LF " 5 Sec" or " 5 Sec".
std::string TotalsDistanceText(double miles, bool km);
std::string TotalsTimeText(double seconds);

// The TAB-separated field n (from 1) of a row; empty past the end.
std::string RowFieldText(std::string_view row, int n);

}  // namespace mapsearch
