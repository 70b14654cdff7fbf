#pragma once
// The landmark icon strip "LMBMP": 72 pictograms of 24 x 24 pixels, eight down each of nine
// columns (216 x 192), icon n at column (n - 1) div 8, row (n - 1) mod 8, on white (white pixels
// are left out when an icon is drawn on the map). The pictures are the project's own, drawn from
// the small vector description in landmarkicons.cpp; icons 1..70 follow the landmark types of the
// "lnames" table, 71 and 72 are a star and a flag for other points.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/draw/gdibitmap.h"

namespace mapengine {

inline constexpr int kIconStripWidth = 216;
inline constexpr int kIconStripHeight = 192;

// One shape of an icon, in the cell's pixels.
struct IconShape {
  char command = 0;          // P polygon, F polygon without outline, R rectangle, B rectangle without
                             // outline, E ellipse, O ellipse without outline, L polyline
  char colour = 0;           // colour letter
  int width = 1;             // pen width of a polyline
  std::vector<int> numbers;  // points x,y ... or left,top,right,bottom
};

struct IconDescription {
  int number = 0;
  std::string name;
  std::vector<IconShape> shapes;
};

// The description kept in the tree.
std::string_view LandmarkIconSource();
// Reads a description; a line in error names itself in the failure.
platform::Result<std::vector<IconDescription>> ParseLandmarkIcons(std::string_view text);

// The strip drawn from the description (built once per process; an empty bitmap when the
// description does not read).
platform::Bitmap LandmarkIconStrip();
// The monochrome mask of a strip: black (0) where the pixel is not white, white (1) elsewhere.
platform::Bitmap IconStripMask(const platform::Bitmap& strip);

}  // namespace mapengine
