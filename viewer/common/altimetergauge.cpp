#include "viewer/common/altimetergauge.h"

#include <string>

#include "viewer/common/needleshapes.h"

namespace viewer {

void CAltimeterGauge::DrawDial() {
  DrawFace();
  SetScaleColor(gaugecolours::cyan);
  SetNeedleColor(gaugecolours::white);
  SetTextColor(gaugecolours::green);
  DrawScale(10, 0.2, 0, 360);
  DrawScale(50, 0.1, 0, 360);
  for (int k = 0; k <= 9; ++k) DrawScaleLabel(36 * k, 0.65, gaugecolours::green, std::to_string(k));
}

CAltimeterGauge::Angles CAltimeterGauge::NeedleAngles(int a) {
  // The whole ten-thousands and hundred-thousands taken off the hundreds are whole turns.
  return {static_cast<float>(a) * 0.036f,
          static_cast<float>(a - 100000 * (a / 100000) - 10000 * (a / 10000)) * 0.36f,
          static_cast<float>(a) * 0.0036f};
}

void CAltimeterGauge::Update(int list, int index) {
  if (!api_) return;
  saver_.SetDC(dc_);
  // Feet for mph and knots alike, so that the "ft." label is true for both.
  const int a = api_->GetAltitude(list, index, unit_ == 0 ? 0 : 1);
  if (a == recorder::kNoAltitude) return;
  DrawText(unit_ == 0 ? "m" : "ft.", 20, 80);
  const Angles angles = NeedleAngles(a);
  RestoreBackground();
  GaugeBox box, next;
  PlaceBox(angles.thousands, needles::kBroadBox, box);
  PlaceBox(angles.hundreds, needles::kSlimBox, next);
  box = joinBoxes(box, next);
  PlaceBox(angles.tenThousands, needles::kRimPointerBox, next);
  box = joinBoxes(box, next);
  saveBackground(box);
  DrawNeedle(needles::kBroad, 6, angles.thousands);
  DrawNeedle(needles::kSlim, 6, angles.hundreds);
  DrawNeedle(needles::kRimPointer, 6, angles.tenThousands);
}

}  // namespace viewer
