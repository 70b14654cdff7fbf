#include "viewer/common/elapsedtimegauge.h"

#include "platform/core/numbers.h"

namespace viewer {

void CElapsedTimeGauge::DrawDial() {
  DrawFace();
  SetTextColor(gaugecolours::magenta);
}

int64_t CElapsedTimeGauge::ElapsedSeconds(int list, int startIndex, int index) const {
  if (!api_) return 0;
  int64_t from = 0, to = 0;
  if (index < 0) {
    // No live start (the store answers -1 as a 16-bit value) reads 0:00:00.
    if (static_cast<int16_t>(api_->GetLiveStartDay()) < 0) return 0;
    if (!api_->GetPointTime(1, 0, &from, 0) || !api_->GetPointTime(1, -1, &to, 0)) return 0;
  } else {
    // Both in the displayed local time.
    if (!api_->GetPointTime(list, startIndex, &from, 0) || !api_->GetPointTime(0, index, &to, 0)) return 0;
  }
  return to - from;
}

std::string CElapsedTimeGauge::FormatElapsed(int64_t seconds) {
  const bool before = seconds < 0;
  const uint64_t s = before ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  return platform::cformat("%s%llu:%02u:%02u", before ? "-" : "", static_cast<unsigned long long>(s / 3600),
                           static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
}

void CElapsedTimeGauge::Update(int list, int startIndex, int index) {
  if (!api_) return;
  RestoreBackground();
  const std::string text = FormatElapsed(ElapsedSeconds(list, startIndex, index));
  platform::Size size;
  MeasureText(text, size, 80);
  GaugeBox box{centre_.x - size.width / 2, centre_.y - size.height / 2, size.width, size.height};
  // The drawn text too, in case it comes out wider than twice its half-size measure.
  box = joinBoxes(box, TextBox(text, size.height / 2, 160));
  saveBackground(box);
  DrawText(text, size.height / 2, 160);
}

}  // namespace viewer
