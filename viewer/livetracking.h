#pragma once
// Real-time tracking of a track view: the recorder's port ("5820 PORT" through the port map, at
// the NMEA speed) with the track store's ring reader, the recorder's line reader handing each
// NMEA line to the view's window (WM_NMEA_LINE), one live point per completed epoch added to the
// store and drawn (WM_LIVE_REDRAW), the popup while too few satellites are in view, and the
// watchdog (timer 2005) that says once when the receiver has gone silent.
//
// Everything runs on the user-interface thread but the two readers; every wait is a timer of
// program time. Stopping raises the store's stop flag, waits for the line reader (handing over
// the lines it is still sending) and closes the port, which waits for the ring reader.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/window.h"
#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"
#include "recorder/liveepoch.h"

class QTimer;

namespace recorder {
class LinkReader;
struct ViewerAppSettings;
}  // namespace recorder

namespace viewer {

class CWaitPopupDlg;

// What live tracking needs of its track view.
class LiveTrackingView {
 public:
  virtual ~LiveTrackingView() = default;
  // The document's track store; null when the view has none.
  virtual recorder::CTrackApi* LiveStore() = 0;
  // The map extent the control shows now (LonLeft, LatTop, LonRight, LatBottom); none without one.
  virtual std::optional<recorder::GeoArea> LiveMapExtent() = 0;
  // WM_LIVE_REDRAW: the view's RedrawTrack (the newest live segment and the scale bar).
  virtual void RedrawLiveTrack() = 0;
  // After the settling pause: the view's DrawPanels.
  virtual void DrawLivePanels() = 0;
  // After each redraw: the view's UpdatePanels with follow 1 and live 1 (the marker and the
  // gauges on the newest live point, the map following it).
  virtual void UpdateLivePanels() = 0;
};

class LiveTracking {
 public:
  static constexpr int kWatchdogTimer = 2005;
  static constexpr int64_t kWatchdogMs = 4000;
  // The receiver settles after the port opens; the watchdog starts after this.
  static constexpr int64_t kSettleMs = 1000;
  // A receiver that pauses longer than its one-second cycle with an epoch still waiting for its
  // VTG (unplugged in the middle of a cycle) gives that epoch's point without it.
  static constexpr int64_t kPauseMs = 2000;
  static constexpr const char* kNoUnit =
      "Could not locate GPS unit.  Please check unit power status and port assignment.";
  static constexpr const char* kAcquiring = " Acquiring GPS satellites.  Please wait... ";
  static constexpr const char* kCaption = "Quorix";

  // Handles WM_NMEA_LINE and WM_LIVE_REDRAW on `window` (the view's window).
  LiveTracking(platform::Window& window, LiveTrackingView& view);
  ~LiveTracking();
  LiveTracking(const LiveTracking&) = delete;
  LiveTracking& operator=(const LiveTracking&) = delete;

  // Opens the port of the settings at their NMEA speed, fixes the live plot area to the map's
  // extent, empties the live points and starts the line reader; the watchdog and the panels come
  // after the settling pause. When the port cannot be opened, says so once (the port and the
  // reason) and returns false: the view then shows the map only.
  bool Start(recorder::ViewerAppSettings& settings);
  // Ends the line reader and closes the port; nothing when not started.
  void Stop();
  bool running() const { return store_ != nullptr; }

  // The view's timer handler passes its timers here; true when it was the watchdog.
  bool OnTimer(int id);

  // The redraw busy flag: true and set when a redraw may go ahead, false while one is under way.
  bool BeginRedraw();

  // What the user sees, for the view and for tests.
  bool satellitePopupShown() const;
  QString satellitePopupText() const;
  bool watchdogRunning() const;
  // Lines handed over and points added since the start.
  int linesHandled() const { return lines_; }
  int pointsAdded() const { return points_; }
  // The line reader's threads have all ended.
  bool readerEnded() const;

  // The popup's text for a GGA with fewer than three satellites.
  static QString satellitesText(int satellites);

 private:
  platform::LResult OnNmeaLine(platform::WParam w, platform::LParam l);
  platform::LResult OnLiveRedraw();
  void OnWatchdog();
  void OnSettled();
  void OnPause();
  void addPoint(const recorder::TrackPointRecord& point);
  void showSatellitePopup(int satellites);
  void closeSatellitePopup();

  platform::Window& window_;
  LiveTrackingView& view_;
  recorder::CTrackApi* store_ = nullptr;  // while running
  recorder::ReceiveShared shared_;
  recorder::CTrackApi* readerStore_ = nullptr;
  std::unique_ptr<recorder::LinkReader> reader_;
  std::unique_ptr<recorder::LiveEpochAssembler> assembler_;
  std::unique_ptr<CWaitPopupDlg> popup_;
  std::unique_ptr<QTimer> settle_;
  std::unique_ptr<QTimer> pause_;
  bool popupFlag_ = false;
  bool redrawBusy_ = false;
  int lines_ = 0;
  int points_ = 0;
};

}  // namespace viewer
