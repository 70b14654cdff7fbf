/*
 * Turns drawing calls into lines of text and draws nothing. State setters log their arguments and
 * pass them on to Dc, while shapes and blits are just logged. Calls that move the current
 * position, such as lineTo, update it through the qualified Dc::moveTo, which bypasses the
 * override here and so adds no MoveTo line. Single pixels are remembered for getPixel. Text is
 * measured with real font metrics when a GUI application exists and with fixed proportions
 * otherwise, and queries are logged only while logQueries_ is on.
 */
#include "platform/draw/recordingdc.h"

#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>


namespace platform {

namespace {

// Without a default case a compiler can warn when a style is added. The question mark is reached
// only by a number outside the enum.
const char* penStyleName(PenStyle s) {
  switch (s) {
    case PenStyle::Solid: return "solid";
    case PenStyle::Dash: return "dash";
    case PenStyle::Dot: return "dot";
    case PenStyle::DashDot: return "dashdot";
    case PenStyle::DashDotDot: return "dashdotdot";
    case PenStyle::Null: return "null";
  }
  return "?";
}

const char* hatchName(HatchStyle h) {
  switch (h) {
    case HatchStyle::Horizontal: return "horizontal";
    case HatchStyle::Vertical: return "vertical";
    case HatchStyle::ForwardDiagonal: return "fdiagonal";
    case HatchStyle::BackwardDiagonal: return "bdiagonal";
    case HatchStyle::Cross: return "cross";
    case HatchStyle::DiagonalCross: return "diagcross";
  }
  return "?";
}

std::string alignName(int a) {
  // All bits of Centre are compared, and before Right, because the flags may overlap: in Windows
  // TA_RIGHT is 2 and TA_CENTER is 6, so a plain bit test would take centred text for
  // right-aligned. Baseline and Bottom are handled in the same way.
  std::string h = (a & textalign::Centre) == textalign::Centre ? "centre" : (a & textalign::Right) ? "right" : "left";
  std::string v = (a & textalign::Baseline) == textalign::Baseline ? "baseline" : (a & textalign::Bottom) ? "bottom" : "top";
  return h + "|" + v + ((a & textalign::UpdateCp) ? "|updatecp" : "");
}

const char* mapModeName(MapMode m) {
  switch (m) {
    case MapMode::Text: return "text";
    case MapMode::Isotropic: return "isotropic";
    case MapMode::Anisotropic: return "anisotropic";
  }
  return "?";
}

// The edges are printed as passed, so swapped ones stay visible in the log.
std::string rect(int l, int t, int r, int b) { return cformat("%d,%d,%d,%d", l, t, r, b); }

// Escaping line breaks keeps a text argument on one log line. Other bytes, UTF-8 sequences among
// them, pass unchanged.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // This adds just the backslash; the character itself is appended by the last branch below.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

// Gives format and size but not the contents, so two different bitmaps of the same kind and size
// look alike in the log.
std::string bitmapName(const Bitmap& b) {
  if (b.isNull()) return "none";
  const char* f = b.format() == Bitmap::Format::Mono ? "mono" : b.format() == Bitmap::Format::Indexed8 ? "8bit" : "32bit";
  return cformat("%s %dx%d", f, b.width(), b.height());
}

}  // namespace

RecordingDc::RecordingDc(Size pixels, bool printer, int pixelsPerInch)
    : pixels_(pixels), printer_(printer), ppi_(pixelsPerInch) {}

// The blit functions print this string for their source, so a change here also changes recorded
// blit lines.
std::string RecordingDc::describe() const {
  return cformat("%s %dx%d", printer_ ? "recording printer" : "recording", pixels_.width, pixels_.height);
}

// Each line ends in a newline, the last one too; an empty log gives an empty string.
std::string RecordingDc::text() const {
  std::string out;
  for (const std::string& l : lines_) out += l + "\n";
  return out;
}

// Prints the whole value, high byte included, in its 0x00BBGGRR order: pure red is 0x000000FF.
std::string RecordingDc::format(ColorRef c) { return cformat("0x%08X", c.value()); }

std::string RecordingDc::format(const Pen& p) {
  return cformat("pen(%s %d %s)", penStyleName(p.style()), p.width(), format(p.colour()).c_str());
}

std::string RecordingDc::format(const Brush& b) {
  switch (b.kind()) {
    case Brush::Kind::Null: return "brush(null)";
    case Brush::Kind::Solid: return "brush(solid " + format(b.colour()) + ")";
    case Brush::Kind::Hatch: return cformat("brush(hatch %s %s)", hatchName(b.hatchStyle()), format(b.colour()).c_str());
    case Brush::Kind::Pattern: return "brush(pattern " + bitmapName(b.patternBitmap()) + ")";
  }
  return "brush(?)";
}

std::string RecordingDc::format(const Font& f) {
  // The face appears as requested and as resolved, for example "Arial" as "Liberation Sans", so a
  // change in the mapping shows up in the log.
  return cformat("font(%d %d esc %d orient %d weight %d%s%s%s %s as %s)", f.height, f.width, f.escapement,
                 f.orientation, f.weight, f.italic ? " italic" : "", f.underline ? " underline" : "",
                 f.strikeOut ? " strikeout" : "", quoted(f.face).c_str(), quoted(resolveFontFace(f.face)).c_str());
}

std::string RecordingDc::format(const Region& r) {
  std::string out = "region(";
  bool first = true;
  for (const Rect& x : r.rects()) {
    out += cformat("%s[%d,%d,%d,%d]", first ? "" : " ", x.left, x.top, x.right, x.bottom);
    first = false;
  }
  out += ")";
  return out;
}

// A null pointer or a count of zero or less gives an empty string. The callers print the count
// themselves.
std::string RecordingDc::points(const Point* p, int count) {
  std::string out;
  for (int i = 0; p && i < count; ++i) out += cformat("%s%d,%d", i ? " " : "", p[i].x, p[i].y);
  return out;
}

// The line is logged first, then Dc does the selecting and supplies the return value. The other
// selectors and the setters keep this order.
Pen RecordingDc::selectPen(const Pen& pen) {
  log("SelectPen " + format(pen));
  return Dc::selectPen(pen);
}
Brush RecordingDc::selectBrush(const Brush& brush) {
  log("SelectBrush " + format(brush));
  return Dc::selectBrush(brush);
}
Font RecordingDc::selectFont(const Font& font) {
  log("SelectFont " + format(font));
  return Dc::selectFont(font);
}
Bitmap RecordingDc::selectBitmap(const Bitmap& bitmap) {
  log("SelectBitmap " + bitmapName(bitmap));
  return Dc::selectBitmap(bitmap);
}
ColorRef RecordingDc::setTextColour(ColorRef c) {
  log("SetTextColor " + format(c));
  return Dc::setTextColour(c);
}
ColorRef RecordingDc::setBackgroundColour(ColorRef c) {
  log("SetBkColor " + format(c));
  return Dc::setBackgroundColour(c);
}
BackgroundMode RecordingDc::setBackgroundMode(BackgroundMode m) {
  log(std::string("SetBkMode ") + (m == BackgroundMode::Opaque ? "opaque" : "transparent"));
  return Dc::setBackgroundMode(m);
}
Rop2 RecordingDc::setRop2(Rop2 rop) {
  log(std::string("SetROP2 ") + toString(rop));
  return Dc::setRop2(rop);
}
int RecordingDc::setTextAlign(int flags) {
  log("SetTextAlign " + alignName(flags));
  return Dc::setTextAlign(flags);
}
Point RecordingDc::moveTo(int x, int y) {
  log(cformat("MoveTo %d,%d", x, y));
  return Dc::moveTo(x, y);
}
void RecordingDc::selectClipRegion(const Region& r) {
  log("SelectClipRgn " + format(r));
  Dc::selectClipRegion(r);
}
void RecordingDc::removeClip() {
  log("SelectClipRgn none");
  Dc::removeClip();
}
void RecordingDc::intersectClipRect(const Rect& r) {
  log("IntersectClipRect " + rect(r.left, r.top, r.right, r.bottom));
  Dc::intersectClipRect(r);
}
void RecordingDc::excludeClipRect(const Rect& r) {
  log("ExcludeClipRect " + rect(r.left, r.top, r.right, r.bottom));
  Dc::excludeClipRect(r);
}
MapMode RecordingDc::setMapMode(MapMode mode) {
  log(std::string("SetMapMode ") + mapModeName(mode));
  return Dc::setMapMode(mode);
}
Point RecordingDc::setWindowOrg(int x, int y) {
  log(cformat("SetWindowOrg %d,%d", x, y));
  return Dc::setWindowOrg(x, y);
}
Size RecordingDc::setWindowExt(int cx, int cy) {
  log(cformat("SetWindowExt %d,%d", cx, cy));
  return Dc::setWindowExt(cx, cy);
}
Point RecordingDc::setViewportOrg(int x, int y) {
  log(cformat("SetViewportOrg %d,%d", x, y));
  return Dc::setViewportOrg(x, y);
}
Size RecordingDc::setViewportExt(int cx, int cy) {
  log(cformat("SetViewportExt %d,%d", cx, cy));
  return Dc::setViewportExt(cx, cy);
}
int RecordingDc::save() {
  // Here the base call has to come first, because the line includes its result. restore does the
  // same to report a failure.
  const int level = Dc::save();
  log(cformat("SaveDC -> %d", level));
  return level;
}
bool RecordingDc::restore(int level) {
  const bool ok = Dc::restore(level);
  log(cformat("RestoreDC %d%s", level, ok ? "" : " failed"));
  return ok;
}

void RecordingDc::lineTo(int x, int y) {
  // The start point must be read before the move, which replaces it.
  const Point from = currentPosition();
  log(cformat("LineTo %d,%d from %d,%d", x, y, from.x, from.y));
  Dc::moveTo(x, y);
}
void RecordingDc::polyline(const Point* p, int count) { log(cformat("Polyline %d: ", count) + points(p, count)); }
void RecordingDc::polygon(const Point* p, int count) { log(cformat("Polygon %d: ", count) + points(p, count)); }
void RecordingDc::polyPolygon(const Point* p, const int* counts, int rings) {
  std::string line = cformat("PolyPolygon %d:", rings);
  int offset = 0;
  for (int i = 0; counts && i < rings; ++i) {
    line += " [" + points(p ? p + offset : nullptr, counts[i]) + "]";
    // Counts of 3 and 4 make the second ring start at point 3. A negative count prints an empty
    // ring and does not move the offset back.
    offset += counts[i] > 0 ? counts[i] : 0;
  }
  log(line);
}
// The shape functions name no pen or brush; those appear in the earlier Select lines. fillRect,
// frameRect and fillRegion take a brush as an argument and so print it.
void RecordingDc::rectangle(int l, int t, int r, int b) { log("Rectangle " + rect(l, t, r, b)); }
void RecordingDc::roundRect(int l, int t, int r, int b, int ew, int eh) {
  log("RoundRect " + rect(l, t, r, b) + cformat(" corner %d,%d", ew, eh));
}
void RecordingDc::ellipse(int l, int t, int r, int b) { log("Ellipse " + rect(l, t, r, b)); }
void RecordingDc::pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  log("Pie " + rect(l, t, r, b) + cformat(" from %d,%d to %d,%d", x1, y1, x2, y2));
}
void RecordingDc::arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  log("Arc " + rect(l, t, r, b) + cformat(" from %d,%d to %d,%d", x1, y1, x2, y2));
}
void RecordingDc::fillRect(const Rect& r, const Brush& brush) {
  log("FillRect " + rect(r.left, r.top, r.right, r.bottom) + " " + format(brush));
}
void RecordingDc::frameRect(const Rect& r, const Brush& brush) {
  log("FrameRect " + rect(r.left, r.top, r.right, r.bottom) + " " + format(brush));
}
void RecordingDc::fillRegion(const Region& region, const Brush& brush) {
  log("FillRgn " + format(region) + " " + format(brush));
}
void RecordingDc::patBlt(int x, int y, int w, int h, BlitOp op) {
  log(cformat("PatBlt %d,%d %dx%d %s", x, y, w, h, toString(op)));
}
ColorRef RecordingDc::setPixel(int x, int y, ColorRef colour) {
  log(cformat("SetPixel %d,%d ", x, y) + format(colour));
  // The high byte is cleared for storing and returning, while the log line keeps the value as
  // passed: 0x02000010 is logged in full and stored as 0x00000010.
  const ColorRef set(colour.value() & 0x00FFFFFFu);
  pixelsSet_[{x, y}] = set;
  return set;
}
// A point that setPixel has not written reads as white. Shapes, fills and blits do not enter the
// map, so they have no effect on the answer.
ColorRef RecordingDc::getPixel(int x, int y) const {
  if (logQueries_) log(cformat("GetPixel %d,%d", x, y));
  auto it = pixelsSet_.find({x, y});
  return it == pixelsSet_.end() ? colors::white : it->second;
}

void RecordingDc::polyBezier(const Point* p, int count) { log(cformat("PolyBezier %d: ", count) + points(p, count)); }

void RecordingDc::polyBezierTo(const Point* p, int count) {
  log(cformat("PolyBezierTo %d: ", count) + points(p, count));
  // Each curve takes three points, two controls and an end, and the position moves to the end of
  // the last whole curve. With 7 points the index is 7 / 3 * 3 - 1 = 5, so the seventh is not
  // used. Fewer than three points leave the position alone.
  if (p && count >= 3) Dc::moveTo(p[count / 3 * 3 - 1].x, p[count / 3 * 3 - 1].y);
}

// With null pixels or no rows the hash keeps its starting value and is logged as 0x811c9dc5.
void RecordingDc::drawPixelRows(int x, int y, int w, int h, const uint32_t* pixels, int stride) {
  // FNV-1a over the pixels as drawn, so a test can tell two blocks apart without storing them.
  uint32_t hash = 2166136261u;
  for (int r = 0; pixels && r < h; ++r) {
    // The stride counts pixels and not bytes, since the pointer is to uint32_t. The cast widens
    // the product where pointers are wider than int.
    const uint32_t* row = pixels + std::ptrdiff_t(r) * stride;
    for (int c = 0; c < w; ++c) {
      // The top byte is masked off, so blocks differing only there hash alike.
      const uint32_t v = row[c] & 0x00FFFFFFu;
      // Taking the three bytes by shifts, lowest first, makes the hash independent of the
      // machine's byte order.
      for (int b = 0; b < 3; ++b) hash = (hash ^ ((v >> (8 * b)) & 0xFF)) * 16777619u;
    }
  }
  log(cformat("PixelRows %d,%d %dx%d hash 0x%08x", x, y, w, h, hash));
}

void RecordingDc::textOut(int x, int y, std::string_view s) {
  // With UpdateCp the text starts at the current position and the coordinates passed are ignored.
  const Point at = (textAlign() & textalign::UpdateCp) ? currentPosition() : Point{x, y};
  log(cformat("TextOut %d,%d ", at.x, at.y) + quoted(s));
  if (textAlign() & textalign::UpdateCp) {
    // Keep the current position moving as the painting context does.
    const int a = textAlign();
    const double w = textExtent(s).width;
    // Left-aligned text moves the position forward by its width, right-aligned text moves it back,
    // and centred text leaves it in place.
    const double step = (a & textalign::Centre) == textalign::Centre ? 0 : (a & textalign::Right) ? -w : w;
    // Escapement is in tenths of a degree. A value of 900 with a width of 50 moves the position by
    // 0 in x and -50 in y, the sine being subtracted because y grows downwards on the device.
    const double rad = font().escapement / 10.0 * M_PI / 180.0;
    Dc::moveTo(at.x + int(std::lround(step * std::cos(rad))), at.y - int(std::lround(step * std::sin(rad))));
  }
}

namespace {

// Without a GUI application there are no fonts; measure by the proportions of the usual sans
// face instead, so drawing code still gets steady, plausible sizes.
bool haveFonts() { return qGuiApp != nullptr; }

// Returns the em height in device pixels. At scale 2 a height of -12 gives 24, a height of 12
// gives 24 / 1.117, about 21.5, and a height of 0 is treated like -12. The sign of the scale is
// dropped, as a mapping may flip the axis.
double estimatedEm(const Font& f, double scaleY) {
  const double sy = std::fabs(scaleY);
  if (f.height < 0) return -f.height * sy;
  if (f.height > 0) return f.height * sy / 1.117;  // ascent + descent of the face is 1.117 em
  return 12.0 * sy;
}

TextMetrics estimatedMetrics(const Font& f, double scaleX, double scaleY) {
  const double em = estimatedEm(f, scaleY), sy = std::fabs(scaleY), sx = std::fabs(scaleX);
  TextMetrics t;
  // Rounds to whole device pixels first and then converts to logical units. A height of -12 at
  // scale 1 gives ascent 11, descent 3, height 14 and internal leading 2. Both scales are divisors
  // and must not be zero.
  t.ascent = int(std::lround(std::lround(0.905 * em) / sy));
  t.descent = int(std::lround(std::lround(0.212 * em) / sy));
  t.height = t.ascent + t.descent;
  t.internalLeading = std::max(0, t.height - int(std::lround(em / sy)));
  t.averageCharWidth = int(std::lround(0.55 * em / sx));
  t.maxCharWidth = int(std::lround(1.1 * em / sx));
  t.weight = f.weight > 0 ? f.weight : 400;
  t.italic = f.italic;
  return t;
}

}  // namespace

Size RecordingDc::textExtent(std::string_view s) const {
  Size out;
  if (haveFonts()) {
    // The font is built at device size, so the measured widths and heights are divided by the
    // scale to return logical units.
    const QFont f = deviceFontFor(font(), scaleX(), scaleY(), printer_);
    const QFontMetrics m(f);
    const QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    out = {int(std::lround(m.horizontalAdvance(q) / std::fabs(scaleX()))),
           int(std::lround((m.ascent() + m.descent()) / std::fabs(scaleY())))};
  } else {
    const double em = estimatedEm(font(), scaleY());
    // Counts UTF-16 units after decoding, not bytes, so an accented letter stored as one two-byte
    // sequence counts once.
    const qsizetype chars = QString::fromUtf8(s.data(), qsizetype(s.size())).size();
    // Four letters at height -10 and scale 1 come out as 22 by 11.
    out = {int(std::lround(chars * 0.55 * em / std::fabs(scaleX()))), estimatedMetrics(font(), scaleX(), scaleY()).height};
  }
  if (logQueries_) log("GetTextExtent " + quoted(s) + cformat(" -> %dx%d", out.width, out.height));
  return out;
}

std::vector<int> RecordingDc::charWidths(std::string_view s) const {
  const bool was = logQueries_;
  // Query logging is off while the base class works, so any measuring it does through this object
  // adds no lines. The old setting is put back before the single line for this query is written.
  const_cast<RecordingDc*>(this)->logQueries_ = false;
  std::vector<int> out = Dc::charWidths(s);
  const_cast<RecordingDc*>(this)->logQueries_ = was;
  if (logQueries_) log("GetCharWidths " + quoted(s));
  return out;
}

TextMetrics RecordingDc::textMetrics() const {
  TextMetrics t;
  if (haveFonts()) {
    t = metricsOf(deviceFontFor(font(), scaleX(), scaleY(), printer_), font(), scaleX(), scaleY());
  } else {
    // textExtent takes its height from the same estimate, so without fonts the two agree.
    t = estimatedMetrics(font(), scaleX(), scaleY());
  }
  if (logQueries_) log("GetTextMetrics");
  return t;
}

// The source is named by its description alone and no pixels are copied. The three blits below
// work in the same way and add their source size, colour key or mask to the line.
void RecordingDc::bitBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, BlitOp op) {
  log(cformat("BitBlt %d,%d %dx%d from %s at %d,%d %s", x, y, w, h, src.describe().c_str(), sx, sy, toString(op)));
}
void RecordingDc::stretchBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh, BlitOp op) {
  log(cformat("StretchBlt %d,%d %dx%d from %s at %d,%d %dx%d %s", x, y, w, h, src.describe().c_str(), sx, sy, sw,
              sh, toString(op)));
}
void RecordingDc::transparentBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                                 ColorRef key) {
  log(cformat("TransparentBlt %d,%d %dx%d from %s at %d,%d %dx%d key ", x, y, w, h, src.describe().c_str(), sx, sy,
              sw, sh) +
      format(key));
}
void RecordingDc::maskBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, const Bitmap& mask, int mx,
                          int my) {
  log(cformat("MaskBlt %d,%d %dx%d from %s at %d,%d mask %s at %d,%d", x, y, w, h, src.describe().c_str(), sx, sy,
              bitmapName(mask).c_str(), mx, my));
}

}  // namespace platform
