#pragma once
// What every gauge of a track point adds to CGauge: the track store it reads (borrowed, set by
// the owner before each update), the saver that keeps the pixels under its last needles or text,
// and its dial (face, scales and labels), which the owner draws in its panel pass.
//
// The companion's Meters page uses the same classes in their companion form (GaugeForm).
#include "recorder/ctrackapi.h"
#include "viewer/common/backgroundsaver.h"
#include "viewer/common/cgauge.h"

namespace viewer {

enum class GaugeForm { Viewer, Companion };

// The colours of the dials.
namespace gaugecolours {
inline constexpr platform::ColorRef cyan = platform::ColorRef::rgb(0, 255, 255);
inline constexpr platform::ColorRef white = platform::ColorRef::rgb(255, 255, 255);
inline constexpr platform::ColorRef green = platform::ColorRef::rgb(0, 255, 0);
inline constexpr platform::ColorRef yellow = platform::ColorRef::rgb(255, 255, 0);
inline constexpr platform::ColorRef magenta = platform::ColorRef::rgb(255, 0, 255);
}  // namespace gaugecolours

class TrackGauge : public CGauge {
 public:
  void SetTrackApi(const recorder::CTrackApi* api) { api_ = api; }
  const recorder::CTrackApi* TrackApi() const { return api_; }

  // Face, colours, scales and labels in the rectangle set by SetRect.
  virtual void DrawDial() = 0;
  // Puts back the pixels under the last update on the gauge's context (each update starts with
  // this; the owner calls it to take the needles or text off before it redraws the panels).
  void RestoreBackground() {
    saver_.SetDC(dc_);
    if (saver_.IsSaved()) saver_.Restore();
  }
  // Forgets the pixels under the last update without drawing them (the owner repaints beneath).
  void DiscardBackground() { saver_.Discard(); }
  const CBackgroundSaver& Saver() const { return saver_; }

 protected:
  void saveBackground(const GaugeBox& b) { saver_.Save(b.x, b.y, b.width, b.height); }

  const recorder::CTrackApi* api_ = nullptr;
  CBackgroundSaver saver_;
};

}  // namespace viewer
