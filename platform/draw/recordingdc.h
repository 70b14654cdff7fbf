#pragma once
// A device context that draws nothing and writes every call down, one line each, with its
// arguments resolved (pens, brushes and fonts spelt out, colours as 0x00BBGGRR). Tests of
// drawing code compare the log with an expected text instead of pixels. Text is measured with
// the same fonts as the painting context, so layout decisions come out the same; without a GUI
// application (engine tests) it estimates sizes from the usual sans face's proportions.

#include "platform/draw/dc.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class RecordingDc : public Dc {
public:
  explicit RecordingDc(Size pixels = {640, 480}, bool printer = false, int pixelsPerInch = 96);

  // The log, one call per line, each line ending in a newline.
  std::string text() const;
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Whether queries (text extents, metrics, pixels) are logged too; on by default.
  void setLogQueries(bool on) { logQueries_ = on; }

  Size pixelSize() const override { return pixels_; }
  int logPixelsX() const override { return ppi_; }
  int logPixelsY() const override { return ppi_; }
  bool isPrinter() const override { return printer_; }
  std::string describe() const override;

  Pen selectPen(const Pen& pen) override;
  Brush selectBrush(const Brush& brush) override;
  Font selectFont(const Font& font) override;
  Bitmap selectBitmap(const Bitmap& bitmap) override;
  ColorRef setTextColour(ColorRef c) override;
  ColorRef setBackgroundColour(ColorRef c) override;
  BackgroundMode setBackgroundMode(BackgroundMode m) override;
  Rop2 setRop2(Rop2 rop) override;
  int setTextAlign(int flags) override;
  Point moveTo(int x, int y) override;
  void selectClipRegion(const Region& deviceRegion) override;
  void removeClip() override;
  void intersectClipRect(const Rect& logical) override;
  void excludeClipRect(const Rect& logical) override;
  MapMode setMapMode(MapMode mode) override;
  Point setWindowOrg(int x, int y) override;
  Size setWindowExt(int cx, int cy) override;
  Point setViewportOrg(int x, int y) override;
  Size setViewportExt(int cx, int cy) override;
  int save() override;
  bool restore(int level) override;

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
  void polyBezier(const Point* points, int count) override;
  void polyBezierTo(const Point* points, int count) override;
  // Logged with a checksum of the pixels: "PixelRows x,y wxh crc 0x...".
  void drawPixelRows(int x, int y, int width, int height, const uint32_t* pixels, int stride) override;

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

  // Text forms used in the log.
  static std::string format(const Pen& pen);
  static std::string format(const Brush& brush);
  static std::string format(const Font& font);
  static std::string format(ColorRef colour);
  static std::string format(const Region& region);

private:
  void log(std::string line) const { lines_.push_back(std::move(line)); }
  static std::string points(const Point* p, int count);

  Size pixels_;
  bool printer_;
  int ppi_;
  bool logQueries_ = true;
  mutable std::vector<std::string> lines_;
  std::map<std::pair<int, int>, ColorRef> pixelsSet_;
};

}  // namespace platform
