#include "viewer/common/clockgauge.h"

#include <string>

#include "viewer/common/needleshapes.h"

namespace viewer {

void CClockGauge::DrawDial() {
  DrawFace();
  shownHalf_.clear();
  SetScaleColor(gaugecolours::cyan);
  SetNeedleColor(gaugecolours::white);
  SetTextColor(gaugecolours::green);
  DrawScale(60, 0.1, 0, 360);
  DrawScale(12, 0.2, 0, 360);
  for (int k = 1; k <= 12; ++k) DrawScaleLabel(30 * k, 0.65, gaugecolours::green, std::to_string(k));
}

CClockGauge::Angles CClockGauge::HandAngles(int hour, int minute, int second) {
  const float h = static_cast<float>(hour > 12 ? hour - 12 : hour);
  const float m = static_cast<float>(minute), s = static_cast<float>(second);
  return {(h + (m + s / 60.0f) / 60.0f) * 30.0f, (m + s / 60.0f) * 6.0f, s * 6.0f};
}

int CClockGauge::hourOf(int list, int index, int zoneFlag, int hourArgument) const {
  return api_->GetHour(list, index, form_ == GaugeForm::Companion ? hourArgument : zoneFlag);
}

void CClockGauge::Update(int list, int index, int zoneFlag, int hourArgument) {
  if (!api_) return;
  const int h = hourOf(list, index, zoneFlag, hourArgument);
  const int m = api_->GetMinute(list, index);
  const int s = api_->GetSecond(list, index);
  const char* half = HalfOfDay(h);
  const Angles angles = HandAngles(h, m, s);

  // The hands come off before the text changes, so that the saved pixels never bring back an
  // old "am" or "pm" over the new one.
  RestoreBackground();
  bool crossesNoonOrMidnight = false;
  if (index > 0) {
    const int before = hourOf(list, index - 1, zoneFlag, hourArgument);
    crossesNoonOrMidnight = (before == 23 && h == 0) || (before == 11 && h == 12);
  }
  // Also when the half changes by a jump, a rewind or a live point: the text is drawn transparent.
  if (crossesNoonOrMidnight || (!shownHalf_.empty() && shownHalf_ != half)) DrawText("      ", 20, 80);
  DrawText(half, form_ == GaugeForm::Companion ? 17 : 20, 80);
  shownHalf_ = half;

  GaugeBox box, next;
  PlaceBox(angles.hour, needles::kBroadBox, box);
  PlaceBox(angles.minute, needles::kSlimBox, next);
  box = joinBoxes(box, next);
  PlaceBox(angles.second, needles::kSecondHandBox, next);
  box = joinBoxes(box, next);
  saveBackground(box);
  DrawNeedle(needles::kBroad, 6, angles.hour);
  DrawNeedle(needles::kSlim, 6, angles.minute);
  DrawNeedle(needles::kSecondHand, 2, angles.second);
}

}  // namespace viewer
