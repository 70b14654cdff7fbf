#include "platform/draw/dc.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace platform {
namespace {

// Puts `value` into a drawing setting and hands back the one it replaces.
template <typename T>
T replaceSetting(T& setting, const std::type_identity_t<T>& value) {
  T old = setting;
  setting = value;
  return old;
}

}  // namespace

Dc::~Dc() = default;

const char* toString(BlitOp op) {
  switch (op) {
    case BlitOp::SrcCopy: return "SRCCOPY";
    case BlitOp::SrcAnd: return "SRCAND";
    case BlitOp::SrcPaint: return "SRCPAINT";
    case BlitOp::SrcInvert: return "SRCINVERT";
    case BlitOp::NotSrcCopy: return "NOTSRCCOPY";
    case BlitOp::DstInvert: return "DSTINVERT";
    case BlitOp::PatCopy: return "PATCOPY";
    case BlitOp::PatInvert: return "PATINVERT";
    case BlitOp::Blackness: return "BLACKNESS";
    case BlitOp::Whiteness: return "WHITENESS";
  }
  return "?";
}

const char* toString(Rop2 rop) {
  static const char* const names[] = {"BLACK",   "NOTMERGEPEN", "MASKNOTPEN",  "NOTCOPYPEN",  "MASKPENNOT", "NOT",
                                      "XORPEN",  "NOTMASKPEN",  "MASKPEN",     "NOTXORPEN",   "NOP",        "MERGENOTPEN",
                                      "COPYPEN", "MERGEPENNOT", "MERGEPEN",    "WHITE"};
  const int i = int(rop);
  return i >= 1 && i <= 16 ? names[i - 1] : "?";
}

std::optional<Rop2> rop2FromCode(int code) {
  if (code < 1 || code > 16) return std::nullopt;
  return Rop2(code);
}

Pen Dc::selectPen(const Pen& pen) {
  return replaceSetting(state_.pen, pen);
}

Brush Dc::selectBrush(const Brush& brush) {
  return replaceSetting(state_.brush, brush);
}

Font Dc::selectFont(const Font& font) {
  Font old = replaceSetting(state_.font, font);
  stateChanged(StateChange::Font);
  return old;
}

Bitmap Dc::selectBitmap(const Bitmap& bitmap) {
  Bitmap old = state_.bitmap.value_or(Bitmap());
  state_.bitmap = bitmap;
  stateChanged(StateChange::Bitmap);
  return old;
}

ColorRef Dc::setTextColour(ColorRef c) {
  return replaceSetting(state_.textColour, c);
}

ColorRef Dc::setBackgroundColour(ColorRef c) {
  return replaceSetting(state_.backgroundColour, c);
}

BackgroundMode Dc::setBackgroundMode(BackgroundMode m) {
  return replaceSetting(state_.backgroundMode, m);
}

Rop2 Dc::setRop2(Rop2 rop) {
  return replaceSetting(state_.rop2, rop);
}

int Dc::setTextAlign(int flags) {
  return replaceSetting(state_.textAlign, flags);
}

Point Dc::moveTo(int x, int y) {
  return replaceSetting(state_.position, Point{x, y});
}

void Dc::selectClipRegion(const Region& deviceRegion) {
  state_.clip = deviceRegion;
  stateChanged(StateChange::Clip);
}

void Dc::removeClip() {
  state_.clip.reset();
  stateChanged(StateChange::Clip);
}

namespace {
Rect deviceRect(const Dc& dc, const Rect& logical) {
  Point a = dc.toDevice({logical.left, logical.top});
  Point b = dc.toDevice({logical.right, logical.bottom});
  return Rect{a.x, a.y, b.x, b.y}.normalized();
}
}  // namespace

void Dc::intersectClipRect(const Rect& logical) {
  const Size s = pixelSize();
  Region base = state_.clip ? *state_.clip : Region::rect({0, 0, s.width, s.height});
  state_.clip = base.intersected(Region::rect(deviceRect(*this, logical)));
  stateChanged(StateChange::Clip);
}

void Dc::excludeClipRect(const Rect& logical) {
  const Size s = pixelSize();
  Region base = state_.clip ? *state_.clip : Region::rect({0, 0, s.width, s.height});
  state_.clip = base.subtracted(Region::rect(deviceRect(*this, logical)));
  stateChanged(StateChange::Clip);
}

Rect Dc::clipBox() const {
  const Size s = pixelSize();
  Region visible = Region::rect({0, 0, s.width, s.height});
  if (visible_) visible = visible.intersected(*visible_);
  if (state_.clip) visible = visible.intersected(*state_.clip);
  const Rect d = visible.boundingBox();
  Point a = toLogical({d.left, d.top});
  Point b = toLogical({d.right, d.bottom});
  return Rect{a.x, a.y, b.x, b.y}.normalized();
}

void Dc::setVisibleRegion(std::optional<Region> deviceRegion) {
  visible_ = std::move(deviceRegion);
  stateChanged(StateChange::Clip);
}

MapMode Dc::setMapMode(MapMode mode) {
  MapMode old = state_.mapMode;
  state_.mapMode = mode;
  if (mode == MapMode::Text) {
    state_.windowExt = {1, 1};
    state_.viewportExt = {1, 1};
  }
  stateChanged(StateChange::Mapping);
  return old;
}

Point Dc::setWindowOrg(int x, int y) {
  Point old = replaceSetting(state_.windowOrg, Point{x, y});
  stateChanged(StateChange::Mapping);
  return old;
}

Size Dc::setWindowExt(int cx, int cy) {
  Size old = state_.windowExt;
  // Extents are fixed in the text mapping and never zero.
  if (state_.mapMode != MapMode::Text && cx != 0 && cy != 0) state_.windowExt = {cx, cy};
  stateChanged(StateChange::Mapping);
  return old;
}

Point Dc::setViewportOrg(int x, int y) {
  Point old = replaceSetting(state_.viewportOrg, Point{x, y});
  stateChanged(StateChange::Mapping);
  return old;
}

Size Dc::setViewportExt(int cx, int cy) {
  Size old = viewportExt();
  if (state_.mapMode != MapMode::Text && cx != 0 && cy != 0) state_.viewportExt = {cx, cy};
  stateChanged(StateChange::Mapping);
  return old;
}

Size Dc::viewportExt() const {
  Size v = state_.viewportExt;
  if (state_.mapMode != MapMode::Isotropic) return v;
  const Size w = state_.windowExt;
  const double ax = std::fabs(double(v.width) / w.width);
  const double ay = std::fabs(double(v.height) / w.height);
  if (ax > ay) v.width = int(std::lround(v.width * ay / ax));
  else if (ay > ax) v.height = int(std::lround(v.height * ax / ay));
  return v;
}

double Dc::scaleX() const {
  if (state_.mapMode == MapMode::Text) return 1.0;
  return double(viewportExt().width) / state_.windowExt.width;
}

double Dc::scaleY() const {
  if (state_.mapMode == MapMode::Text) return 1.0;
  return double(viewportExt().height) / state_.windowExt.height;
}

Point Dc::toDevice(Point p) const {
  if (state_.mapMode == MapMode::Text)
    return {p.x - state_.windowOrg.x + state_.viewportOrg.x, p.y - state_.windowOrg.y + state_.viewportOrg.y};
  return {int(std::lround((p.x - state_.windowOrg.x) * scaleX())) + state_.viewportOrg.x,
          int(std::lround((p.y - state_.windowOrg.y) * scaleY())) + state_.viewportOrg.y};
}

Point Dc::toLogical(Point p) const {
  if (state_.mapMode == MapMode::Text)
    return {p.x - state_.viewportOrg.x + state_.windowOrg.x, p.y - state_.viewportOrg.y + state_.windowOrg.y};
  return {int(std::lround((p.x - state_.viewportOrg.x) / scaleX())) + state_.windowOrg.x,
          int(std::lround((p.y - state_.viewportOrg.y) / scaleY())) + state_.windowOrg.y};
}

int Dc::save() {
  saved_.push_back(state_);
  return int(saved_.size());
}

bool Dc::restore(int level) {
  const int depth = int(saved_.size());
  int target = level < 0 ? depth + level + 1 : level;  // the depth whose state comes back
  if (target < 1 || target > depth) return false;
  state_ = saved_[size_t(target - 1)];
  saved_.resize(size_t(target - 1));
  stateChanged(StateChange::All);
  return true;
}

int pointFontHeight(const Dc& dc, int tenthsOfPoint) {
  return -int(std::lround(double(tenthsOfPoint) * dc.logPixelsY() / 720.0));
}

// ----------------------------------------------------------------------------------- curves

namespace {

// Flattens one cubic curve into points after `p0` (the end point included), with steps short
// enough in device units that the polyline cannot be told from the curve.
void flattenCubic(const Dc& dc, Point p0, Point p1, Point p2, Point p3, std::vector<Point>& out) {
  const auto dev = [&dc](Point p) { return dc.toDevice(p); };
  const Point d0 = dev(p0), d1 = dev(p1), d2 = dev(p2), d3 = dev(p3);
  const auto len = [](Point a, Point b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); };
  const double hull = len(d0, d1) + len(d1, d2) + len(d2, d3);
  const int steps = std::clamp(int(hull / 3.0), 1, 1024);
  for (int i = 1; i <= steps; ++i) {
    const double t = double(i) / steps, u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({int(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                   int(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
  }
}

}  // namespace

void Dc::polyBezier(const Point* points, int count) {
  if (!points || count < 4) return;
  std::vector<Point> line{points[0]};
  for (int i = 0; i + 3 < count; i += 3) flattenCubic(*this, points[i], points[i + 1], points[i + 2], points[i + 3], line);
  polyline(line.data(), int(line.size()));
}

void Dc::polyBezierTo(const Point* points, int count) {
  if (!points || count < 3) return;
  const int curves = count / 3;
  std::vector<Point> all{currentPosition()};
  all.insert(all.end(), points, points + curves * 3);
  polyBezier(all.data(), int(all.size()));
  moveTo(all.back().x, all.back().y);
}

void Dc::drawPixelRuns(const PixelRun* runs, size_t count) {
  for (size_t i = 0; runs && i < count; ++i) drawPixelRows(runs[i].x, runs[i].y, runs[i].width, 1, runs[i].pixels, 0);
}

void Dc::drawPixelRows(int x, int y, int width, int height, const uint32_t* pixels, int stride) {
  if (!pixels || width <= 0 || height <= 0) return;
  const Point origin = toDevice({x, y});
  for (int r = 0; r < height; ++r) {
    const uint32_t* row = pixels + std::ptrdiff_t(r) * stride;
    for (int c = 0; c < width; ++c) {
      const Point at = toLogical({origin.x + c, origin.y + r});
      setPixel(at.x, at.y, ColorRef::rgb((row[c] >> 16) & 0xFF, (row[c] >> 8) & 0xFF, row[c] & 0xFF));
    }
  }
}

std::vector<int> Dc::charWidths(std::string_view text) const {
  std::vector<int> out;
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    const QByteArray one = s.mid(i, n).toUtf8();
    out.push_back(textExtent(std::string_view(one.constData(), size_t(one.size()))).width);
    i += n - 1;
  }
  return out;
}

}  // namespace platform
