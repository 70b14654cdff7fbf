#pragma once
// Logical drawing objects of the device context layer: colour references, pens, brushes and fonts.
// They are plain values; a Dc resolves them when it draws.

#include "platform/draw/gdibitmap.h"
#include "platform/draw/gdicolor.h"

#include <cstdint>
#include <string>

namespace platform {

// Pen styles by their classic numbers 0 to 5.
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

class Pen {
public:
  Pen() = default;
  Pen(PenStyle style, int width, ColorRef colour) : style_(style), width_(width < 0 ? 0 : width), colour_(colour) {}
  static Pen null() { return Pen(PenStyle::Null, 0, colors::black); }

  PenStyle style() const { return style_; }
  // Width in logical units; 0 and 1 both give the one-pixel cosmetic pen.
  int width() const { return width_; }
  ColorRef colour() const { return colour_; }
  bool isNull() const { return style_ == PenStyle::Null; }

  friend bool operator==(const Pen&, const Pen&) = default;

private:
  PenStyle style_ = PenStyle::Solid;
  int width_ = 0;
  ColorRef colour_ = colors::black;
};

// Hatch styles by their classic numbers 0 to 5.
enum class HatchStyle : int {
  Horizontal = 0,        // -----
  Vertical = 1,          // |||||
  ForwardDiagonal = 2,   // \\\\\ (down from left to right)
  BackwardDiagonal = 3,  // ///// (up from left to right)
  Cross = 4,             // +++++
  DiagonalCross = 5      // xxxxx
};

class Brush {
public:
  enum class Kind { Null, Solid, Hatch, Pattern };

  Brush() = default;
  static Brush null() { return Brush(); }
  static Brush solid(ColorRef colour) { return Brush(Kind::Solid, colour, HatchStyle::Horizontal); }
  static Brush hatch(HatchStyle hatch, ColorRef colour) { return Brush(Kind::Hatch, colour, hatch); }
  // An 8 by 8 pattern; a monochrome pattern takes the text colour for its 0 bits and the
  // background colour for its 1 bits when it is drawn.
  static Brush pattern(const Bitmap& bitmap);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  ColorRef colour() const { return colour_; }
  HatchStyle hatchStyle() const { return hatch_; }
  const Bitmap& patternBitmap() const { return pattern_; }

  friend bool operator==(const Brush& a, const Brush& b) {
    return a.kind_ == b.kind_ && a.colour_ == b.colour_ && a.hatch_ == b.hatch_ && a.pattern_.sameAs(b.pattern_);
  }

private:
  Brush(Kind kind, ColorRef colour, HatchStyle hatch) : kind_(kind), colour_(colour), hatch_(hatch) {}
  Kind kind_ = Kind::Null;
  ColorRef colour_ = colors::black;
  HatchStyle hatch_ = HatchStyle::Horizontal;
  Bitmap pattern_;
};

// A logical font. Height follows the classic sign rule: negative is the character (em) height,
// positive the cell height (ascent plus descent), 0 a default size. Angles are in tenths of a
// degree, counter-clockwise.
struct Font {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string face;

  friend bool operator==(const Font&, const Font&) = default;
};

// The family a face name is drawn with: the classic sans-serif faces become Liberation Sans.
std::string resolveFontFace(const std::string& face);

enum class StockObject {
  NullPen, BlackPen, WhitePen,
  NullBrush, WhiteBrush, BlackBrush, GreyBrush, LightGreyBrush,
  SystemFont
};
Pen stockPen(StockObject which);
Brush stockBrush(StockObject which);
Font stockFont();

}  // namespace platform
