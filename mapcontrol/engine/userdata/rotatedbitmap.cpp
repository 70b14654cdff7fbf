#include "mapcontrol/engine/userdata/rotatedbitmap.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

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
  const QImage& pixels = bitmap.image();
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) rows[size_t(r)] = pixels.constScanLine(r);
  // The drawn pixels of a row go to the context in runs.
  std::vector<uint32_t> run(size_t(x1 - x0));
  for (int64_t py = y0; py < y1; ++py) {
    const double ys = double(py - y);
    // The source position steps by (cos a, -sin a) from one column to the next.
    double fu = cx + double(x0 - x) * cosA + ys * sinA, fv = cy - double(x0 - x) * sinA + ys * cosA;
    int64_t runStart = -1;
    auto flush = [&](int64_t end) {
      if (runStart >= 0) dc.drawPixelRows(int(runStart), int(py), int(end - runStart), 1, run.data(), 0);
      runStart = -1;
    };
    for (int64_t px = x0; px < x1; ++px, fu += cosA, fv -= sinA) {
      const long u = std::lrint(fu), v = std::lrint(fv);
      bool draw = u >= 0 && u < w && v >= 0 && v < h;
      if (draw) {
        const uint8_t p = rows[size_t(v)][u];
        draw = shown[p];
        if (draw && maskOffset > 0) {
          const uint8_t m = rows[size_t(v)][u + maskOffset];
          draw = m < colours.size() && colours[m] == platform::colors::black;
        }
        if (draw) {
          if (runStart < 0) runStart = px;
          run[size_t(px - runStart)] = value[p];
        }
      }
      if (!draw) flush(px);
    }
    flush(x1);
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
