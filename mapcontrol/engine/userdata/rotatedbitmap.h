#pragma once
// An 8-bit bitmap drawn turned by an angle, pixel by pixel, with the colour index of its
// bottom-left pixel as the transparent one. The host items use it.
#include <cstdint>

#include "platform/draw/dc.h"

namespace mapengine {

// Draws `bitmap` (Indexed8; other formats draw nothing) turned by `angle` degrees about (x, y),
// clockwise on the screen for a positive angle. The box is sized from the padded row width
// ((width + 3) and not 3) and the height, as turned; it is clipped to the context's surface and
// every pixel of the clipped box is mapped back to its source pixel. `rect` becomes the clipped
// box that was covered; it is left alone when nothing of the box lies on the surface. The drawn
// pixels go to the context row by row, in runs (clipping applies, the raster operation does not).
// The last few boxes mapped are kept, keyed by the bitmap's contents, its angle and its half.
void DrawRotatedBitmap(platform::Dc& dc, const platform::Bitmap& bitmap, int32_t x, int32_t y, int32_t angle,
                       platform::Rect& rect);
// The image half of an image-and-mask strip turned the same way: a pixel shows where its mask
// pixel (in the right half) is black.
void DrawRotatedStrip(platform::Dc& dc, const platform::Bitmap& strip, int32_t x, int32_t y, int32_t angle,
                      platform::Rect& rect);

}  // namespace mapengine
