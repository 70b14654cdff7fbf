#pragma once
// The point's latitude (above the centre) and longitude (below it) in degrees, minutes and
// seconds, on a rectangular face.
#include "viewer/common/trackgauge.h"

namespace viewer {

class CCoordinateGauge : public TrackGauge {
 public:
  CCoordinateGauge() = default;

  void DrawDial() override;
  virtual void Update(int list, int index);
};

// A text of the track store for drawing: UTF-8 as it stands, else read as Latin-1 (the store's
// coordinate texts carry the degree sign as the single byte 0xB0).
std::string displayText(const std::string& storeText);

}  // namespace viewer
