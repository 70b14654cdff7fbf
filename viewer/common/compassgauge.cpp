#include "viewer/common/compassgauge.h"

#include <cmath>

#include "viewer/common/needleshapes.h"

namespace viewer {

void CCompassGauge::DrawDial() {
  DrawFace();
  SetScaleColor(gaugecolours::cyan);
  SetNeedleColor(gaugecolours::white);
  SetTextColor(gaugecolours::magenta);
  DrawScale(16, 0.1, 0, 360);
  DrawScale(4, 0.2, 0, 360);
  static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  for (int k = 0; k < 8; ++k) DrawScaleLabel(45 * k, 0.6, gaugecolours::magenta, kPoints[k]);
}

void CCompassGauge::Update(int list, int index) {
  if (!api_) return;
  RestoreBackground();
  const float angle = api_->GetCourse(list, index, 0);
  // -1 is the store's "no course": drawing it would point the needle a degree west of north.
  if (angle == -1.0f || !std::isfinite(angle)) return;
  GaugeBox box;
  PlaceBox(angle, needles::kSlimBox, box);
  saveBackground(box);
  DrawNeedle(needles::kSlim, 6, angle);
}

}  // namespace viewer
