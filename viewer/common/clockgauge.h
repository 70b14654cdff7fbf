#pragma once
// The clock: hour, minute and second hands at the point's time of day, with "am" or "pm" above
// the centre.
//
// The viewer's form asks the store for the hour with the zone flag. The companion's form hands
// the store its own time-base argument instead (its USE PC TIME setting, which the companion's
// store reads as the hour query's flag) and draws "am"/"pm" 17 pixels above the centre.
#include <string>

#include "viewer/common/trackgauge.h"

namespace viewer {

class CClockGauge : public TrackGauge {
 public:
  explicit CClockGauge(GaugeForm form = GaugeForm::Viewer) : form_(form) {}

  GaugeForm Form() const { return form_; }

  void DrawDial() override;
  // `hourArgument` is the companion form's extra argument of the hour query; the viewer's form
  // ignores it.
  virtual void Update(int list, int index, int zoneFlag, int hourArgument = 0);

  struct Angles {
    float hour, minute, second;
  };
  // Hour 13..23 reads as 1..11; 12 stays 12.
  static Angles HandAngles(int hour, int minute, int second);
  static const char* HalfOfDay(int hour) { return hour >= 12 ? "pm" : "am"; }

 private:
  int hourOf(int list, int index, int zoneFlag, int hourArgument) const;

  GaugeForm form_;
  std::string shownHalf_;  // the "am" or "pm" drawn last on this face
};

}  // namespace viewer
