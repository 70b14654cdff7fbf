#pragma once
// The viewer's main window: tool bar, status bar and the area of the track windows; the commands
// that need no open recording (open, download, open map, real-time position, time zone, display
// unit, low-speed display, report and recorder set-up) and the same requests from a track view by
// private messages; its own track store, into which the post-download actions load a period for
// the KML and report writers. It keeps the frame's list of settings: read when it is made,
// written back when it goes.
#include <QIcon>

#include <cstdint>
#include <string>

#include "platform/gui/frame/mainframe.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/cutility.h"
#include "viewer/common/googleearth.h"
#include "viewer/common/viewerpopups.h"

namespace viewer {

class CNimbrelApp;

class CMainFrame : public platform::MainFrame {
  Q_OBJECT

 public:
  explicit CMainFrame(CNimbrelApp& app);
  ~CMainFrame() override;

  // Bars, status panes, docking, icons and the placement; false when a bar cannot be made.
  bool OnCreate();

  virtual void OpenArea();
  // Loads the period start..end of a point file into the frame's store with the viewer's settings;
  // the point count, or -1.
  virtual int LoadReportTrack(const std::string& path, int64_t start, int64_t end);
  // The two outputs of the period loaded into the frame's store: the KML file opened in Google
  // Earth and the HTML activity report (or, when a test put them there, the writers of
  // writerhooks.h); false when nothing was written.
  virtual bool WriteKml(const std::string& path, int64_t start, int64_t end);
  virtual bool WriteActivityReport(const std::string& path, int64_t start, int64_t end);
  virtual void SetTimeZone();
  virtual void SetDisplayUnit();
  virtual void Download();
  virtual void NavigateCurrentPosition();
  // The open command: the data-file dialog, whose file opens with the open-action choice.
  void OpenDataFile();
  void LowSpeedDisplay();
  void ActivityReportSetup();
  void RecorderSetup();
  void AdvancedSetup();

  recorder::CTrackApi& store() { return store_; }
  CWaitPopupDlg& waitPopup() { return popup_; }
  GoogleEarthExport& googleEarth() { return googleEarth_; }

 protected:
  void onMove(const QPoint& topLeft) override;
  void onSize(const QSize& size) override;
  void onShowStateChanged(platform::ShowState state) override;

 private:
  bool writeOutput(bool kml, const std::string& path, int64_t start, int64_t end);
  // Every track window shows the display settings as they are now.
  void showSettingsInViews();

  CNimbrelApp& app_;
  recorder::CTrackApi store_;
  recorder::CUtility utility_;
  CWaitPopupDlg popup_;
  GoogleEarthExport googleEarth_;  // its end deletes the frame's temporary KML files
  QIcon icon_;
  int firstStart_ = 0;
  bool placing_ = true;  // the placement is being set up: its changes are not stored
};

}  // namespace viewer
