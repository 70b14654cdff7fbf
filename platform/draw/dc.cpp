#include "platform/draw/dc.h"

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

}  // namespace platform
