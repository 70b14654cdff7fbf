#include "mapcontrol/engine/userdata/rotatedbitmap.h"

#include <QImage>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "mapcontrol/engine/real6.h"

namespace mapengine {

namespace {

// std::lrint without the library call: the conversion instruction rounds the same way, by the
// current rounding mode.
inline long roundToLong(double d) {
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(d));
#else
  return std::lrint(d);
#endif
}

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
  // Whether each index is drawn, and its pixel value.
  std::array<bool, 256> shown{};
  std::array<uint32_t, 256> value{};
  for (size_t i = 0; i < colours.size() && i < 256; ++i) {
    shown[i] = true;
    value[i] = colours[i].toArgb();
  }
  if (maskOffset == 0) {
    const int key = bitmap.index(0, h - 1);
    if (key >= 0 && key < 256) shown[size_t(key)] = false;
  }
  // Whether each mask index lets the image through (black).
  std::array<bool, 256> maskShows{};
  for (size_t i = 0; i < colours.size() && i < 256; ++i) maskShows[i] = colours[i] == platform::colors::black;
  const QImage& pixels = bitmap.image();
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) rows[size_t(r)] = pixels.constScanLine(r);
  // A row's pixels are mapped first, then the drawn ones go to the context in runs.
  const int64_t n = x1 - x0;
  std::vector<uint32_t> line(static_cast<size_t>(n));
  std::vector<uint8_t> drawn(static_cast<size_t>(n));
  const uint8_t* const* source = rows.data();
  const unsigned long wu = static_cast<unsigned long>(w), hu = static_cast<unsigned long>(h);
  for (int64_t py = y0; py < y1; ++py) {
    const double ys = double(py - y);
    // The source position steps by (cos a, -sin a) from one column to the next.
    double fu = cx + double(x0 - x) * cosA + ys * sinA, fv = cy - double(x0 - x) * sinA + ys * cosA;
    for (int64_t k = 0; k < n; ++k, fu += cosA, fv -= sinA) {
      const long u = roundToLong(fu), v = roundToLong(fv);
      uint8_t on = 0;
      if (static_cast<unsigned long>(u) < wu && static_cast<unsigned long>(v) < hu) {
        const uint8_t* row = source[v];
        const uint8_t p = row[u];
        on = shown[p] && (maskOffset == 0 || maskShows[row[u + maskOffset]]);
        line[size_t(k)] = value[p];
      }
      drawn[size_t(k)] = on;
    }
    for (int64_t k = 0; k < n;) {
      if (!drawn[size_t(k)]) {
        ++k;
        continue;
      }
      int64_t end = k + 1;
      while (end < n && drawn[size_t(end)]) ++end;
      dc.drawPixelRows(int(x0 + k), int(py), int(end - k), 1, line.data() + k, 0);
      k = end;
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
