/*
 * Draws a round speed dial and moves a needle over it. DrawDial paints the scale and NeedleAngle
 * maps a speed onto it, so the two must change together. Update reads the speed in the gauge's
 * unit and swaps the last needle for a new one.
 */
#include "viewer/common/speedgauge.h"

#include <cmath>
#include <string>

#include "viewer/common/needleshapes.h"

namespace viewer {

void CSpeedGauge::DrawDial() {
  DrawFace();
  SetScaleColor(gaugecolours::cyan);
  SetNeedleColor(gaugecolours::white);
  SetTextColor(gaugecolours::yellow);
  if (unit_ == 0) {
    DrawScale(16, 0.1, -135, 135);
    for (int k = 0; k <= 8; ++k)
      DrawScaleLabel(static_cast<int>(std::trunc(k * 33.75 + 0.5)) - 135, 0.7, gaugecolours::yellow,
                     std::to_string(20 * k));
  } else {
    DrawScale(20, 0.1, -135, 135);
    DrawScale(10, 0.2, -135, 135);
    for (int k = 0; k <= 5; ++k) DrawScaleLabel(-135 + 54 * k, 0.6, gaugecolours::yellow, std::to_string(20 * k));
  }
}

float CSpeedGauge::NeedleAngle(float speed) const {
  // 270 degrees over 160 km/h make 1.6875 degrees each, so 80 points to 0 and 200 stops at
  // 151.875.
  if (unit_ == 0) return std::fmin(speed, 170.0f) * 1.6875f - 135.0f;
  return std::fmin(speed, 110.0f) * 2.7f - 135.0f;
}

void CSpeedGauge::Update(int list, int index) {
  if (!api_) return;
  saver_.SetDC(dc_);
  DrawText(unit_ == 0 ? "kmh" : unit_ == 1 ? "mph" : "knot", 20, 80);
  const float v = static_cast<float>(api_->GetSpeed(list, index, unit_));
  if (v == -1.0f || !std::isfinite(v)) return;
  const float angle = NeedleAngle(v);
  // Restoring comes before saving, or the old needle would be kept as background.
  RestoreBackground();
  GaugeBox box;
  PlaceBox(angle, needles::kSlimBox, box);
  saveBackground(box);
  DrawNeedle(needles::kSlim, 6, angle);
}

}  // namespace viewer
