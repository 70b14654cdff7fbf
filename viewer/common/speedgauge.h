#pragma once
// The speedometer: 0 to 160 km/h, or 0 to 100 mph or knots, over 270 degrees. The unit is the
// gauge's own (0 km/h, 1 mph, 2 knots; 0 after construction): the viewer's view sets it from its
// DisplayUnit setting when it lays out the panels, the companion's Meters page from UNIT, so
// dial and needle always read in the same unit. A speed past the scale stops the needle a little
// beyond its end (170 km/h, 110 mph or knots) instead of letting it go round.
#include "viewer/common/trackgauge.h"

namespace viewer {

class CSpeedGauge : public TrackGauge {
 public:
  CSpeedGauge() = default;

  void SetUnit(int unit) { unit_ = unit; }
  int Unit() const { return unit_; }

  void DrawDial() override;
  // The unit label, then the needle at the point's speed; a point without a speed keeps the
  // previous needle.
  virtual void Update(int list, int index);

  // The needle's angle for a speed in the gauge's unit, after the clamp.
  float NeedleAngle(float speed) const;

 private:
  int unit_ = 0;
};

}  // namespace viewer
