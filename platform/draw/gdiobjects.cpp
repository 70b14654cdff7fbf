/*
 * Builds pattern brushes, the stock pens, brushes and font, and maps a requested face name to the
 * family used for drawing. Each stock function with a parameter answers for its own kind of object
 * and gives a default for other values: a black pen or the null brush.
 */
#include "platform/draw/gdiobjects.h"

#include <QImage>

namespace platform {

// Two brushes made from the same bitmap compare unequal, because sameAs compares the shared image
// and each brush holds its own clone.
Brush Brush::pattern(const Bitmap& bitmap) {
  if (bitmap.isNull()) return Brush();
  Brush b(Kind::Pattern, colors::black, HatchStyle::Horizontal);
  b.pattern_ = bitmap.clone();  // the brush keeps its own copy, as a created brush does
  return b;
}

std::string resolveFontFace(const std::string& face) {
  std::string lower;
  // Lowers ASCII letters by hand, so the match does not depend on the locale.
  for (char c : face) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower.empty() || lower == "arial" || lower == "ms sans serif" || lower == "ms shell dlg" ||
      lower == "ms shell dlg 2" || lower == "helvetica" || lower == "system")
    return "Liberation Sans";
  if (lower == "courier new" || lower == "courier") return "Liberation Mono";
  if (lower == "times new roman" || lower == "times") return "Liberation Serif";
  // An unlisted name goes through in its original case, not in the lowered copy.
  return face;
}

Pen stockPen(StockObject which) {
  switch (which) {
    case StockObject::WhitePen: return Pen(PenStyle::Solid, 0, colors::white);
    case StockObject::NullPen: return Pen::null();
    default: return Pen(PenStyle::Solid, 0, colors::black);
  }
}

Brush stockBrush(StockObject which) {
  switch (which) {
    case StockObject::WhiteBrush: return Brush::solid(colors::white);
    case StockObject::BlackBrush: return Brush::solid(colors::black);
    case StockObject::GreyBrush: return Brush::solid(colors::grey);
    case StockObject::LightGreyBrush: return Brush::solid(colors::lightGrey);
    default: return Brush::null();
  }
}

Font stockFont() {
  Font f;
  f.height = -12;
  f.face = "MS Sans Serif";
  return f;
}

}  // namespace platform
