#pragma once
// The time from a start point to the shown point as "h:mm:ss" (hours may pass 24), or
// "-h:mm:ss" for a point before the start. The difference is taken from the store's 64-bit
// point times, so month and year ends count like any other midnight.
#include <cstdint>
#include <string>

#include "viewer/common/trackgauge.h"

namespace viewer {

class CElapsedTimeGauge : public TrackGauge {
 public:
  CElapsedTimeGauge() = default;

  void DrawDial() override;
  // index < 0: the newest live point since the first live point. Otherwise stored point `index`
  // since point `startIndex` of `list`.
  virtual void Update(int list, int startIndex, int index);

  // The seconds the gauge shows (0 when a point or its time is missing).
  int64_t ElapsedSeconds(int list, int startIndex, int index) const;
  static std::string FormatElapsed(int64_t seconds);
};

}  // namespace viewer
