#pragma once
// Landmark labels and icons: landmark points offer their names during the layer loop (one entry
// per name, the last offer's position); the pass draws each name under its icon.
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Holds a landmark label: a first character 1..72 is its icon number; a first character 0 marks a
// text without an icon (both are taken off when drawn).
void AddLandmarkLabel(const ShortStr& text, int32_t x, int32_t y);

// Draws every held label (at most 50 characters), under its icon when it has one; empties the list.
void DrawLandmarks(platform::Dc& dc);

// Icon |n| (1..72) of the strip centred on (x, y): for positive n its white pixels are left out,
// for negative n it is drawn on its white square. Nothing for n = 0, |n| > 72 or without the strip.
// Printing draws the icon's colour runs as filled rectangles, two units a pixel in a mapping of
// three units to one of the context's, so the icon takes 16 of the context's units.
void DrawLandmarkIcon(platform::Dc& dc, int32_t x, int32_t y, int32_t n);

}  // namespace mapengine
