#pragma once
// The track view's information panels: the column of gauges at the right edge of the map, the
// heading marker at the current point, and the texts of the status panes.
//
// They are drawn outside any paint cycle, on the retained surface of the window that shows the
// map (the map control's own window), each through a device context limited to its own box, so a
// playback step touches only the gauges' boxes and the marker's old and new boxes. Each keeps the
// pixels beneath it and puts them back before it moves; when the map is painted afresh beneath
// them those pixels are dropped instead.
#include <QRect>

#include <array>
#include <string>
#include <utility>

#include "platform/gui/window.h"
#include "recorder/ctrackapi.h"
#include "viewer/common/altimetergauge.h"
#include "viewer/common/analogchannelgauge.h"
#include "viewer/common/backgroundsaver.h"
#include "viewer/common/clockgauge.h"
#include "viewer/common/compassgauge.h"
#include "viewer/common/coordinategauge.h"
#include "viewer/common/elapsedtimegauge.h"
#include "viewer/common/headingmarker.h"
#include "viewer/common/mapextents.h"
#include "viewer/common/speedgauge.h"

namespace viewer {

struct ViewerSettings;

// Which gauges are shown.
struct PanelSwitches {
  bool clock = false, speed = false, compass = false, altimeter = false, analog = false, elapsed = false,
       coordinate = false;
  static PanelSwitches from(const ViewerSettings& s, bool altitudeData);
};

// Where the shown gauges go: a column 112 pixels from the client's right edge, from y = 12 down in
// steps of 112; the elapsed time is half as high, the coordinates wider and placed under the
// elapsed time when that is shown. An empty rectangle: not shown.
struct PanelLayout {
  QRect clock, speed, compass, altimeter, analog, elapsed, coordinate;
  static PanelLayout make(int clientRight, const PanelSwitches& shown);
};

// The status panes 1 to 5 for a point.
struct StatusTexts {
  std::string altitude, speed, time, date, sample;
  // `unit` is DisplayUnit; altitudes are metres for km/h and feet for mph and knots.
  static StatusTexts of(const recorder::CTrackApi& store, int live, int index, int unit, bool twelveHour,
                        bool dataCutting, const char* sampleFormat = "Sample#: %d");
};

// What one drawing of the panels works on.
struct PanelContext {
  platform::Window* surface = nullptr;  // the window showing the map: where everything is drawn
  platform::Window* window = nullptr;   // the view: its client size, and the marker's pan requests
  const recorder::CTrackApi* store = nullptr;
  MapExtents* map = nullptr;
  const ViewerSettings* settings = nullptr;
  int index = 0;          // the current point (-1 with live: the newest live point)
  bool live = false;      // the live points instead of the stored ones
  int elapsedStart = 0;   // the elapsed time is counted from this stored point
  bool focus = true;      // the view has the keyboard focus: the marker and the needles are shown
};

class TrackPanels {
 public:
  TrackPanels();

  // The whole column: every shown gauge's dial, the needles at the current point and the marker.
  void Draw(const PanelContext& c);
  // One step: the marker (with `follow`, a point outside asks the view to pan) and every shown
  // gauge move to the current point.
  void Update(const PanelContext& c, int follow);
  // Puts back what the marker, the current-point mark and the gauges cover.
  void Erase(platform::Window* surface);
  // Puts back what the marker covers.
  void EraseMarker(platform::Window* surface);
  // The map was painted afresh beneath them: what they saved is out of date.
  void Discard();

  const PanelLayout& Layout() const { return layout_; }
  const CHeadingMarker& Marker() const { return marker_; }
  CBackgroundSaver& Mark() { return mark_; }

  CClockGauge clock;
  CSpeedGauge speed;
  CCompassGauge compass;
  CAltimeterGauge altimeter;
  CAnalogChannelGauge analog;
  CElapsedTimeGauge elapsed;
  CCoordinateGauge coordinate;

 private:
  void updateGauges(const PanelContext& c);
  void restoreGauges(platform::Window* surface);
  void moveMarker(const PanelContext& c, int follow);
  // Every gauge with its place in the current layout (empty when it is not shown), top to bottom.
  std::array<std::pair<TrackGauge*, QRect>, 7> gauges();

  CHeadingMarker marker_;
  platform::Window* window_ = nullptr;  // the view the marker stands on
  CBackgroundSaver mark_;  // the current-point mark of live tracking
  PanelLayout layout_;
  PanelSwitches shown_;
};

}  // namespace viewer
