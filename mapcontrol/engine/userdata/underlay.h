#pragma once
// The underlay: one georeferenced raster image per process (a scanned map, a relief picture)
// drawn under the vector map, read at screen resolution through the bitmap reader, and the map
// background where no image is drawn: a solid colour, or a tiled grey speckle pattern when that
// colour is 0.
//
// The image is named by the configuration's underlay file (CDCONT=); its georeference is the
// first line of a ".sat" text file in the same folder, named after the image's file name up to
// its first "." ("x1,y1,x2,y2" in degrees, two opposite corners).
#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "platform/draw/dc.h"

namespace mapengine {

struct UnderlayState {
  static constexpr int kTile = 75;
  static constexpr uint32_t kDefaultBackColor = 0x00A2FFFF;  // light yellow

  std::string imageName;  // empty when the named file could not be used at set-up
  int32_t imageWidth = 0, imageHeight = 0;
  // (x1, y1) the upper-left (west, north) corner, (x2, y2) the lower-right (east, south) one.
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool UnderlayLoaded = false;  // set by a successful set-up, never cleared
  bool makePalette = false;     // the next read makes the palette
  std::vector<platform::ColorRef> UnderlayPalette;  // empty: none
  platform::ColorRef UnderlayBackColor{kDefaultBackColor};
  platform::Bitmap pattern;  // the 75 x 75 background tile
};

UnderlayState& underlayState();

class Engine;
// Unit "Satunit": makes the pattern at start; frees it and the palette at stop.
void SatUnitStart(Engine& e);
void SatUnitStop(Engine& e);

// The background tile: silver with 1369 grey speckles, each lit white from above, from a fixed
// seed, so every start draws the same picture.
platform::Bitmap MakeUnderlayPattern();

// The ".sat" file of an image path: its folder, its file name up to the first ".", ".sat".
std::string SatFileName(const std::string& imagePath);

// Takes the image named by the underlay file setting. When it can be read as an image with a
// georeference of non-zero size, its size and box are taken and the underlay counts as loaded;
// otherwise the image name becomes empty (only the background is drawn), the box stays as it
// was and the reason is traced.
void SetupUnderlay();

// Paints `rect` (the drawing area, top-left at 0, 0) with the visible part of the image and the
// background.
void DrawUnderlay(platform::Dc& dc, const platform::Rect& rect);
// The background alone over `rect`.
void PaintUnderlayBackground(platform::Dc& dc, const platform::Rect& rect);

// The box for the control's ZoomUnderlay: false (nothing written) until an underlay was loaded.
bool UnderlayBox(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2);
// Fits the view to the box (factor 1) when an underlay was loaded; the control repaints.
bool ZoomUnderlay();

}  // namespace mapengine
