/*
 * Turns angles and radius fractions into pixels around one centre and draws the parts of a dial
 * there. SetRect fixes the centre and the radius that the scale, label, needle and box code share,
 * and SetDC lends the context, so both must come before drawing. The drawing methods do nothing
 * without a context. The box methods draw nothing; they tell a caller which pixels a needle or
 * text will cover, so that it can save them first.
 */
#include "viewer/common/cgauge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/draw/dcpainter.h"

namespace viewer {

using platform::BackgroundMode;
using platform::Brush;
using platform::ColorRef;
using platform::Font;
using platform::Pen;
using platform::PenStyle;
using platform::Point;
using platform::Region;

namespace {

// The minus sign, with the 180 degrees added to each angle, gives sin(angle) across and
// -cos(angle) down, which is clockwise from the top on a surface whose y grows downward.
constexpr float kMinusRadiansPerDegree = -0.0174532924f;  // -pi/180 as the scale code rounds it
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Cuts toward zero, so 3.7 gives 3 and -3.7 gives -3, where floor would give -4.
int cut(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// An empty box is not skipped: its corner still stretches the result, so {0, 0, 0, 0} joined with
// {50, 50, 10, 10} gives {0, 0, 60, 60}.
GaugeBox joinBoxes(const GaugeBox& a, const GaugeBox& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

CGauge::CGauge() : facePattern_(DefaultFacePattern()) {}

CGauge::~CGauge() = default;

platform::Bitmap CGauge::DefaultFacePattern() {
  return platform::Bitmap::create(8, 8, platform::Bitmap::Format::Mono);  // every bit clear
}

void CGauge::SetRect(int x, int y, int width, int height, int elliptic) {
  rect_ = {x, y, width, height};
  elliptic_ = elliptic;
  centre_ = {x + width / 2, y + height / 2};
}

int CGauge::Radius() const { return std::min(rect_.width, rect_.height) / 2; }

// Reads the context to turn the point size into a height, so callers must have checked dc_ first.
Font CGauge::arial(int pointSizeTenths) const {
  Font f;
  f.height = platform::pointFontHeight(*dc_, pointSizeTenths);
  f.face = "Arial";
  return f;
}

void CGauge::DrawFace() {
  if (!dc_ || rect_.width <= 0 || rect_.height <= 0) return;
  const int x = rect_.x, y = rect_.y, w = rect_.width, h = rect_.height;
  // The same shape is needed twice: at the origin of the memory bitmap and at the face's place on
  // the surface.
  auto shape = [&](int left, int top) {
    const platform::Rect r{left, top, left + w, top + h};
    return elliptic_ ? Region::ellipse(r) : Region::rect(r);
  };
  const Brush pattern = Brush::pattern(facePattern_);

  // The mask: the pattern inside the shape (clear bits black, set bits white), black outside,
  // ANDed with the picture. ORing it over a black shape keeps the picture where bits are set.
  std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
  // Leaves before the surface or its colours have been touched.
  if (!memory) return;
  platform::Bitmap bitmap = platform::Bitmap::create(w, h, platform::Bitmap::Format::Rgb32);
  memory->selectBitmap(bitmap);
  memory->fillRegion(shape(0, 0), pattern);
  memory->bitBlt(0, 0, w, h, *dc_, x, y, platform::BlitOp::SrcAnd);

  // With text and background both black, the pattern fill comes out solid black whatever its bits
  // are. The OR that follows then adds back the masked picture, and outside the shape it adds only
  // black, which changes nothing there.
  const ColorRef oldText = dc_->setTextColour(platform::colors::black);
  const ColorRef oldBack = dc_->setBackgroundColour(platform::colors::black);
  const BackgroundMode oldMode = dc_->setBackgroundMode(BackgroundMode::Opaque);
  dc_->fillRegion(shape(x, y), pattern);
  dc_->bitBlt(x, y, w, h, *memory, 0, 0, platform::BlitOp::SrcPaint);
  dc_->setTextColour(oldText);
  dc_->setBackgroundColour(oldBack);
  dc_->setBackgroundMode(oldMode);
}

void CGauge::DrawScale(int count, double innerFraction, int startAngle, int endAngle) {
  // A count of 0 would divide by zero; the gauges use 4 to 60.
  if (!dc_ || count < 1) return;
  const Pen old = dc_->selectPen(Pen(PenStyle::Solid, 1, scaleColour_));
  const int r = Radius();
  for (int i = 0; i <= count; ++i) {
    // For 10 steps from 0 to 360, step 0 gives 180 degrees after the shift, whose cosine of -1
    // puts the tick at the top; step 5 gives 0.5 * 360 + 180 = 360, whose cosine of 1 puts it at
    // the bottom.
    const float a = (static_cast<float>(i) / static_cast<float>(count) * static_cast<float>(endAngle - startAngle) +
                     static_cast<float>(startAngle + 180)) *
                    kMinusRadiansPerDegree;
    const float s = std::sin(a), c = std::cos(a);  // single precision: the rim ticks land on the rim
    const Point outer{centre_.x + cut(static_cast<float>(r) * s), centre_.y + cut(static_cast<float>(r) * c)};
    const Point inner{centre_.x + cut((1 - innerFraction) * r * s), centre_.y + cut((1 - innerFraction) * r * c)};
    dc_->moveTo(inner.x, inner.y);
    dc_->lineTo(outer.x, outer.y);
  }
  dc_->selectPen(old);
}

void CGauge::DrawScaleLabel(int angle, double radiusFraction, ColorRef colour, std::string_view text) {
  if (!dc_) return;
  dc_->setTextColour(colour);
  const Font old = dc_->selectFont(arial(70));
  const platform::Size extent = dc_->textExtent(text);
  const float a = static_cast<float>(angle + 180) * kMinusRadiansPerDegree;
  const int r = Radius();
  const float rs = static_cast<float>(r) * std::sin(a), rc = static_cast<float>(r) * std::cos(a);
  const int x = centre_.x + cut(rs * radiusFraction);
  // The alignment centres the text across but hangs it from its top, so half its height is taken
  // off to centre it vertically as well.
  const int y = centre_.y + cut(rc * radiusFraction) - extent.height / 2;
  dc_->setBackgroundMode(BackgroundMode::Transparent);
  dc_->setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  dc_->textOut(x, y, text);
  dc_->selectFont(old);
}

void CGauge::DrawNeedle(const float points[][2], int count, float angle) {
  // A value that is not a number (a damaged point) has no direction to draw.
  if (!dc_ || !points || count < 2 || !std::isfinite(angle)) return;
  const Pen oldPen = dc_->selectPen(Pen(PenStyle::Solid, 1, needleColour_));
  const float r = static_cast<float>(Radius());
  const double p = angle * kRadiansPerDegree;
  const double c = std::cos(p), s = std::sin(p);
  std::vector<Point> screen(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double u = points[k][0], v = points[k][1];
    // Turns the (across, along) pair by the angle and scales it by the radius. At 90 degrees with
    // radius 40, the tip (0, 1) lands 40 pixels right of the centre and level with it. The y part
    // is subtracted because screen y grows downward.
    screen[k] = {centre_.x + cut((u * c + v * s) * r + 0.5), centre_.y - cut((v * c - u * s) * r + 0.5)};
  }
  dc_->moveTo(screen[0].x, screen[0].y);
  if (count == 2) {
    dc_->lineTo(screen[1].x, screen[1].y);
  } else {
    for (int k = 1; k < count; ++k) {
      dc_->lineTo(screen[k].x, screen[k].y);
      dc_->moveTo(screen[k].x, screen[k].y);
    }
    const Brush oldBrush = dc_->selectBrush(Brush::solid(needleColour_));
    // The last point repeats the first and a polygon region closes itself, so it is left out.
    dc_->paintRegion(Region::polygon(screen.data(), count - 1, Region::FillMode::Alternate));
    dc_->selectBrush(oldBrush);
  }
  dc_->selectPen(oldPen);
}

void CGauge::DrawText(std::string_view text, int rise, int pointSizeTenths) {
  if (!dc_) return;
  const Font old = dc_->selectFont(arial(pointSizeTenths));
  dc_->setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  dc_->setTextColour(textColour_);
  // Must match exactly six blanks; any other number is drawn transparent and wipes nothing.
  const bool blanks = text == "      ";
  ColorRef oldBack;
  if (blanks) {
    oldBack = dc_->setBackgroundColour(platform::colors::black);
    dc_->setBackgroundMode(BackgroundMode::Opaque);
  } else {
    dc_->setBackgroundMode(BackgroundMode::Transparent);
  }
  dc_->textOut(centre_.x, centre_.y - rise, text);
  dc_->selectFont(old);
  if (blanks) dc_->setBackgroundColour(oldBack);
}

void CGauge::MeasureText(std::string_view text, platform::Size& result, int pointSizeTenths) {
  if (!dc_) {
    result = {};
    return;
  }
  // The extent depends on the selected font, so the font is swapped in for the measurement and put
  // back.
  const Font old = dc_->selectFont(arial(pointSizeTenths));
  const platform::Size extent = dc_->textExtent(text);
  dc_->selectFont(old);
  result = {extent.width * 2, extent.height * 2};
}

GaugeBox CGauge::TextBox(std::string_view text, int rise, int pointSizeTenths) const {
  if (!dc_) return {};
  const Font old = dc_->selectFont(arial(pointSizeTenths));
  const platform::Size extent = dc_->textExtent(text);
  dc_->selectFont(old);
  // A pixel either side for glyphs that reach past their advance.
  return {centre_.x - extent.width / 2 - 1, centre_.y - rise, extent.width + 2, extent.height};
}

// Builds the box from the centre to the needle's tip, then widens it on all sides for the needle's
// breadth.
void CGauge::PlaceBox(float angle, float widthFraction, GaugeBox& result) {
  const int r = Radius();
  const int cx = centre_.x, cy = centre_.y;
  const float rf = static_cast<float>(r) * widthFraction;
  const int across = widthFraction != 0 ? static_cast<int>(std::trunc(rf)) : 4;
  GaugeBox b;
  // Along an axis the span from centre to tip has no breadth, so the four exact quarter turns take
  // it from the width fraction. Other ways of writing them, such as 360 or -90, go through the
  // general branch and get their breadth from the margin alone.
  if (angle == 0.0f) {
    b = {cx - across / 2, cy - r, across, r};
  } else if (angle == 90.0f) {
    b = {cx, cy - across / 2, r, across};
  } else if (angle == 180.0f) {
    b = {cx - across / 2, cy, across, r};
  } else if (angle == 270.0f) {
    b = {cx - r, cy - across / 2, r, across};
  } else {
    int dx = 0, dy = 0;
    if (std::isfinite(angle)) {  // a damaged value covers the centre only
      const double p = angle * kRadiansPerDegree;
      dx = cut(std::sin(p) * r + 0.5);
      dy = cut(std::cos(p) * r + 0.5);
    }
    // The tip may lie on either side of the centre, so the smaller coordinate becomes the corner
    // and the size is taken without sign.
    b = {std::min(cx, cx + dx), std::min(cy, cy - dy), std::abs(dx), std::abs(dy)};
  }
  // With radius 100 and a fraction of 0.1 the margin is 12: the corner moves 6 up and left and
  // both sides grow by 12, leaving 6 pixels all round.
  const int m = cut(static_cast<double>(rf) + 2.5);
  b.x -= m / 2;
  b.y -= m / 2;
  b.width += m;
  b.height += m;
  result = b;
}

}  // namespace viewer
