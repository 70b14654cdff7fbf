#pragma once
// The drawing base of the instrument gauges: a rectangle with its centre, three colours and a
// borrowed device context, and the pieces every gauge is made of (a dark face, scale ticks,
// labels around the dial, rotated needle polygons, centred text and the box a needle covers).
//
// Angles are degrees from straight up, clockwise. A needle is a polygon of (across, along) pairs
// in units of the radius whose along axis points at angle 0; its last point repeats the first.
// The float and double steps of the arithmetic are part of the result (pixels are cut toward zero
// after them), so they are kept as they are written below.
#include <string_view>

#include "platform/draw/dc.h"

namespace viewer {

// A box in device pixels.
struct GaugeBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const GaugeBox&, const GaugeBox&) = default;
};

// The smallest box holding both.
GaugeBox joinBoxes(const GaugeBox& a, const GaugeBox& b);

class CGauge {
 public:
  CGauge();
  virtual ~CGauge();
  CGauge(const CGauge&) = delete;
  CGauge& operator=(const CGauge&) = delete;

  // Nonzero `elliptic` draws a round face, zero a rectangular one.
  virtual void SetRect(int x, int y, int width, int height, int elliptic);
  // A black face over the rectangle (see the pattern below); outside an elliptic face nothing changes.
  virtual void DrawFace();
  virtual GaugeBox GetRect() const { return rect_; }
  virtual platform::Point GetCentre() const { return centre_; }
  virtual void SetScaleColor(platform::ColorRef colour) { scaleColour_ = colour; }
  // count + 1 ticks from startAngle to endAngle, from (1 - innerFraction) of the radius to the rim.
  virtual void DrawScale(int count, double innerFraction, int startAngle, int endAngle);
  // Arial 7 pt, centred on the point at `radiusFraction` of the radius; the text colour,
  // alignment and background mode of the context stay as set.
  virtual void DrawScaleLabel(int angle, double radiusFraction, platform::ColorRef colour, std::string_view text);
  virtual void SetNeedleColor(platform::ColorRef colour) { needleColour_ = colour; }
  // Two points draw a plain line; more are outlined through all and filled from all but the last.
  virtual void DrawNeedle(const float points[][2], int count, float angle);
  virtual void SetTextColor(platform::ColorRef colour) { textColour_ = colour; }
  // Arial at `pointSizeTenths`, centred on the centre with its top `rise` pixels above it. Six
  // blanks paint a black box (to wipe an earlier text); any other text is drawn transparent.
  virtual void DrawText(std::string_view text, int rise, int pointSizeTenths);
  // Twice the extent of the text in Arial at `pointSizeTenths` (gauges measure at half the size
  // they draw with).
  virtual void MeasureText(std::string_view text, platform::Size& result, int pointSizeTenths);
  // The box that a needle at `angle` covers, widened by a margin from `widthFraction`.
  virtual void PlaceBox(float angle, float widthFraction, GaugeBox& result);
  virtual void SetDC(platform::Dc* dc) { dc_ = dc; }

  // min(width, height) / 2.
  int Radius() const;
  platform::Dc* DC() const { return dc_; }
  platform::ColorRef TextColor() const { return textColour_; }

  // The face's 8 by 8 monochrome fill pattern: clear bits come out black, set bits let the
  // picture beneath show through. The shipped pattern is all clear (a solid black face).
  void SetFacePattern(const platform::Bitmap& pattern) { facePattern_ = pattern; }
  static platform::Bitmap DefaultFacePattern();

  // The box a text drawn by DrawText(text, rise, pointSizeTenths) covers, in device pixels.
  GaugeBox TextBox(std::string_view text, int rise, int pointSizeTenths) const;

 protected:
  platform::Dc* dc_ = nullptr;
  GaugeBox rect_;
  platform::Point centre_;
  int elliptic_ = 0;
  platform::ColorRef scaleColour_;
  platform::ColorRef needleColour_;
  platform::ColorRef textColour_;

 private:
  platform::Font arial(int pointSizeTenths) const;
  platform::Bitmap facePattern_;
};

}  // namespace viewer
