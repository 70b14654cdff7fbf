#pragma once
// The device context that draws with QPainter: on a back-buffer image or window surface, on a
// memory bitmap, or on a printer or PDF page. Qt's painter lacks several classic behaviours that
// the drawing code relies on; they are emulated here (see the notes in dcpainter.cpp).

#include "platform/draw/dc.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

class QPaintDevice;

namespace platform {

class PainterDc : public Dc {
public:
  // Draws on an image (any 32-bit format draws directly; 8-bit and monochrome images are drawn
  // through a 32-bit copy that is written back after each call). The image must outlive the context.
  explicit PainterDc(QImage& image);
  // Draws on a printer or PDF page (or any other paint device) at its own resolution.
  PainterDc(QPaintDevice& device, bool printer);
  // A memory context holding a 1 by 1 monochrome bitmap until another is selected.
  PainterDc();
  ~PainterDc() override;

  // Ends the page of a printer or PDF writer and starts the next; false on other devices.
  bool newPage();
  // False when the device could not be drawn on (a printer or file that would not open).
  bool isActive() const { return painter_.isActive() || fastPixels(); }
  // Finishes the drawing on a printer or PDF writer (the file is complete afterwards); the
  // context draws nothing more.
  void finish();

  Size pixelSize() const override;
  int logPixelsX() const override;
  int logPixelsY() const override;
  bool isPrinter() const override { return printer_; }
  const QImage* surfaceImage() const override { return target_; }
  std::string describe() const override;

  Bitmap selectBitmap(const Bitmap& bitmap) override;
  Point moveTo(int x, int y) override;

  void lineTo(int x, int y) override;
  void polyline(const Point* points, int count) override;
  void polygon(const Point* points, int count) override;
  void polyPolygon(const Point* points, const int* counts, int rings) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void fillRect(const Rect& r, const Brush& brush) override;
  void frameRect(const Rect& r, const Brush& brush) override;
  void fillRegion(const Region& deviceRegion, const Brush& brush) override;
  void patBlt(int x, int y, int width, int height, BlitOp op) override;
  ColorRef setPixel(int x, int y, ColorRef colour) override;
  ColorRef getPixel(int x, int y) const override;
  void drawPixelRows(int x, int y, int width, int height, const uint32_t* pixels, int stride) override;
  void drawPixelRuns(const PixelRun* runs, size_t count) override;

  void textOut(int x, int y, std::string_view text) override;
  Size textExtent(std::string_view text) const override;
  TextMetrics textMetrics() const override;
  std::vector<int> charWidths(std::string_view text) const override;

  void bitBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, BlitOp op) override;
  void stretchBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw, int sh,
                  BlitOp op) override;
  void transparentBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw, int sh,
                      ColorRef key) override;
  void maskBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, const Bitmap& mask, int mx,
               int my) override;

protected:
  void stateChanged(StateChange what) override;

private:
  class Scope;
  friend class Scope;

  void attachImage(QImage* image);
  void beginPainter(QPaintDevice* device);
  void pullFromTarget();
  void pushToTarget();
  bool fastPixels() const { return paintImage_ != nullptr; }
  bool inClip(int x, int y) const;
  // Calls f(left, right) for each run of columns left..right-1 of row y that lies within both
  // left0..right0-1 and the clip, from left to right. Always inlined: the two callers of
  // copyPixelRow share one instance, which would otherwise be called through the PLT per row.
  template <class F>
  [[gnu::always_inline]] inline void forEachClipSpan(int y, int left0, int right0, F&& f) const;
  // One row of drawPixelRows or drawPixelRuns on the surface: `pixels` starts at device column x0
  // of row y; those of columns left..right-1 that the clip lets through are copied, made opaque.
  // The caller fetches the surface's bits and bytes per line once for all its rows.
  void copyPixelRow(uchar* bits, qsizetype bytesPerLine, int y, int x0, int left, int right,
                    const uint32_t* pixels);

  int devicePenWidth() const;
  bool cosmeticPen() const { return !state().pen.isNull() && devicePenWidth() <= 1; }
  void segment(Point a, Point b, bool restartStyle);
  void cosmeticSegment(Point a, Point b);
  void plot(int x, int y, uint32_t colour);
  bool preparePen(QPen& pen) const;
  QBrush qtBrush(const Brush& brush) const;
  void setPainterRop(Rop2 rop, QColor* colour, bool* skip);
  bool selectStrokePen(QPen& qpen);
  void drawShape(const QPainterPath& fillPath, const QPainterPath& outlinePath, bool closedOutline,
                 const std::vector<std::vector<QPoint>>& rings);
  void strokeRings(const std::vector<std::vector<QPoint>>& rings, bool closed);
  void ellipticShape(int kind, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  const QFont& deviceFont() const;
  void blit(const Rect& dst, const Dc& source, Rect src, BlitOp op, const ColorRef* key, const Bitmap* mask,
            Point maskOrigin);

  QPainter painter_;
  QPaintDevice* device_ = nullptr;
  QImage* target_ = nullptr;      // the true pixels when the context has any
  QImage* paintImage_ = nullptr;  // 32-bit pixels written directly (the target or its copy)
  QImage shadow_;                 // 32-bit copy of an 8-bit or monochrome target
  Bitmap attached_;               // the bitmap of a memory context, kept alive while drawn on
  bool printer_ = false;
  bool memory_ = false;
  int styleCount_ = 0;  // position along the dash pattern of the current line run

  QRect clipBounds_;  // device clip bounding box within the surface
  bool clipIsRect_ = true;
  QRegion clipRegion_;
  // A many-sided clip as bands of rows that share the same runs of columns, taken from the
  // region's rectangles, so that pixel loops test a row's few runs instead of the region.
  struct ClipSpan {
    int left, right;  // columns left..right-1
  };
  struct ClipBand {
    int top, bottom;     // rows top..bottom-1
    uint32_t first, end;  // its spans in clipSpans_
  };
  void buildClipBands();
  const ClipBand* clipBand(int y) const;
  std::vector<ClipBand> clipBands_;
  std::vector<ClipSpan> clipSpans_;
  bool clipBandsValid_ = false;  // false: the region is tested pixel by pixel
  mutable size_t clipHint_ = 0;  // the band found last; rows are mostly visited in order

  mutable bool fontValid_ = false;
  mutable QFont deviceFont_;
};

// The Qt font a logical font draws with, at the given device scale.
QFont deviceFontFor(const Font& font, double scaleX, double scaleY, bool printer);
TextMetrics metricsOf(const QFont& font, const Font& logical, double scaleX, double scaleY);

// A memory context (the counterpart of a compatible memory DC) for drawing code that knows only Dc.
std::unique_ptr<Dc> createMemoryDc();

}  // namespace platform
