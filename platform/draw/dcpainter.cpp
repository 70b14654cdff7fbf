#include "platform/draw/dcpainter.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace platform {

// Notes on the emulation:
// - Lines of one-pixel pens on image-backed contexts are drawn here with Bresenham's algorithm;
//   the last pixel of a line is left out and dash patterns run on across connected segments.
// - Outlines of rectangles and ellipses cover left..right-1 and top..bottom-1; without a pen the
//   fill shrinks by one more pixel at the right and bottom.
// - Styled pens wider than one pixel draw solid; wide pens have round caps and joins.
// - Hatch brushes repeat every 8 pixels from the device origin.
// - Raster operations apply to pens and brushes. Printers and PDF pages have no raster
//   operations; there a pen or brush draws the colour its operation gives on white paper (or its
//   own colour where that would be white), and blits leave out the pixels that would not change
//   the paper, so rubber bands, XOR marks and masked icons stay readable.

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Dash patterns of one-pixel styled pens (on, off, on, off ...).
struct DashPattern {
  int count;
  int lengths[6];
  int total;
};
constexpr DashPattern kDash{2, {18, 6}, 24};
constexpr DashPattern kDot{2, {3, 3}, 6};
constexpr DashPattern kDashDot{4, {9, 6, 3, 6}, 24};
constexpr DashPattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}, 24};

const DashPattern* dashPattern(PenStyle style) {
  switch (style) {
    case PenStyle::Dash: return &kDash;
    case PenStyle::Dot: return &kDot;
    case PenStyle::DashDot: return &kDashDot;
    case PenStyle::DashDotDot: return &kDashDotDot;
    default: return nullptr;
  }
}

// Whether position n (0-based, within the pattern's period) is drawn.
bool dashOn(const DashPattern& p, int n) {
  n %= p.total;
  for (int i = 0; i < p.count; ++i) {
    if (n < p.lengths[i]) return (i & 1) == 0;
    n -= p.lengths[i];
  }
  return true;
}

uint32_t rop2Pixel(Rop2 rop, uint32_t p, uint32_t d) {
  uint32_t r = p;
  switch (rop) {
    case Rop2::Black: r = 0; break;
    case Rop2::NotMergePen: r = ~(p | d); break;
    case Rop2::MaskNotPen: r = ~p & d; break;
    case Rop2::NotCopyPen: r = ~p; break;
    case Rop2::MaskPenNot: r = p & ~d; break;
    case Rop2::Not: r = ~d; break;
    case Rop2::XorPen: r = p ^ d; break;
    case Rop2::NotMaskPen: r = ~(p & d); break;
    case Rop2::MaskPen: r = p & d; break;
    case Rop2::NotXorPen: r = ~(p ^ d); break;
    case Rop2::Nop: r = d; break;
    case Rop2::MergeNotPen: r = ~p | d; break;
    case Rop2::CopyPen: r = p; break;
    case Rop2::MergePenNot: r = p | ~d; break;
    case Rop2::MergePen: r = p | d; break;
    case Rop2::White: r = 0xFFFFFFFFu; break;
  }
  return r | kOpaque;
}

bool is32Bit(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied;
}

// The 8 by 8 hatch bit of a device pixel.
bool hatchBit(HatchStyle style, int x, int y) {
  x &= 7;
  y &= 7;
  switch (style) {
    case HatchStyle::Horizontal: return y == 0;
    case HatchStyle::Vertical: return x == 0;
    case HatchStyle::ForwardDiagonal: return x == y;
    case HatchStyle::BackwardDiagonal: return x + y == 7;
    case HatchStyle::Cross: return x == 0 || y == 0;
    case HatchStyle::DiagonalCross: return x == y || x + y == 7;
  }
  return false;
}

// n pixels of 0x00RRGGBB made opaque; a loop the compiler turns into vector instructions.
void copyOpaque(uint32_t* dst, const uint32_t* src, int n) {
  for (int k = 0; k < n; ++k) dst[k] = src[k] | kOpaque;
}

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The colour of pixel (x, y) of a source image, with monochrome pixels taking the destination's
// text colour (0) and background colour (1).
uint32_t sourcePixel(const QImage& image, int x, int y, uint32_t mono0, uint32_t mono1) {
  switch (image.format()) {
    case QImage::Format_Mono:
      return ((image.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1) ? mono1 : mono0;
    case QImage::Format_Indexed8: {
      const int i = image.constScanLine(y)[x];
      return i < image.colorCount() ? image.color(i) | kOpaque : kOpaque;
    }
    default:
      if (is32Bit(image)) return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | kOpaque;
      return image.pixel(x, y) | kOpaque;
  }
}

// Reads the pixels of a blit's source row by row, as sourcePixel does, with the colours of an
// 8-bit table looked up once.
class BlitSource {
public:
  BlitSource(const QImage& image, uint32_t mono0, uint32_t mono1) : image_(image), mono0_(mono0), mono1_(mono1) {
    switch (image.format()) {
      case QImage::Format_Mono: kind_ = Kind::Mono; break;
      case QImage::Format_Indexed8:
        kind_ = Kind::Indexed;
        for (int i = 0; i < 256; ++i) table_[size_t(i)] = i < image.colorCount() ? image.color(i) | kOpaque : kOpaque;
        break;
      default: kind_ = is32Bit(image) ? Kind::Direct : Kind::Other; break;
    }
  }
  // Pixel x of `row`, the scan line of row y, opaque.
  uint32_t pixel(const uchar* row, int x, int y) const {
    switch (kind_) {
      case Kind::Mono: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? mono1_ : mono0_;
      case Kind::Indexed: return table_[row[x]];
      case Kind::Direct: return reinterpret_cast<const QRgb*>(row)[x] | kOpaque;
      case Kind::Other: break;
    }
    return sourcePixel(image_, x, y, mono0_, mono1_) | kOpaque;
  }

private:
  enum class Kind { Mono, Indexed, Direct, Other };
  const QImage& image_;
  uint32_t mono0_, mono1_;
  Kind kind_ = Kind::Other;
  std::array<uint32_t, 256> table_{};
};

// Whether a mask pixel lets the source through: its colour (an index past the table reads as
// black) is light, as Bitmap::pixel reads it.
class MaskTest {
public:
  explicit MaskTest(const QImage* mask) {
    if (!mask) return;
    format_ = mask->format();
    for (int i = 0; i < 256; ++i) {
      const QRgb c = i < mask->colorCount() ? mask->color(i) : 0xFF000000u;
      light_[size_t(i)] = light(c);
    }
  }
  bool shows(const uchar* row, int x) const {
    switch (format_) {
      case QImage::Format_Mono: return light_[(row[x >> 3] >> (7 - (x & 7))) & 1];
      case QImage::Format_Indexed8: return light_[row[x]];
      default: return light(reinterpret_cast<const QRgb*>(row)[x]);
    }
  }

private:
  static bool light(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) >= 384; }
  QImage::Format format_ = QImage::Format_Invalid;
  std::array<bool, 256> light_{};
};

}  // namespace

// Keeps an 8-bit or monochrome target and its 32-bit copy in step around one drawing call.
class PainterDc::Scope {
public:
  explicit Scope(PainterDc& dc) : dc_(dc) { dc_.pullFromTarget(); }
  ~Scope() { dc_.pushToTarget(); }

private:
  PainterDc& dc_;
};

PainterDc::PainterDc(QImage& image) {
  attachImage(&image);
  stateChanged(StateChange::All);
}

PainterDc::PainterDc(QPaintDevice& device, bool printer) : printer_(printer) {
  beginPainter(&device);
  stateChanged(StateChange::All);
}

PainterDc::PainterDc() : memory_(true) {
  attached_ = Bitmap::create(1, 1, Bitmap::Format::Mono);
  state().bitmap = attached_;
  attachImage(&attached_.image());
  stateChanged(StateChange::All);
}

PainterDc::~PainterDc() {
  if (painter_.isActive()) painter_.end();
}

void PainterDc::finish() {
  if (painter_.isActive()) painter_.end();
  device_ = nullptr;
}

std::unique_ptr<Dc> createMemoryDc() { return std::make_unique<PainterDc>(); }

void PainterDc::beginPainter(QPaintDevice* device) {
  if (painter_.isActive()) painter_.end();
  device_ = device;
  if (!device_ || device_->width() <= 0 || device_->height() <= 0) return;
  painter_.begin(device_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, printer_);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void PainterDc::attachImage(QImage* image) {
  if (painter_.isActive()) painter_.end();  // before the old copy goes
  target_ = image;
  if (is32Bit(*image)) {
    shadow_ = QImage();
    paintImage_ = image;
  } else {
    shadow_ = image->convertToFormat(QImage::Format_RGB32);
    paintImage_ = &shadow_;
  }
  beginPainter(paintImage_);
}

void PainterDc::pullFromTarget() {
  if (!target_ || paintImage_ == target_) return;
  // A monochrome target's bits mean what its own table says (Qt's conversions make 0 white), as
  // pushToTarget maps colours back through that table; only a target without one reads 0 as black.
  uint32_t mono0 = kOpaque, mono1 = 0xFFFFFFFFu;
  if (target_->format() == QImage::Format_Mono && target_->colorCount() >= 2) {
    mono0 = target_->color(0) | kOpaque;
    mono1 = target_->color(1) | kOpaque;
  }
  for (int y = 0; y < target_->height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(shadow_.scanLine(y));
    for (int x = 0; x < target_->width(); ++x) row[x] = sourcePixel(*target_, x, y, mono0, mono1);
  }
}

void PainterDc::pushToTarget() {
  if (!target_ || paintImage_ == target_) return;
  if (target_->format() != QImage::Format_Mono && target_->format() != QImage::Format_Indexed8) {
    // Other direct-colour formats (16 or 24 bits): convert and copy row by row, so the caller's
    // image object stays the one it passed.
    const QImage converted = shadow_.convertToFormat(target_->format());
    const size_t bytes = size_t(std::min(converted.bytesPerLine(), target_->bytesPerLine()));
    for (int y = 0; y < target_->height(); ++y) memcpy(target_->scanLine(y), converted.constScanLine(y), bytes);
    return;
  }
  // Nearest-colour search of the target's table, memoised per colour.
  const QList<QRgb> table = target_->colorTable();
  std::unordered_map<uint32_t, int> nearest;
  auto indexOf = [&](uint32_t c) {
    auto it = nearest.find(c);
    if (it != nearest.end()) return it->second;
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < table.size(); ++i) {
      long dr = long(qRed(table[i])) - qRed(c), dg = long(qGreen(table[i])) - qGreen(c),
           db = long(qBlue(table[i])) - qBlue(c);
      long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = i;
      }
    }
    nearest.emplace(c, best);
    return best;
  };
  const bool mono = target_->format() == QImage::Format_Mono;
  for (int y = 0; y < target_->height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(shadow_.constScanLine(y));
    uint8_t* out = target_->scanLine(y);
    for (int x = 0; x < target_->width(); ++x) {
      const int i = indexOf(row[x] | kOpaque);
      if (mono) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        out[x >> 3] = i ? uint8_t(out[x >> 3] | bit) : uint8_t(out[x >> 3] & ~bit);
      } else {
        out[x] = uint8_t(i);
      }
    }
  }
}

bool PainterDc::newPage() {
  if (!printer_ || !device_) return false;
  auto* paged = dynamic_cast<QPagedPaintDevice*>(device_);
  return paged && paged->newPage();
}

Size PainterDc::pixelSize() const {
  if (target_) return {target_->width(), target_->height()};
  if (device_) return {device_->width(), device_->height()};
  return {};
}

int PainterDc::logPixelsX() const { return printer_ && device_ ? device_->logicalDpiX() : 96; }
int PainterDc::logPixelsY() const { return printer_ && device_ ? device_->logicalDpiY() : 96; }

std::string PainterDc::describe() const {
  const Size s = pixelSize();
  std::string kind = memory_ ? "memory" : printer_ ? "printer" : target_ ? "image" : "device";
  return kind + " " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

Bitmap PainterDc::selectBitmap(const Bitmap& bitmap) {
  if (!memory_ || bitmap.isNull()) return Bitmap();  // only memory contexts hold bitmaps
  Bitmap old = Dc::selectBitmap(bitmap);
  return old;
}

void PainterDc::stateChanged(StateChange what) {
  if (what == StateChange::Font || what == StateChange::Mapping) {
    fontValid_ = false;  // font sizes follow the mapping
    return;
  }
  // A restore or select may have changed the bitmap of a memory context.
  if (memory_ && state().bitmap && !state().bitmap->isNull() && &state().bitmap->image() != target_) {
    const Bitmap previous = attached_;  // alive until the painter has left it
    attached_ = *state().bitmap;
    attachImage(&attached_.image());
  }
  const Size s = pixelSize();
  const QRect surface(0, 0, s.width, s.height);
  if (state().clip || visibleRegion()) {
    clipRegion_ = QRegion(surface);
    if (visibleRegion()) clipRegion_ = clipRegion_.intersected(visibleRegion()->qregion());
    if (state().clip) clipRegion_ = clipRegion_.intersected(state().clip->qregion());
    clipBounds_ = clipRegion_.boundingRect();
    clipIsRect_ = clipRegion_.rectCount() <= 1;
    if (painter_.isActive()) painter_.setClipRegion(clipRegion_);
  } else {
    clipRegion_ = QRegion(surface);
    clipBounds_ = surface;
    clipIsRect_ = true;
    if (painter_.isActive()) painter_.setClipping(false);
  }
  buildClipBands();
  fontValid_ = false;
}

// A region's rectangles come sorted by rows, then columns, with the rectangles of one band of
// rows side by side and apart; anything else keeps the pixel-by-pixel test.
void PainterDc::buildClipBands() {
  clipBands_.clear();
  clipSpans_.clear();
  clipHint_ = 0;
  clipBandsValid_ = true;
  if (clipIsRect_) return;
  for (const QRect& r : clipRegion_) {
    const int top = r.top(), bottom = r.top() + r.height(), left = r.left(), right = r.left() + r.width();
    if (left >= right || top >= bottom) continue;
    if (!clipBands_.empty() && clipBands_.back().top == top) {
      ClipBand& band = clipBands_.back();
      if (band.bottom != bottom || left <= clipSpans_.back().right - 1) {
        clipBandsValid_ = false;
        break;
      }
    } else {
      if (!clipBands_.empty() && top < clipBands_.back().bottom) {
        clipBandsValid_ = false;
        break;
      }
      clipBands_.push_back({top, bottom, uint32_t(clipSpans_.size()), uint32_t(clipSpans_.size())});
    }
    clipSpans_.push_back({left, right});
    clipBands_.back().end = uint32_t(clipSpans_.size());
  }
  if (!clipBandsValid_) {
    clipBands_.clear();
    clipSpans_.clear();
  }
}

const PainterDc::ClipBand* PainterDc::clipBand(int y) const {
  const size_t n = clipBands_.size();
  if (n == 0) return nullptr;
  // The band found last, or the next one, before a search.
  for (size_t k = clipHint_; k < n && k < clipHint_ + 2; ++k) {
    if (y < clipBands_[k].top) break;
    if (y < clipBands_[k].bottom) {
      clipHint_ = k;
      return &clipBands_[k];
    }
  }
  const auto it = std::upper_bound(clipBands_.begin(), clipBands_.end(), y,
                                   [](int row, const ClipBand& b) { return row < b.top; });
  if (it == clipBands_.begin()) return nullptr;
  const size_t k = size_t(it - clipBands_.begin()) - 1;
  if (y >= clipBands_[k].bottom) return nullptr;
  clipHint_ = k;
  return &clipBands_[k];
}

bool PainterDc::inClip(int x, int y) const {
  if (x < clipBounds_.left() || x > clipBounds_.right() || y < clipBounds_.top() || y > clipBounds_.bottom())
    return false;
  if (clipIsRect_) return true;
  if (!clipBandsValid_) return clipRegion_.contains(QPoint(x, y));
  const ClipBand* band = clipBand(y);
  if (!band) return false;
  for (uint32_t k = band->first; k < band->end; ++k) {
    if (x < clipSpans_[k].left) return false;
    if (x < clipSpans_[k].right) return true;
  }
  return false;
}

template <class F>
void PainterDc::forEachClipSpan(int y, int left0, int right0, F&& f) const {
  if (y < clipBounds_.top() || y > clipBounds_.bottom()) return;
  const int left = std::max(left0, clipBounds_.left()), right = std::min(right0, clipBounds_.right() + 1);
  if (left >= right) return;
  if (clipIsRect_) {
    f(left, right);
    return;
  }
  if (!clipBandsValid_) {
    for (int x = left; x < right;) {
      if (!clipRegion_.contains(QPoint(x, y))) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < right && clipRegion_.contains(QPoint(end, y))) ++end;
      f(x, end);
      x = end;
    }
    return;
  }
  const ClipBand* band = clipBand(y);
  if (!band) return;
  for (uint32_t k = band->first; k < band->end; ++k) {
    const ClipSpan& span = clipSpans_[k];
    if (span.left >= right) break;
    const int a = std::max(span.left, left), b = std::min(span.right, right);
    if (a < b) f(a, b);
  }
}

// Inline, like forEachClipSpan: otherwise the shared library calls it through the PLT for every
// row and run, which short runs feel.
inline void PainterDc::copyPixelRow(uchar* bits, qsizetype bytesPerLine, int y, int x0, int left, int right,
                                    const uint32_t* pixels) {
  // A row outside the clip is not addressed at all: it may lie outside the surface.
  if (y < clipBounds_.top() || y > clipBounds_.bottom()) return;
  QRgb* dst = reinterpret_cast<QRgb*>(bits + qsizetype(y) * bytesPerLine);
  forEachClipSpan(y, left, right, [&](int a, int b) { copyOpaque(dst + a, pixels + (a - x0), b - a); });
}

// ----------------------------------------------------------------------------------- lines

// Width 0 is one pixel whatever the mapping; other widths are logical units.
int PainterDc::devicePenWidth() const {
  const int w = state().pen.width();
  if (w == 0) return 1;
  return std::max(1, int(std::lround(w * std::fabs(scaleX()))));
}

Point PainterDc::moveTo(int x, int y) {
  styleCount_ = 0;
  return Dc::moveTo(x, y);
}

void PainterDc::plot(int x, int y, uint32_t colour) {
  if (!inClip(x, y)) return;
  QRgb& p = reinterpret_cast<QRgb*>(paintImage_->scanLine(y))[x];
  p = rop2Pixel(state().rop2, colour, p);
}

void PainterDc::cosmeticSegment(Point a, Point b) {
  const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
  const int n = std::max(dx, dy);  // pixels drawn: the end point is left out
  if (n == 0) return;
  const DashPattern* dash = dashPattern(state().pen.style());
  const uint32_t pen = state().pen.colour().toArgb();
  const uint32_t gap = state().backgroundColour.toArgb();
  const bool opaqueGaps = state().backgroundMode == BackgroundMode::Opaque;

  // Segments wholly outside the clip only advance the dash pattern.
  const int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
  const int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
  if (maxX < clipBounds_.left() || minX > clipBounds_.right() || maxY < clipBounds_.top() ||
      minY > clipBounds_.bottom()) {
    styleCount_ += n;
    return;
  }
  const bool inside = minX >= clipBounds_.left() && maxX <= clipBounds_.right() && minY >= clipBounds_.top() &&
                      maxY <= clipBounds_.bottom() && clipIsRect_;
  const Rop2 rop = state().rop2;
  uchar* bits = paintImage_->bits();
  const qsizetype stride = paintImage_->bytesPerLine();

  int x = a.x, y = a.y;
  auto put = [&](uint32_t colour) {
    if (inside) {
      QRgb& p = reinterpret_cast<QRgb*>(bits + y * stride)[x];
      p = rop == Rop2::CopyPen ? (colour | kOpaque) : rop2Pixel(rop, colour, p);
    } else {
      plot(x, y, colour);
    }
  };
  auto pixel = [&]() {
    if (!dash) {
      put(pen);
    } else {
      if (dashOn(*dash, styleCount_)) put(pen);
      else if (opaqueGaps) put(gap);
      ++styleCount_;
    }
  };
  // One pixel a step along the longer axis; the shorter axis steps when the error passes zero,
  // and on a tie only when it runs forward.
  const bool xMajor = dx >= dy;
  int& major = xMajor ? x : y;
  int& minor = xMajor ? y : x;
  const int majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
  const int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
  int err = 2 * minorDelta - majorDelta;
  for (int i = 0; i < n; ++i) {
    pixel();
    if (err > 0 || (err == 0 && minorStep > 0)) {
      minor += minorStep;
      err -= 2 * majorDelta;
    }
    err += 2 * minorDelta;
    major += majorStep;
  }
  if (dash) styleCount_ %= dash->total;
}

bool PainterDc::preparePen(QPen& qpen) const {
  const Pen& pen = state().pen;
  if (pen.isNull()) return false;
  const int width = devicePenWidth();
  qpen = QPen(pen.colour().toQColor());
  qpen.setWidth(width);
  qpen.setCosmetic(false);
  if (width > 1) {
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
  } else {
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    if (const DashPattern* d = dashPattern(pen.style())) {
      QList<qreal> pattern;
      for (int i = 0; i < d->count; ++i) pattern.append(d->lengths[i]);
      qpen.setDashPattern(pattern);
    }
  }
  return true;
}

// Sets the painter's composition for a raster operation and adjusts the colour; skip is set when
// nothing is to be drawn.
void PainterDc::setPainterRop(Rop2 rop, QColor* colour, bool* skip) {
  *skip = rop == Rop2::Nop;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  if (printer_) {
    // Paper has no raster operations: draw the colour the operation gives on white paper, or
    // the pen's own colour where that would be white and vanish.
    if (colour && !*skip) {
      const uint32_t pen = colour->rgb() | kOpaque;
      const uint32_t onPaper = rop2Pixel(rop, pen, 0xFFFFFFFFu) | kOpaque;
      *colour = QColor::fromRgb(onPaper == 0xFFFFFFFFu && rop != Rop2::White ? pen : onPaper);
    }
    if (painter_.isActive()) painter_.setCompositionMode(mode);
    return;
  }
  switch (rop) {
    case Rop2::CopyPen: break;
    case Rop2::Nop: break;
    case Rop2::Black: mode = QPainter::RasterOp_ClearDestination; break;
    case Rop2::White: mode = QPainter::RasterOp_SetDestination; break;
    case Rop2::NotCopyPen: mode = QPainter::RasterOp_NotSource; break;
    case Rop2::Not: mode = QPainter::RasterOp_NotDestination; break;
    case Rop2::XorPen: mode = QPainter::RasterOp_SourceXorDestination; break;
    case Rop2::NotXorPen: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case Rop2::MaskPen: mode = QPainter::RasterOp_SourceAndDestination; break;
    case Rop2::NotMaskPen: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case Rop2::MaskNotPen: mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case Rop2::MaskPenNot: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case Rop2::MergePen: mode = QPainter::RasterOp_SourceOrDestination; break;
    case Rop2::NotMergePen: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case Rop2::MergeNotPen: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    case Rop2::MergePenNot: mode = QPainter::RasterOp_SourceOrNotDestination; break;
  }
  if (painter_.isActive()) painter_.setCompositionMode(mode);
}

// Sets the painter up to stroke with the selected pen under the raster operation; false when
// the pen is null or the operation draws nothing.
bool PainterDc::selectStrokePen(QPen& qpen) {
  if (!preparePen(qpen)) return false;
  QColor c = qpen.color();
  bool skip;
  setPainterRop(state().rop2, &c, &skip);
  if (skip) return false;
  qpen.setColor(c);
  painter_.setPen(qpen);
  painter_.setBrush(Qt::NoBrush);
  painter_.setBackgroundMode(state().backgroundMode == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                              : Qt::TransparentMode);
  painter_.setBackground(state().backgroundColour.toQColor());
  return true;
}

void PainterDc::segment(Point a, Point b, bool restartStyle) {
  if (restartStyle) styleCount_ = 0;
  const Point da = toDevice(a), db = toDevice(b);
  const long span = std::max(std::labs(long(db.x) - da.x), std::labs(long(db.y) - da.y));
  if (fastPixels() && cosmeticPen() && span < (1L << 22)) {
    cosmeticSegment(da, db);
    return;
  }
  if (!painter_.isActive()) return;
  QPen qpen;
  if (!selectStrokePen(qpen)) return;
  if (qpen.width() > 1) {
    painter_.drawLine(QPointF(da.x + 0.5, da.y + 0.5), QPointF(db.x + 0.5, db.y + 0.5));
  } else if (da.x != db.x || da.y != db.y) {
    // One pixel short of the end point, as on the screen.
    const double ex = double(db.x) - da.x, ey = double(db.y) - da.y;
    const double len = std::hypot(ex, ey);
    const double k = (len - 1.0) / len;
    painter_.drawLine(QPointF(da.x, da.y), QPointF(da.x + ex * k, da.y + ey * k));
  }
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterDc::lineTo(int x, int y) {
  Scope scope(*this);
  const Point from = currentPosition();
  segment(from, {x, y}, false);
  Dc::moveTo(x, y);
}

void PainterDc::polyline(const Point* points, int count) {
  if (!points || count < 2) return;
  Scope scope(*this);
  styleCount_ = 0;
  if (!fastPixels() || !cosmeticPen()) {
    // Wide pens and paper: one path, so joins are drawn as joins.
    if (painter_.isActive() && !state().pen.isNull() && (devicePenWidth() > 1 || !fastPixels())) {
      QPen qpen;
      if (selectStrokePen(qpen)) {
        // Wide strokes are centred on pixel centres.
        const double half = qpen.width() > 1 ? 0.5 : 0.0;
        QPolygonF poly;
        for (int i = 0; i < count; ++i) {
          const Point d = toDevice(points[i]);
          poly.append(QPointF(d.x + half, d.y + half));
        }
        painter_.drawPolyline(poly);
      }
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    return;
  }
  for (int i = 1; i < count; ++i) segment(points[i - 1], points[i], false);
}

// ----------------------------------------------------------------------------------- brushes

QBrush PainterDc::qtBrush(const Brush& brush) const {
  switch (brush.kind()) {
    case Brush::Kind::Null: return QBrush(Qt::NoBrush);
    case Brush::Kind::Solid: return QBrush(brush.colour().toQColor());
    case Brush::Kind::Hatch: {
      QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
      const uint32_t fg = brush.colour().toArgb();
      const uint32_t bg = state().backgroundMode == BackgroundMode::Opaque ? state().backgroundColour.toArgb() : 0u;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          reinterpret_cast<QRgb*>(tile.scanLine(y))[x] = hatchBit(brush.hatchStyle(), x, y) ? fg : bg;
      return QBrush(tile);
    }
    case Brush::Kind::Pattern: {
      const QImage& src = brush.patternBitmap().image();
      QImage tile(src.width(), src.height(), QImage::Format_RGB32);
      const uint32_t t = state().textColour.toArgb(), b = state().backgroundColour.toArgb();
      for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
          reinterpret_cast<QRgb*>(tile.scanLine(y))[x] = sourcePixel(src, x, y, t, b);
      return QBrush(tile);
    }
  }
  return QBrush(Qt::NoBrush);
}

// Fills fillPath with the selected brush and outlines the rings with the selected pen, both
// under the raster operation.
void PainterDc::drawShape(const QPainterPath& fillPath, const QPainterPath& outlinePath, bool closedOutline,
                          const std::vector<std::vector<QPoint>>& rings) {
  if (!painter_.isActive()) return;
  bool skip = false;
  if (!state().brush.isNull() && !fillPath.isEmpty()) {
    QBrush b = qtBrush(state().brush);
    QColor c = b.color();
    setPainterRop(state().rop2, &c, &skip);
    if (!skip) {
      if (b.style() == Qt::SolidPattern) b.setColor(c);
      else if (state().rop2 == Rop2::Black || state().rop2 == Rop2::White) b = QBrush(c);
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(b);
      painter_.setBrushOrigin(0, 0);
      painter_.drawPath(fillPath);
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (state().pen.isNull()) return;
  if (fastPixels() && cosmeticPen() && !rings.empty()) {
    strokeRings(rings, closedOutline);
    return;
  }
  QPen qpen;
  if (selectStrokePen(qpen)) {
    if (qpen.width() > 1) painter_.drawPath(outlinePath.translated(0.5, 0.5));  // centred on pixel centres
    else painter_.drawPath(outlinePath);
  }
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterDc::strokeRings(const std::vector<std::vector<QPoint>>& rings, bool closed) {
  for (const auto& ring : rings) {
    styleCount_ = 0;
    for (size_t i = 1; i < ring.size(); ++i)
      cosmeticSegment({ring[i - 1].x(), ring[i - 1].y()}, {ring[i].x(), ring[i].y()});
    if (closed && ring.size() > 2) cosmeticSegment({ring.back().x(), ring.back().y()}, {ring[0].x(), ring[0].y()});
  }
}

void PainterDc::polygon(const Point* points, int count) {
  if (!points || count < 2) return;
  const int counts[1] = {count};
  polyPolygon(points, counts, 1);
}

void PainterDc::polyPolygon(const Point* points, const int* counts, int rings) {
  if (!points || !counts || rings <= 0) return;
  Scope scope(*this);
  QPainterPath fill;
  fill.setFillRule(Qt::OddEvenFill);
  std::vector<std::vector<QPoint>> outline;
  int offset = 0;
  for (int r = 0; r < rings; ++r) {
    if (counts[r] < 2) {
      offset += std::max(0, counts[r]);
      continue;
    }
    QPolygon poly;
    std::vector<QPoint> ring;
    for (int i = 0; i < counts[r]; ++i) {
      const Point d = toDevice(points[offset + i]);
      poly.append(QPoint(d.x, d.y));
      ring.push_back(QPoint(d.x, d.y));
    }
    offset += counts[r];
    fill.addPolygon(QPolygonF(poly));
    fill.closeSubpath();
    outline.push_back(std::move(ring));
  }
  drawShape(fill, fill, true, outline);
}

void PainterDc::rectangle(int left, int top, int right, int bottom) {
  Scope scope(*this);
  const Point a = toDevice({left, top}), b = toDevice({right, bottom});
  const Rect d = Rect{a.x, a.y, b.x, b.y}.normalized();
  if (d.width() < 1 || d.height() < 1) return;
  // With a pen the figure covers left..right-1; without one the fill stops one pixel earlier.
  QPainterPath fill, outline;
  if (state().pen.isNull()) {
    fill.addRect(QRectF(d.left, d.top, d.width() - 1, d.height() - 1));
  } else {
    fill.addRect(QRectF(d.left, d.top, d.width(), d.height()));
    outline.addRect(QRectF(d.left, d.top, d.width() - 1, d.height() - 1));
  }
  const std::vector<std::vector<QPoint>> rings{
      {QPoint(d.left, d.top), QPoint(d.right - 1, d.top), QPoint(d.right - 1, d.bottom - 1),
       QPoint(d.left, d.bottom - 1)}};
  if (d.width() == 1 || d.height() == 1) {
    // A one-pixel rectangle is a line; the closing segment would otherwise leave a pixel out.
    drawShape(fill, outline, true, {});
    if (fastPixels() && cosmeticPen()) {
      for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x) plot(x, y, state().pen.colour().toArgb());
    }
    return;
  }
  drawShape(fill, outline, true, rings);
}

void PainterDc::roundRect(int left, int top, int right, int bottom, int ew, int eh) {
  Scope scope(*this);
  const Point a = toDevice({left, top}), b = toDevice({right, bottom});
  const Rect d = Rect{a.x, a.y, b.x, b.y}.normalized();
  if (d.width() < 2 || d.height() < 2) return;
  const double rx = std::fabs(ew * scaleX()) / 2.0, ry = std::fabs(eh * scaleY()) / 2.0;
  const QRectF box(d.left, d.top, d.width() - 1, d.height() - 1);
  QPainterPath path;
  path.addRoundedRect(box, std::min(rx, box.width() / 2), std::min(ry, box.height() / 2));
  drawShape(path, path, true, {});
}

void PainterDc::ellipse(int left, int top, int right, int bottom) {
  ellipticShape(0, left, top, right, bottom, 0, 0, 0, 0);
}

void PainterDc::pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  ellipticShape(1, left, top, right, bottom, x1, y1, x2, y2);
}

void PainterDc::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  ellipticShape(2, left, top, right, bottom, x1, y1, x2, y2);
}

// kind 0 ellipse, 1 pie, 2 arc. The radial points give true angles from the centre; the painter
// wants angles of the ellipse's parameter.
void PainterDc::ellipticShape(int kind, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  Scope scope(*this);
  const Point a = toDevice({left, top}), b = toDevice({right, bottom});
  const Rect d = Rect{a.x, a.y, b.x, b.y}.normalized();
  if (d.width() < 2 || d.height() < 2) return;
  const QRectF box(d.left, d.top, d.width() - 1, d.height() - 1);
  QPainterPath path;
  if (kind == 0) {
    path.addEllipse(box);
    drawShape(path, path, true, {});
    return;
  }
  const Point p1 = toDevice({x1, y1}), p2 = toDevice({x2, y2});
  const double cx = box.center().x(), cy = box.center().y();
  const double rx = std::max(box.width() / 2, 0.5), ry = std::max(box.height() / 2, 0.5);
  auto paramAngle = [&](Point p) {
    const double ux = (p.x - cx) / rx, uy = -(p.y - cy) / ry;
    return std::atan2(uy, ux) * 180.0 / M_PI;
  };
  const double start = paramAngle(p1);
  double span = paramAngle(p2) - start;
  while (span <= 0) span += 360.0;  // counter-clockwise; equal rays give the whole ellipse
  if (kind == 1) {
    path.moveTo(box.center());
    path.arcTo(box, start, span);
    path.closeSubpath();
    drawShape(path, path, true, {});
  } else {
    path.arcMoveTo(box, start);
    path.arcTo(box, start, span);
    drawShape(QPainterPath(), path, false, {});
  }
}

void PainterDc::fillRect(const Rect& r, const Brush& brush) {
  if (brush.isNull() || !painter_.isActive()) return;
  Scope scope(*this);
  const Point a = toDevice({r.left, r.top}), b = toDevice({r.right, r.bottom});
  const Rect d = Rect{a.x, a.y, b.x, b.y}.normalized();
  if (d.isEmpty()) return;
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setBrushOrigin(0, 0);
  painter_.fillRect(toQRect(d), qtBrush(brush));
}

void PainterDc::frameRect(const Rect& r, const Brush& brush) {
  const Rect n = r.normalized();
  if (n.isEmpty()) return;
  const int tx = std::max(1, int(std::lround(1 / std::fabs(scaleX()))));
  const int ty = std::max(1, int(std::lround(1 / std::fabs(scaleY()))));
  fillRect({n.left, n.top, n.right, std::min(n.bottom, n.top + ty)}, brush);
  fillRect({n.left, std::max(n.top, n.bottom - ty), n.right, n.bottom}, brush);
  fillRect({n.left, n.top, std::min(n.right, n.left + tx), n.bottom}, brush);
  fillRect({std::max(n.left, n.right - tx), n.top, n.right, n.bottom}, brush);
}

void PainterDc::fillRegion(const Region& deviceRegion, const Brush& brush) {
  if (brush.isNull() || !painter_.isActive() || deviceRegion.isEmpty()) return;
  Scope scope(*this);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setBrushOrigin(0, 0);
  const QBrush b = qtBrush(brush);
  for (const QRect& r : deviceRegion.qregion()) painter_.fillRect(r, b);
}

void PainterDc::patBlt(int x, int y, int width, int height, BlitOp op) {
  if (!painter_.isActive()) return;
  Scope scope(*this);
  const Point a = toDevice({x, y}), b = toDevice({x + width, y + height});
  const Rect d = Rect{a.x, a.y, b.x, b.y}.normalized();
  if (d.isEmpty()) return;
  QBrush brush;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (op) {
    case BlitOp::PatCopy: brush = qtBrush(state().brush); break;
    case BlitOp::PatInvert:
      if (printer_) return;  // an inverted band would hide what it covers on paper
      brush = qtBrush(state().brush);
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case BlitOp::DstInvert:
      if (printer_) return;
      brush = QBrush(Qt::white);
      mode = QPainter::RasterOp_NotDestination;
      break;
    case BlitOp::Blackness: brush = QBrush(Qt::black); break;
    case BlitOp::Whiteness: brush = QBrush(Qt::white); break;
    default: return;  // operations that need a source
  }
  if (brush.style() == Qt::NoBrush) return;
  painter_.setCompositionMode(mode);
  painter_.setBrushOrigin(0, 0);
  painter_.fillRect(toQRect(d), brush);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

ColorRef PainterDc::setPixel(int x, int y, ColorRef colour) {
  const Point d = toDevice({x, y});
  if (!inClip(d.x, d.y)) return invalidColour;
  if (target_ && paintImage_ != target_) {
    // 8-bit and monochrome targets take the nearest table entry directly.
    const QList<QRgb> table = target_->colorTable();
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < table.size(); ++i) {
      long dr = long(qRed(table[i])) - colour.red(), dg = long(qGreen(table[i])) - colour.green(),
           db = long(qBlue(table[i])) - colour.blue();
      long dd = dr * dr + dg * dg + db * db;
      if (bestD < 0 || dd < bestD) {
        bestD = dd;
        best = i;
      }
    }
    if (target_->format() == QImage::Format_Mono) {
      uint8_t& byte = target_->scanLine(d.y)[d.x >> 3];
      const uint8_t bit = uint8_t(0x80 >> (d.x & 7));
      byte = best ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    } else {
      target_->scanLine(d.y)[d.x] = uint8_t(best);
    }
    const QRgb set = table.isEmpty() ? kOpaque : table[best] | kOpaque;
    reinterpret_cast<QRgb*>(shadow_.scanLine(d.y))[d.x] = set;
    return ColorRef::fromArgb(set);
  }
  if (fastPixels()) {
    reinterpret_cast<QRgb*>(paintImage_->scanLine(d.y))[d.x] = colour.toArgb();
    return ColorRef(colour.value() & 0x00FFFFFFu);
  }
  if (painter_.isActive()) {
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.fillRect(QRect(d.x, d.y, 1, 1), colour.toQColor());
  }
  return ColorRef(colour.value() & 0x00FFFFFFu);
}

ColorRef PainterDc::getPixel(int x, int y) const {
  const Point d = toDevice({x, y});
  if (!target_ || !inClip(d.x, d.y)) return invalidColour;
  return ColorRef::fromArgb(sourcePixel(*target_, d.x, d.y, kOpaque, 0xFFFFFFFFu));
}

void PainterDc::drawPixelRows(int x, int y, int width, int height, const uint32_t* pixels, int stride) {
  if (!pixels || width <= 0 || height <= 0) return;
  Scope scope(*this);
  const Point o = toDevice({x, y});
  if (fastPixels()) {
    // Straight into the pixels, row by row, run by run of the clip.
    const QRect block = QRect(o.x, o.y, width, height).intersected(clipBounds_);
    if (block.isEmpty()) return;
    uchar* bits = paintImage_->bits();
    const qsizetype bytesPerLine = paintImage_->bytesPerLine();
    for (int dy = block.top(); dy <= block.bottom(); ++dy)
      copyPixelRow(bits, bytesPerLine, dy, o.x, block.left(), block.right() + 1,
                   pixels + std::ptrdiff_t(dy - o.y) * stride);
    return;
  }
  if (!painter_.isActive()) return;
  QImage block(width, height, QImage::Format_RGB32);
  for (int r = 0; r < height; ++r)
    copyOpaque(reinterpret_cast<QRgb*>(block.scanLine(r)), pixels + std::ptrdiff_t(r) * stride, width);
  painter_.save();
  painter_.resetTransform();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.drawImage(QPoint(o.x, o.y), block);
  painter_.restore();
}

void PainterDc::drawPixelRuns(const PixelRun* runs, size_t count) {
  if (!runs || count == 0) return;
  if (!fastPixels()) return Dc::drawPixelRuns(runs, count);
  // One pass over the target for all of them.
  Scope scope(*this);
  uchar* bits = paintImage_->bits();
  const qsizetype bytesPerLine = paintImage_->bytesPerLine();
  for (size_t i = 0; i < count; ++i) {
    const PixelRun& run = runs[i];
    if (!run.pixels || run.width <= 0) continue;
    const Point o = toDevice({run.x, run.y});
    copyPixelRow(bits, bytesPerLine, o.y, o.x, o.x, o.x + run.width, run.pixels);
  }
}

// ----------------------------------------------------------------------------------- text

QFont deviceFontFor(const Font& f, double scaleX, double scaleY, bool printer) {
  QFont q(QString::fromStdString(resolveFontFace(f.face)));
  q.setStyleStrategy(printer ? QFont::PreferDefault : QFont::NoAntialias);
  // Hinting snaps glyphs to an upright pixel grid: no help for turned text, and costly there.
  if (f.escapement % 3600 != 0) q.setHintingPreference(QFont::PreferNoHinting);
  q.setWeight(QFont::Weight(std::clamp(f.weight > 0 ? f.weight : 400, 1, 1000)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  const double sy = std::fabs(scaleY);
  double em;
  if (f.height < 0) {
    em = -double(f.height) * sy;
  } else if (f.height > 0) {
    // A cell height: scale the em so that ascent plus descent make the cell.
    QFont probe(q);
    probe.setPixelSize(1000);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    em = f.height * sy * (cell > 0 ? 1000.0 / cell : 1.0);
  } else {
    em = 12.0 * sy;  // the default size of a font that gives none
  }
  q.setPixelSize(std::max(1, int(std::lround(em))));
  if (f.width > 0) {
    const QFontMetricsF m(q);
    const double natural = m.averageCharWidth();
    if (natural > 0)
      q.setStretch(std::clamp(int(std::lround(f.width * std::fabs(scaleX) * 100 / natural)), 1, 4000));
  }
  return q;
}

TextMetrics metricsOf(const QFont& font, const Font& logical, double scaleX, double scaleY) {
  const QFontMetrics m(font);
  const double sy = std::fabs(scaleY), sx = std::fabs(scaleX);
  TextMetrics t;
  t.ascent = int(std::lround(m.ascent() / sy));
  t.descent = int(std::lround(m.descent() / sy));
  t.height = t.ascent + t.descent;
  t.internalLeading = std::max(0, t.height - int(std::lround(font.pixelSize() / sy)));
  t.externalLeading = int(std::lround(std::max(0, m.leading()) / sy));
  t.averageCharWidth = int(std::lround(m.averageCharWidth() / sx));
  t.maxCharWidth = int(std::lround(m.maxWidth() / sx));
  t.weight = logical.weight > 0 ? logical.weight : 400;
  t.italic = logical.italic;
  return t;
}

const QFont& PainterDc::deviceFont() const {
  if (!fontValid_) {
    deviceFont_ = deviceFontFor(state().font, scaleX(), scaleY(), printer_);
    fontValid_ = true;
  }
  return deviceFont_;
}

void PainterDc::textOut(int x, int y, std::string_view text) {
  if (!painter_.isActive()) return;
  Scope scope(*this);
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  const QFont& font = deviceFont();
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(s);
  const int align = state().textAlign;
  const bool updateCp = align & textalign::UpdateCp;
  Point anchor = updateCp ? currentPosition() : Point{x, y};
  const Point d = toDevice(anchor);

  int ox = 0;
  if ((align & textalign::Centre) == textalign::Centre) ox = -width / 2;
  else if (align & textalign::Right) ox = -width;
  int baseline = m.ascent();  // top alignment: the baseline lies one ascent below the anchor
  if ((align & textalign::Baseline) == textalign::Baseline) baseline = 0;
  else if (align & textalign::Bottom) baseline = -m.descent();

  const double angle = state().font.escapement / 10.0;
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.translate(d.x, d.y);
  if (angle != 0) painter_.rotate(-angle);
  if (state().backgroundMode == BackgroundMode::Opaque)
    painter_.fillRect(QRect(ox, baseline - m.ascent(), width, m.ascent() + m.descent()),
                      state().backgroundColour.toQColor());
  painter_.setFont(font);
  painter_.setPen(state().textColour.toQColor());
  // The opaque background, when asked for, is filled above; a stroke may have left the painter
  // filling behind its text, which would wipe out what the text is drawn over.
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.drawText(QPoint(ox, baseline), s);
  painter_.restore();
  if (updateCp) {
    const double rad = angle * M_PI / 180.0;
    const double lw = width / std::fabs(scaleX());
    // Left alignment moves on past the text, right alignment back before it, centre stays.
    const double step = (align & textalign::Centre) == textalign::Centre ? 0 : (align & textalign::Right) ? -lw : lw;
    Dc::moveTo(anchor.x + int(std::lround(step * std::cos(rad))), anchor.y - int(std::lround(step * std::sin(rad))));
  }
}

Size PainterDc::textExtent(std::string_view text) const {
  const QFontMetrics m(deviceFont());
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  return {int(std::lround(m.horizontalAdvance(s) / std::fabs(scaleX()))),
          int(std::lround((m.ascent() + m.descent()) / std::fabs(scaleY())))};
}

TextMetrics PainterDc::textMetrics() const { return metricsOf(deviceFont(), state().font, scaleX(), scaleY()); }

std::vector<int> PainterDc::charWidths(std::string_view text) const {
  const QFontMetrics m(deviceFont());
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  const double sx = std::fabs(scaleX());
  std::vector<int> out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    out.push_back(int(std::lround(m.horizontalAdvance(s.mid(i, n)) / sx)));
    i += n - 1;
  }
  return out;
}

// ----------------------------------------------------------------------------------- blits

void PainterDc::bitBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, BlitOp op) {
  blit({x, y, x + width, y + height}, source, {sx, sy, sx + width, sy + height}, op, nullptr, nullptr, {});
}

void PainterDc::stretchBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw, int sh,
                           BlitOp op) {
  blit({x, y, x + width, y + height}, source, {sx, sy, sx + sw, sy + sh}, op, nullptr, nullptr, {});
}

void PainterDc::transparentBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw,
                               int sh, ColorRef key) {
  blit({x, y, x + width, y + height}, source, {sx, sy, sx + sw, sy + sh}, BlitOp::SrcCopy, &key, nullptr, {});
}

void PainterDc::maskBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, const Bitmap& mask,
                        int mx, int my) {
  if (mask.isNull()) {
    bitBlt(x, y, width, height, source, sx, sy, BlitOp::SrcCopy);
    return;
  }
  blit({x, y, x + width, y + height}, source, {sx, sy, sx + width, sy + height}, BlitOp::SrcCopy, nullptr, &mask,
       {mx, my});
}

// One pixel loop for every blit: destination rectangle in this context's logical units, source
// rectangle in the source's logical units; negative extents mirror.
void PainterDc::blit(const Rect& dstLogical, const Dc& source, Rect srcLogical, BlitOp op, const ColorRef* key,
                     const Bitmap* mask, Point maskOrigin) {
  Scope scope(*this);
  const Point da = toDevice({dstLogical.left, dstLogical.top}), db = toDevice({dstLogical.right, dstLogical.bottom});
  const Point sa = source.toDevice({srcLogical.left, srcLogical.top});
  const Point sb = source.toDevice({srcLogical.right, srcLogical.bottom});
  const int dw = std::abs(db.x - da.x), dh = std::abs(db.y - da.y);
  if (dw == 0 || dh == 0) return;
  const bool mirrorX = (db.x < da.x) != (sb.x < sa.x), mirrorY = (db.y < da.y) != (sb.y < sa.y);
  const int dx0 = std::min(da.x, db.x), dy0 = std::min(da.y, db.y);
  const int sx0 = std::min(sa.x, sb.x), sy0 = std::min(sa.y, sb.y);
  const int sw = std::abs(sb.x - sa.x), sh = std::abs(sb.y - sa.y);
  const bool needsSource = op == BlitOp::SrcCopy || op == BlitOp::SrcAnd || op == BlitOp::SrcPaint ||
                           op == BlitOp::SrcInvert || op == BlitOp::NotSrcCopy;
  if (!needsSource) {
    patBlt(dstLogical.left, dstLogical.top, dstLogical.right - dstLogical.left, dstLogical.bottom - dstLogical.top, op);
    return;
  }
  const QImage* src = source.surfaceImage();
  if (!src || sw == 0 || sh == 0) return;

  BlitSource from{*src, state().textColour.toArgb(), state().backgroundColour.toArgb()};
  const uint32_t srcBackground = source.backgroundColour().toArgb() & 0xFFFFFFu;
  const bool dstMono = target_ && target_->format() == QImage::Format_Mono;
  const bool toMono = dstMono && src->format() != QImage::Format_Mono;
  const uint32_t keyArgb = key ? key->toArgb() : 0;
  const QImage* maskImage = mask ? &mask->image() : nullptr;
  const MaskTest maskTest(maskImage);

  // The destination columns that can be drawn: those inside the clip's bounds on the surface,
  // all of them on paper.
  int iLo = 0, iHi = dw;
  if (fastPixels()) {
    iLo = int(std::clamp<int64_t>(int64_t(clipBounds_.left()) - dx0, 0, dw));
    iHi = int(std::clamp<int64_t>(int64_t(clipBounds_.right()) + 1 - dx0, 0, dw));
    if (iLo >= iHi) return;
  }
  // Where each of those columns takes its source and mask pixels (-1: nowhere).
  std::vector<int> srcColumn(size_t(iHi - iLo)), maskColumn(mask ? size_t(iHi - iLo) : 0);
  for (int i = iLo; i < iHi; ++i) {
    const int fi = mirrorX ? dw - 1 - i : i;
    const int px = sx0 + (sw == dw ? fi : int((int64_t(2 * fi + 1) * sw) / (2 * int64_t(dw))));
    srcColumn[size_t(i - iLo)] = px >= 0 && px < src->width() ? px : -1;
    if (mask) {
      const int mx = maskOrigin.x + fi;
      maskColumn[size_t(i - iLo)] = mx >= 0 && mx < maskImage->width() ? mx : -1;
    }
  }
  // Sets up row j; false when nothing of it is copied.
  const uchar* srcRow = nullptr;
  const uchar* maskRow = nullptr;
  int srcY = 0;
  auto startRow = [&](int j) {
    const int fj = mirrorY ? dh - 1 - j : j;
    srcY = sy0 + (sh == dh ? fj : int((int64_t(2 * fj + 1) * sh) / (2 * int64_t(dh))));
    if (srcY < 0 || srcY >= src->height()) return false;
    srcRow = src->constScanLine(srcY);
    if (mask) {
      const int my = maskOrigin.y + fj;
      if (my < 0 || my >= maskImage->height()) return false;
      maskRow = maskImage->constScanLine(my);
    }
    return true;
  };
  // The source pixel for destination column offset i of the row, or false where nothing is copied.
  auto fetch = [&](int i, uint32_t& out) {
    const int px = srcColumn[size_t(i - iLo)];
    if (px < 0) return false;
    if (mask) {
      const int mx = maskColumn[size_t(i - iLo)];
      if (mx < 0 || !maskTest.shows(maskRow, mx)) return false;  // mask 0 keeps the destination
    }
    uint32_t s = from.pixel(srcRow, px, srcY);
    if (key && s == keyArgb) return false;
    if (toMono) s = ((s & 0xFFFFFFu) == srcBackground) ? 0xFFFFFFFFu : kOpaque;
    out = s;
    return true;
  };

  if (fastPixels()) {
    uchar* bits = paintImage_->bits();
    const qsizetype bytesPerLine = paintImage_->bytesPerLine();
    for (int j = 0; j < dh; ++j) {
      const int y = dy0 + j;
      if (y < clipBounds_.top() || y > clipBounds_.bottom() || !startRow(j)) continue;
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
      forEachClipSpan(y, dx0, dx0 + dw, [&](int a, int b) {
        for (int x = a; x < b; ++x) {
          uint32_t s;
          if (!fetch(x - dx0, s)) continue;
          uint32_t& d = row[x];
          switch (op) {
            case BlitOp::SrcCopy: d = s; break;
            case BlitOp::SrcAnd: d = (s & d) | kOpaque; break;
            case BlitOp::SrcPaint: d = s | d | kOpaque; break;
            case BlitOp::SrcInvert: d = (s ^ d) | kOpaque; break;
            case BlitOp::NotSrcCopy: d = ~s | kOpaque; break;
            default: break;
          }
        }
      });
    }
    return;
  }
  if (!painter_.isActive()) return;
  // Paper: build the picture as the operation would leave it on white paper, with the pixels
  // that leave the destination alone (white under AND, black under OR and XOR) transparent.
  QImage picture(dw, dh, QImage::Format_ARGB32);
  for (int j = 0; j < dh; ++j) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(j));
    const bool any = startRow(j);
    for (int i = 0; i < dw; ++i) {
      uint32_t s;
      row[i] = 0;
      if (!any || !fetch(i, s)) continue;
      switch (op) {
        case BlitOp::SrcAnd: if (s != 0xFFFFFFFFu) row[i] = s; break;
        case BlitOp::SrcPaint: if (s != kOpaque) row[i] = s; break;
        case BlitOp::SrcInvert: if (s != kOpaque) row[i] = ~s | kOpaque; break;
        case BlitOp::NotSrcCopy: row[i] = ~s | kOpaque; break;
        default: row[i] = s; break;
      }
    }
  }
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.drawImage(QPoint(dx0, dy0), picture);
}

}  // namespace platform
