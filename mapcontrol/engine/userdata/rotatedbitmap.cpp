#include "mapcontrol/engine/userdata/rotatedbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "mapcontrol/engine/real6.h"

namespace mapengine {

namespace {

// Columns 0..w-1 of `bitmap` turned about (x, y). With a mask column offset, a pixel shows where
// the mask pixel at that offset is black; otherwise where its index differs from the bottom-left
// pixel's.
void drawTurned(platform::Dc& dc, const platform::Bitmap& bitmap, int32_t w, int32_t maskOffset, int32_t x, int32_t y,
                int32_t angle, platform::Rect& rect) {
  const int32_t h = bitmap.height();
  const int32_t stride = ((w * 8 + 31) / 32) * 4;
  const int32_t cx = stride / 2, cy = h / 2;
  const double a = double(angle) * std::numbers::pi / 180.0;
  const double cosA = std::cos(a), sinA = std::sin(a);
  auto rx = [&](double u, double v) { return SafeRound(u * cosA - v * sinA); };
  auto ry = [&](double u, double v) { return SafeRound(u * sinA + v * cosA); };
  const int32_t boxW = std::max(std::abs(rx(stride - cx, h - cy) - rx(-cx, -cy)),
                                std::abs(rx(-cx, h - cy) - rx(stride - cx, -cy)));
  const int32_t boxH = std::max(std::abs(ry(stride - cx, h - cy) - ry(-cx, -cy)),
                                std::abs(ry(-cx, h - cy) - ry(stride - cx, -cy)));
  const int64_t left = int64_t(x) - boxW / 2, top = int64_t(y) - boxH / 2;

  // The box as it lies on the surface.
  const platform::Size surface = dc.pixelSize();
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + boxW, surface.width), y1 = std::min<int64_t>(top + boxH, surface.height);
  if (x0 >= x1 || y0 >= y1) return;

  const std::vector<platform::ColorRef> colours = bitmap.colourTable();
  const int transparent = maskOffset > 0 ? -1 : bitmap.index(0, h - 1);
  for (int64_t py = y0; py < y1; ++py) {
    const double ys = double(py - y);
    for (int64_t px = x0; px < x1; ++px) {
      const double xs = double(px - x);
      // The source pixel under this one: the screen offset turned back by the angle.
      const int32_t u = SafeRound(cx + xs * cosA + ys * sinA);
      const int32_t v = SafeRound(cy - xs * sinA + ys * cosA);
      if (u < 0 || u >= w || v < 0 || v >= h) continue;
      const int p = bitmap.index(u, v);
      if (p == transparent || p < 0 || size_t(p) >= colours.size()) continue;
      if (maskOffset > 0) {
        const int m = bitmap.index(u + maskOffset, v);
        if (m < 0 || size_t(m) >= colours.size() || !(colours[size_t(m)] == platform::colors::black)) continue;
      }
      dc.setPixel(int(px), int(py), colours[size_t(p)]);
    }
  }
  rect = platform::Rect{int(x0), int(y0), int(x1), int(y1)};
}

bool drawable(const platform::Bitmap& b) { return !b.isNull() && b.format() == platform::Bitmap::Format::Indexed8; }

}  // namespace

void DrawRotatedBitmap(platform::Dc& dc, const platform::Bitmap& bitmap, int32_t x, int32_t y, int32_t angle,
                       platform::Rect& rect) {
  if (drawable(bitmap)) drawTurned(dc, bitmap, bitmap.width(), 0, x, y, angle, rect);
}

void DrawRotatedStrip(platform::Dc& dc, const platform::Bitmap& strip, int32_t x, int32_t y, int32_t angle,
                      platform::Rect& rect) {
  if (drawable(strip) && strip.width() >= 2) drawTurned(dc, strip, strip.width() / 2, strip.width() / 2, x, y, angle, rect);
}

}  // namespace mapengine
