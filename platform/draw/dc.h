#pragma once
// The device context every drawing path of the suite goes through: selected pens, brushes and
// fonts, text and background colours, background mode, the raster operation of pens and brushes,
// text alignment, the current position, clipping and the mapping from logical to device units.
//
// `Dc` keeps that state; its subclasses draw. `PainterDc` draws on images, window surfaces,
// memory bitmaps, printers and PDF pages; `RecordingDc` writes each call down as text.

#include "platform/draw/gdibitmap.h"
#include "platform/draw/gdicolor.h"
#include "platform/draw/gdigeometry.h"
#include "platform/draw/gdiobjects.h"
#include "platform/draw/gdiregion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace platform {

enum class BackgroundMode : int { Transparent = 1, Opaque = 2 };

// Raster operations of pens and brushes, by their classic numbers (P pen, D destination).
enum class Rop2 : int {
  Black = 1,         // 0
  NotMergePen = 2,   // ~(P | D)
  MaskNotPen = 3,    // ~P & D
  NotCopyPen = 4,    // ~P
  MaskPenNot = 5,    // P & ~D
  Not = 6,           // ~D
  XorPen = 7,        // P ^ D
  NotMaskPen = 8,    // ~(P & D)
  MaskPen = 9,       // P & D
  NotXorPen = 10,    // ~(P ^ D)
  Nop = 11,          // D
  MergeNotPen = 12,  // ~P | D
  CopyPen = 13,      // P
  MergePenNot = 14,  // P | ~D
  MergePen = 15,     // P | D
  White = 16         // 1
};
// The operation of a classic number 1..16 (as a host passes it); nothing for other numbers.
std::optional<Rop2> rop2FromCode(int code);

// Text alignment flags, combined with |: one horizontal and one vertical choice.
namespace textalign {
inline constexpr int Left = 0;
inline constexpr int UpdateCp = 1;  // draw at and advance the current position
inline constexpr int Right = 2;
inline constexpr int Centre = 6;
inline constexpr int Top = 0;
inline constexpr int Bottom = 8;
inline constexpr int Baseline = 24;
}  // namespace textalign

enum class MapMode { Text, Isotropic, Anisotropic };

// Block transfers: S source, D destination, P the selected brush.
enum class BlitOp {
  SrcCopy,     // S
  SrcAnd,      // S & D
  SrcPaint,    // S | D
  SrcInvert,   // S ^ D
  NotSrcCopy,  // ~S
  DstInvert,   // ~D
  PatCopy,     // P
  PatInvert,   // P ^ D
  Blackness,   // 0
  Whiteness    // 1
};

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;  // height - character height
  int externalLeading = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 400;
  bool italic = false;
};

const char* toString(BlitOp op);
const char* toString(Rop2 rop);

// Everything that SaveDC/RestoreDC keep.
struct DcState {
  Pen pen;
  Brush brush = Brush::solid(colors::white);
  Font font = stockFont();
  std::optional<Bitmap> bitmap;  // memory contexts only
  ColorRef textColour = colors::black;
  ColorRef backgroundColour = colors::white;
  BackgroundMode backgroundMode = BackgroundMode::Opaque;
  Rop2 rop2 = Rop2::CopyPen;
  int textAlign = textalign::Left | textalign::Top;
  Point position;
  std::optional<Region> clip;  // device pixels; none means the whole surface
  MapMode mapMode = MapMode::Text;
  Point windowOrg;
  Size windowExt{1, 1};
  Point viewportOrg;
  Size viewportExt{1, 1};
};

class Dc {
public:
  Dc() = default;
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;
  virtual ~Dc();

  // --- the device
  virtual Size pixelSize() const = 0;
  virtual int logPixelsX() const = 0;
  virtual int logPixelsY() const = 0;
  virtual bool isPrinter() const = 0;
  // The pixels behind the context, when it has any (images, surfaces, memory bitmaps).
  virtual const QImage* surfaceImage() const { return nullptr; }
  // A short name used in recorded logs ("image 100x80", "memory", "pdf").
  virtual std::string describe() const = 0;

  // --- objects; each select returns the object it replaced
  virtual Pen selectPen(const Pen& pen);
  virtual Brush selectBrush(const Brush& brush);
  virtual Font selectFont(const Font& font);
  Pen selectStockPen(StockObject which) { return selectPen(stockPen(which)); }
  Brush selectStockBrush(StockObject which) { return selectBrush(stockBrush(which)); }
  const Pen& pen() const { return state_.pen; }
  const Brush& brush() const { return state_.brush; }
  const Font& font() const { return state_.font; }

  // --- attributes; each setter returns the previous value
  virtual ColorRef setTextColour(ColorRef c);
  virtual ColorRef setBackgroundColour(ColorRef c);
  virtual BackgroundMode setBackgroundMode(BackgroundMode m);
  virtual Rop2 setRop2(Rop2 rop);
  virtual int setTextAlign(int flags);
  ColorRef textColour() const { return state_.textColour; }
  ColorRef backgroundColour() const { return state_.backgroundColour; }
  BackgroundMode backgroundMode() const { return state_.backgroundMode; }
  Rop2 rop2() const { return state_.rop2; }
  int textAlign() const { return state_.textAlign; }

  // --- current position (logical)
  virtual Point moveTo(int x, int y);
  Point currentPosition() const { return state_.position; }

  // --- clipping; regions are in device pixels, rectangles in logical units
  virtual void selectClipRegion(const Region& deviceRegion);
  virtual void removeClip();
  virtual void intersectClipRect(const Rect& logical);
  virtual void excludeClipRect(const Rect& logical);
  bool hasClip() const { return state_.clip.has_value(); }
  std::optional<Region> clipRegion() const { return state_.clip; }
  // The smallest logical rectangle around the visible part of the surface.
  Rect clipBox() const;

  // The part of the device that drawing can reach at all, in device pixels, whatever the clip
  // region says (a window's paint pass gets its invalid region here). Not kept by save/restore;
  // none means the whole surface.
  void setVisibleRegion(std::optional<Region> deviceRegion);
  const std::optional<Region>& visibleRegion() const { return visible_; }

  // --- mapping
  virtual MapMode setMapMode(MapMode mode);
  virtual Point setWindowOrg(int x, int y);
  virtual Size setWindowExt(int cx, int cy);
  virtual Point setViewportOrg(int x, int y);
  virtual Size setViewportExt(int cx, int cy);
  MapMode mapMode() const { return state_.mapMode; }
  Point windowOrg() const { return state_.windowOrg; }
  Size windowExt() const { return state_.windowExt; }
  Point viewportOrg() const { return state_.viewportOrg; }
  // The viewport extent in effect (an isotropic mapping narrows one side).
  Size viewportExt() const;
  Point toDevice(Point logical) const;
  Point toLogical(Point device) const;
  // Device pixels per logical unit across and down (signed).
  double scaleX() const;
  double scaleY() const;

  // --- saving
  virtual int save();                // the new depth, from 1
  virtual bool restore(int level);   // a negative level counts back from the top
  int saveDepth() const { return int(saved_.size()); }

  // --- lines and shapes (logical units)
  virtual void lineTo(int x, int y) = 0;
  virtual void polyline(const Point* points, int count) = 0;
  virtual void polygon(const Point* points, int count) = 0;
  virtual void polyPolygon(const Point* points, const int* counts, int rings) = 0;
  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  virtual void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) = 0;
  virtual void ellipse(int left, int top, int right, int bottom) = 0;
  // Counter-clockwise from the ray towards (x1, y1) to the ray towards (x2, y2).
  virtual void pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
  virtual void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
  virtual void fillRect(const Rect& r, const Brush& brush) = 0;
  virtual void frameRect(const Rect& r, const Brush& brush) = 0;
  virtual void fillRegion(const Region& deviceRegion, const Brush& brush) = 0;
  void paintRegion(const Region& deviceRegion) { fillRegion(deviceRegion, state_.brush); }
  virtual void patBlt(int x, int y, int width, int height, BlitOp op) = 0;
  // Returns the colour actually set, or invalidColour outside the surface or the clip.
  virtual ColorRef setPixel(int x, int y, ColorRef colour) = 0;
  virtual ColorRef getPixel(int x, int y) const = 0;

  // Cubic Bezier curves: `count` is 1 + 3n (a start point, then two control points and an end
  // point per curve), drawn with the selected pen. The default flattens each curve into a
  // polyline of steps no longer than a few device pixels.
  virtual void polyBezier(const Point* points, int count);
  // The same from the current position (`count` is 3n); the end point becomes the position.
  virtual void polyBezierTo(const Point* points, int count);

  // A block of 32-bit pixels (0x00RRGGBB), copied unscaled with its top-left at the logical point
  // (x, y): row r of the block starts at pixels + r * stride (a negative stride draws bottom-up
  // data). Clipping applies; the raster operation does not.
  virtual void drawPixelRows(int x, int y, int width, int height, const uint32_t* pixels, int stride);
  // Many one-row blocks in one call: each run as drawPixelRows with a height of 1.
  struct PixelRun {
    int x, y, width;
    const uint32_t* pixels;
  };
  virtual void drawPixelRuns(const PixelRun* runs, size_t count);

  // --- text (UTF-8)
  virtual void textOut(int x, int y, std::string_view text) = 0;
  virtual Size textExtent(std::string_view text) const = 0;
  virtual TextMetrics textMetrics() const = 0;
  // The advance of each character (Unicode code point) of `text` on its own, in logical units.
  virtual std::vector<int> charWidths(std::string_view text) const;

  // --- blits from another context (its logical coordinates)
  virtual void bitBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, BlitOp op) = 0;
  virtual void stretchBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw,
                          int sh, BlitOp op) = 0;
  // Copies the source except pixels of the key colour, stretching as needed.
  virtual void transparentBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw,
                              int sh, ColorRef key) = 0;
  // Copies the source where the monochrome mask is 1 (white) and keeps the destination where it is 0.
  virtual void maskBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, const Bitmap& mask,
                       int mx, int my) = 0;

  // --- memory contexts: the bitmap drawn on; selecting one returns the previous one
  virtual Bitmap selectBitmap(const Bitmap& bitmap);
  std::optional<Bitmap> selectedBitmap() const { return state_.bitmap; }

protected:
  // Called after a change that drawing depends on, so implementations can update their caches.
  enum class StateChange { Font, Bitmap, Clip, Mapping, All };
  virtual void stateChanged(StateChange) {}
  DcState& state() { return state_; }
  const DcState& state() const { return state_; }

private:
  DcState state_;
  std::vector<DcState> saved_;
  std::optional<Region> visible_;
};

// The logical height of a font of the given size in tenths of a point on this context.
int pointFontHeight(const Dc& dc, int tenthsOfPoint);

}  // namespace platform
