#pragma once
// The altimeter: three needles like a barometric altimeter's, one turn per 1000 (hundreds, slim),
// per 10000 (thousands, broad) and per 100000 (ten-thousands, a rim pointer). It reads metres
// with the km/h display unit and feet with mph and knots, and says which ("m" or "ft.").
#include "viewer/common/trackgauge.h"

namespace viewer {

class CAltimeterGauge : public TrackGauge {
 public:
  CAltimeterGauge() = default;

  // The display unit (0 km/h, 1 mph, 2 knots), as for the speedometer.
  void SetUnit(int unit) { unit_ = unit; }
  int Unit() const { return unit_; }

  void DrawDial() override;
  // A point without an altitude draws nothing and keeps the previous needles.
  virtual void Update(int list, int index);

  struct Angles {
    float thousands, hundreds, tenThousands;
  };
  static Angles NeedleAngles(int altitude);

 private:
  int unit_ = 0;
};

}  // namespace viewer
