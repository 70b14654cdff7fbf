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
#include <optional>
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

// What turning columns 0..w-1 of `bitmap` by an angle needs: the box, the pixel values and
// which indexes show. With a mask column offset, a pixel shows where the mask pixel at that
// offset is black; otherwise where its index differs from the bottom-left pixel's.
class Turning {
public:
  Turning(const platform::Bitmap& bitmap, int32_t w, int32_t maskOffset, int32_t angle)
      : w_(w), h_(bitmap.height()), maskOffset_(maskOffset) {
    const int32_t stride = ((w * 8 + 31) / 32) * 4;
    cx_ = stride / 2;
    cy_ = h_ / 2;
    const double a = double(angle) * std::numbers::pi / 180.0;
    cosA_ = std::cos(a);
    sinA_ = std::sin(a);
    auto rx = [&](double u, double v) { return SafeRound(u * cosA_ - v * sinA_); };
    auto ry = [&](double u, double v) { return SafeRound(u * sinA_ + v * cosA_); };
    boxW_ = std::max(std::abs(rx(stride - cx_, h_ - cy_) - rx(-cx_, -cy_)),
                     std::abs(rx(-cx_, h_ - cy_) - rx(stride - cx_, -cy_)));
    boxH_ = std::max(std::abs(ry(stride - cx_, h_ - cy_) - ry(-cx_, -cy_)),
                     std::abs(ry(-cx_, h_ - cy_) - ry(stride - cx_, -cy_)));
  }
  int32_t boxW() const { return boxW_; }
  int32_t boxH() const { return boxH_; }

  // The colours and rows of the bitmap, before the first mapRow.
  void prepare(const platform::Bitmap& bitmap) {
    const std::vector<platform::ColorRef> colours = bitmap.colourTable();
    shown_.fill(false);
    maskShows_.fill(false);
    value_.fill(0);
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
      shown_[i] = true;
      value_[i] = colours[i].toArgb();
      maskShows_[i] = colours[i] == platform::colors::black;
    }
    if (maskOffset_ == 0) {
      const int key = bitmap.index(0, h_ - 1);
      if (key >= 0 && key < 256) shown_[size_t(key)] = false;
    }
    const QImage& pixels = bitmap.image();
    rows_.resize(static_cast<size_t>(h_));
    for (int r = 0; r < h_; ++r) rows_[size_t(r)] = pixels.constScanLine(r);
  }

  // n pixels of the row `dy` rows below the turning point, from `dx` columns right of it: their
  // values in `line`, and in `drawn` whether each shows.
  void mapRow(int64_t dx, int64_t dy, int64_t n, uint32_t* line, uint8_t* drawn) const {
    const double ys = double(dy);
    // The source position steps by (cos a, -sin a) from one column to the next.
    double fu = cx_ + double(dx) * cosA_ + ys * sinA_, fv = cy_ - double(dx) * sinA_ + ys * cosA_;
    const uint8_t* const* source = rows_.data();
    const unsigned long wu = static_cast<unsigned long>(w_), hu = static_cast<unsigned long>(h_);
    for (int64_t k = 0; k < n; ++k, fu += cosA_, fv -= sinA_) {
      const long u = roundToLong(fu), v = roundToLong(fv);
      uint8_t on = 0;
      if (static_cast<unsigned long>(u) < wu && static_cast<unsigned long>(v) < hu) {
        const uint8_t* row = source[v];
        const uint8_t p = row[u];
        on = shown_[p] && (maskOffset_ == 0 || maskShows_[row[u + maskOffset_]]);
        line[k] = value_[p];
      }
      drawn[k] = on;
    }
  }

private:
  int32_t w_, h_, maskOffset_;
  int32_t cx_ = 0, cy_ = 0, boxW_ = 0, boxH_ = 0;
  double cosA_ = 1, sinA_ = 0;
  // Set by prepare.
  std::array<bool, 256> shown_, maskShows_;
  std::array<uint32_t, 256> value_;
  std::vector<const uint8_t*> rows_;
};

// Calls f(left, right) for each run left..right-1 of set flags among drawn[0..n-1], left to right.
template <class F>
void forEachDrawnRun(const uint8_t* drawn, int64_t n, F&& f) {
  for (int64_t k = 0; k < n;) {
    if (!drawn[k]) {
      ++k;
      continue;
    }
    int64_t end = k + 1;
    while (end < n && drawn[end]) ++end;
    f(k, end);
    k = end;
  }
}

// The drawn runs of row y, columns x0.. of `line`, to the context.
void drawRuns(platform::Dc& dc, int64_t x0, int64_t y, int64_t n, const uint32_t* line, const uint8_t* drawn) {
  forEachDrawnRun(drawn, n, [&](int64_t left, int64_t right) {
    dc.drawPixelRows(int(x0 + left), int(y), int(right - left), 1, line + left, 0);
  });
}

// A whole turned box, mapped once: items mostly share a few bitmaps and angles. Each row of the
// box is mapped from the turning point alike wherever the box lies, so the copy draws the same
// pixels as mapping them in place, as long as its left edge is on the surface (a box cut at the
// left starts its rows elsewhere).
struct TurnedBox {
  qint64 image = 0;
  int32_t w = 0, maskOffset = 0, angle = 0;
  int32_t boxW = 0, boxH = 0;
  std::vector<uint32_t> line;
  // The drawn runs, row by row: row r's are runs[rowRuns[r]] up to runs[rowRuns[r + 1]].
  struct Run {
    int32_t left, right;
  };
  std::vector<Run> runs;
  std::vector<uint32_t> rowRuns;
  uint64_t used = 0;
};

constexpr size_t kTurnedBoxes = 32;
constexpr int64_t kTurnedBoxPixels = 256 * 256;

std::vector<TurnedBox>& turnedBoxes() {
  thread_local std::vector<TurnedBox> boxes;
  return boxes;
}
thread_local uint64_t turnedClock = 0;

const TurnedBox* findTurnedBox(qint64 key, int32_t w, int32_t maskOffset, int32_t angle) {
  ++turnedClock;
  for (TurnedBox& b : turnedBoxes())
    if (b.image == key && b.w == w && b.maskOffset == maskOffset && b.angle == angle) {
      b.used = turnedClock;
      return &b;
    }
  return nullptr;
}

const TurnedBox& makeTurnedBox(const platform::Bitmap& bitmap, Turning& turning, qint64 key, int32_t w,
                               int32_t maskOffset, int32_t angle) {
  std::vector<TurnedBox>& boxes = turnedBoxes();
  TurnedBox* slot = nullptr;
  if (boxes.size() < kTurnedBoxes) {
    slot = &boxes.emplace_back();
  } else {
    slot = &*std::min_element(boxes.begin(), boxes.end(),
                              [](const TurnedBox& a, const TurnedBox& b) { return a.used < b.used; });
  }
  TurnedBox& b = *slot;
  turning.prepare(bitmap);
  b.image = key;
  b.w = w;
  b.maskOffset = maskOffset;
  b.angle = angle;
  b.boxW = turning.boxW();
  b.boxH = turning.boxH();
  b.used = turnedClock;
  b.line.assign(size_t(b.boxW) * size_t(b.boxH), 0);
  b.runs.clear();
  b.rowRuns.assign(1, 0);
  std::vector<uint8_t> drawn(size_t(b.boxW));
  for (int32_t r = 0; r < b.boxH; ++r) {
    turning.mapRow(-(b.boxW / 2), r - b.boxH / 2, b.boxW, b.line.data() + size_t(r) * size_t(b.boxW), drawn.data());
    forEachDrawnRun(drawn.data(), b.boxW,
                    [&](int64_t left, int64_t right) { b.runs.push_back({int32_t(left), int32_t(right)}); });
    b.rowRuns.push_back(uint32_t(b.runs.size()));
  }
  return b;
}

// Columns 0..w-1 of `bitmap` turned about (x, y).
void drawTurned(platform::Dc& dc, const platform::Bitmap& bitmap, int32_t w, int32_t maskOffset, int32_t x, int32_t y,
                int32_t angle, platform::Rect& rect) {
  // A kept box knows its size; the turn is worked out only without one.
  const qint64 key = bitmap.image().cacheKey();
  const TurnedBox* box = findTurnedBox(key, w, maskOffset, angle);
  std::optional<Turning> turning;
  if (!box) turning.emplace(bitmap, w, maskOffset, angle);
  const int32_t boxW = box ? box->boxW : turning->boxW(), boxH = box ? box->boxH : turning->boxH();
  const int64_t left = int64_t(x) - boxW / 2, top = int64_t(y) - boxH / 2;

  // The box as it lies on the surface.
  const platform::Size surface = dc.pixelSize();
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + boxW, surface.width), y1 = std::min<int64_t>(top + boxH, surface.height);
  if (x0 >= x1 || y0 >= y1) return;
  rect = platform::Rect{int(x0), int(y0), int(x1), int(y1)};
  const int64_t n = x1 - x0;

  if (x0 == left && int64_t(boxW) * boxH <= kTurnedBoxPixels) {
    if (!box) box = &makeTurnedBox(bitmap, *turning, key, w, maskOffset, angle);
    thread_local std::vector<platform::Dc::PixelRun> runs;
    runs.clear();
    for (int64_t py = y0; py < y1; ++py) {
      const size_t r = size_t(py - top);
      const uint32_t* line = box->line.data() + r * size_t(boxW);
      for (uint32_t k = box->rowRuns[r]; k < box->rowRuns[r + 1]; ++k) {
        const TurnedBox::Run run = box->runs[k];
        const int64_t end = std::min<int64_t>(run.right, n);
        if (run.left >= end) break;
        runs.push_back({int(x0 + run.left), int(py), int(end - run.left), line + run.left});
      }
    }
    dc.drawPixelRuns(runs.data(), runs.size());
    return;
  }
  // A row's pixels are mapped first, then the drawn ones go to the context in runs.
  if (!turning) turning.emplace(bitmap, w, maskOffset, angle);
  turning->prepare(bitmap);
  std::vector<uint32_t> line(static_cast<size_t>(n));
  std::vector<uint8_t> drawn(static_cast<size_t>(n));
  for (int64_t py = y0; py < y1; ++py) {
    turning->mapRow(x0 - x, py - y, n, line.data(), drawn.data());
    drawRuns(dc, x0, py, n, line.data(), drawn.data());
  }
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
