#pragma once
// The analog input channel: a 12-bit reading (0..4095) over 270 degrees, labelled with the
// channel number. The channel is the viewer's ChannelNumber setting, set by the owner.
#include "viewer/common/trackgauge.h"

namespace viewer {

class CAnalogChannelGauge : public TrackGauge {
 public:
  CAnalogChannelGauge() = default;

  void SetChannel(int channel) { channel_ = channel; }
  int Channel() const { return channel_; }

  void DrawDial() override;
  // A point without a reading shows neither label nor needle.
  virtual void Update(int list, int index);

  static float NeedleAngle(int16_t value);

 private:
  int channel_ = 0;
};

}  // namespace viewer
