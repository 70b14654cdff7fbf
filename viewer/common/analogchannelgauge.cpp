/*
 * Draws a dial labelled 0 to 5 over 270 degrees; an update puts the background back, saves the
 * pixels under the new needle's box, and only then draws over them.
 */
#include "viewer/common/analogchannelgauge.h"

#include <string>

#include "platform/core/numbers.h"
#include "viewer/common/needleshapes.h"

namespace viewer {

void CAnalogChannelGauge::DrawDial() {
  DrawFace();
  SetScaleColor(gaugecolours::cyan);
  SetNeedleColor(gaugecolours::white);
  SetTextColor(gaugecolours::yellow);
  DrawScale(5, 0.2, -135, 135);
  DrawScale(25, 0.1, -135, 135);
  for (int k = 0; k <= 5; ++k) DrawScaleLabel(-135 + 54 * k, 0.65, gaugecolours::green, std::to_string(k));
}

// Maps 0 to -135 degrees and 4096 to 135, so 2048 points straight up: 0.5 * 270 - 135 = 0.
float CAnalogChannelGauge::NeedleAngle(int16_t value) {
  return static_cast<float>(value) / 4096.0f * 270.0f - 135.0f;
}

void CAnalogChannelGauge::Update(int list, int index) {
  if (!api_) return;
  const int16_t v = api_->GetAnalogValue(list, index, channel_);
  const float angle = NeedleAngle(v);
  RestoreBackground();
  GaugeBox box;
  PlaceBox(angle, needles::kSlimBox, box);
  saveBackground(box);
  if (v == -1) return;
  DrawText(platform::cformat("V Ch.%d", channel_), 20, 80);
  DrawNeedle(needles::kSlim, 6, angle);
}

}  // namespace viewer
