#pragma once
// The compass: one needle at the point's true course, degrees clockwise from north. A point
// without a course shows no needle.
#include "viewer/common/trackgauge.h"

namespace viewer {

class CCompassGauge : public TrackGauge {
 public:
  CCompassGauge() = default;

  void DrawDial() override;
  virtual void Update(int list, int index);
};

}  // namespace viewer
