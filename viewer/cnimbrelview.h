#pragma once
// The track window's view: it hosts one map control (CVexel) that fills it, finds the map data
// when it is made, fits the map to the recording (or to the stored area) the first time it draws,
// draws the track overlay whenever the control paints (trackoverlay.h), replays the recording
// with the heading marker, the gauges and the status panes (trackpanels.h, playback.h), selects
// points and measures between two, stores map areas, saves the visible days as a new point
// file, prints the map with the overlay, and runs the document menu's other commands.
//
// The map control's view is shared by every control of the process: each view keeps its own
// extent and hands it back to the control when it is activated and before it draws its overlay.
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/gdiobjects.h"
#include "platform/gui/frame/view.h"
#include "platform/gui/workerthread.h"
#include "recorder/dialogs/cnimbreldoc.h"
#include "recorder/dialogs/cutility.h"
#include "recorder/dialogs/viewerhost.h"
#include "viewer/common/googleearth.h"
#include "viewer/cselectdatedlg.h"
#include "viewer/cvexel.h"
#include "viewer/livetracking.h"
#include "viewer/playback.h"
#include "viewer/trackoverlay.h"
#include "viewer/trackpanels.h"

namespace viewer {

class CNimbrelApp;

class CNimbrelView : public platform::View,
                     public recorder::TrackViewOps,
                     public VexelEvents,
                     public LiveTrackingView {
  Q_OBJECT

 public:
  static constexpr const char* kNoDataToCut = "No data to cut!  Please load a data file first.";
  static constexpr const char* kNeedsTwoDays = "This feature is enabled only when the data covers two or more days.";
  static constexpr const char* kFindMapTitle = "Find the path by looking for and select Mstate.zpx file";
  static constexpr const char* kMapStateFile = "Mstate.zpx";
  static constexpr const char* kStaleConfigFile = "MAPOCX.CFG";

  explicit CNimbrelView(CNimbrelApp& app);
  ~CNimbrelView() override;

  recorder::CNimbrelDoc* GetDocument() const;
  CVexel& vexel() { return vexel_; }

  // The map data folder's state archive, whatever the letter case of its name.
  static std::optional<std::filesystem::path> findMapStateFile(const std::filesystem::path& folder);

  // What the view shows, for the frame and for tests.
  bool zoomDone() const { return zoomDone_; }
  bool extentApplied() const { return extentApplied_; }
  bool overlayArmed() const { return armed_; }
  bool hasExtent() const { return hasExtent_; }
  const recorder::GeoArea& currentExtent() const { return extent_; }
  int currentPoint() const { return currentPoint_; }
  void setCurrentPoint(int index) { currentPoint_ = index; }
  int elapsedStart() const { return elapsedStart_; }
  bool distanceMode() const { return distanceMode_; }
  int distanceState() const { return clickState_; }
  int distanceFirst() const { return distanceFirst_; }
  int distanceSecond() const { return distanceSecond_; }
  bool playing() const { return hasTimer(kPlaybackTimer); }
  CSelectDateDlg* dayDialog() const { return dayDlg_.get(); }
  int rewinds() const { return rewinds_; }
  TrackOverlay& overlay() { return overlay_; }
  TrackPanels& panels() { return panels_; }
  int overlaysDrawn() const { return overlaysDrawn_; }
  const std::string& printTitle() const { return printTitle_; }
  bool printTitleChosen() const { return printTitleChosen_; }

  // The window that shows the map (the control's own window when it is one of ours; else this
  // view): drawing outside a paint cycle (panels, marker, live segments) goes to its surface.
  platform::Window* MapSurface() const;
  // The view, or the map control inside it, has the keyboard focus.
  bool HasViewFocus() const;

  // recorder::TrackViewOps
  int SaveAreaFile(const std::string& path) override;
  void StopLiveTracking() override;
  void ClearFirstDraw() override;
  bool HasDrawnMap() const override { return drawn_; }

  // platform::View
  bool onCreate() override;
  void onDraw(platform::Dc& dc) override;
  void onActivateView(bool active) override;
  bool onPreparePrinting(platform::PrintInfo& info) override;
  void onPrint(platform::Dc& dc, platform::PrintInfo& info) override;
  void onEndPrinting(platform::Dc& dc, platform::PrintInfo& info) override;

  // VexelEvents
  void OnClick() override;
  void OnDblClick() override;
  void OnMouseDown(int button, int shift, int x, int y) override;
  void OnMouseMove(int buttons, int shift, int x, int y) override;
  void OnMouseUp(int button, int shift, int x, int y) override;
  void OnPaintAfter(uint32_t dc) override;

  // Playback and the panel switches.
  virtual void PlayPause();
  virtual void StepForward();
  virtual void PlayFaster();
  virtual void PlaySlower();
  // Back to the first visible day: the map fits the visible run of days again.
  virtual void RewindPlayback();
  virtual void ToggleTimeBubbles();
  virtual void ToggleStopBubbles();
  virtual void StartElapsedTimer();
  virtual void HideTimeBubbles();
  virtual void HideStopBubbles();
  virtual void HideElapsedTimer();
  virtual void ToggleDistanceMode();
  // Flips one panel switch (the setting and its check mark) and lays the column out again.
  void TogglePanel(int commandId);

  // The panel column and the status panes for the current point.
  virtual void DrawPanels();
  // Moves the marker (with `follow` it may pan the map) and the gauges to the current point, or,
  // with `live`, to the newest live point; writes the status panes.
  virtual void UpdatePanels(int follow, int live);
  // Puts back what the current-point mark, the marker and the gauges cover.
  void ErasePanels();
  // The display unit or the clock form changed: the gauges, the status panes and the overlay are
  // drawn again with them.
  void ShowSettings();
  void EraseHeadingMarker();

  // The segment from point b - 1 to point b of the stored (live 0) or live (1) points, drawn under
  // the transform (ox, sy, sx, oy) with the three pens; returns the new time-bubble state. Call
  // PrepareSegments first: it sets the drawing rectangle, the settings and the bubble drawer.
  virtual int DrawSegment(int live, int visible, int state, int b, int mode, double ox, double sy, double sx,
                          double oy, platform::Dc& dc, const platform::Pen& normal, const platform::Pen& low,
                          const platform::Pen& high);
  // The context of DrawSegment on `dc` over `rect` for the control's present extent: the
  // transform and the pens. Hands the view's own extent to the control first when it must.
  OverlayTransform PrepareSegments(platform::Dc& dc, const QRect& rect, int mode, TrackPens* pens);
  // The overlay request of a drawing now (the control's extent and magnitude, the view's state).
  OverlayRequest MakeOverlayRequest(int mode, const QRect& rect);

  // 1 and the point's index when a point of a visible day lies within the tolerance of the
  // window position (view pixels); else 0.
  virtual int FindPointAt(int x, int y, int& index);

  virtual void ZoomIn();
  virtual void ZoomOut();
  virtual void ZoomAll();
  virtual void PanWest();
  virtual void PanNorth();
  virtual void PanEast();
  virtual void PanSouth();

  // The outputs of the document's recording (the same writers as the frame's, in their view form).
  virtual void WriteKml();
  virtual void WriteActivityReport();
  // Save As: the visible days of the document's file to a new point file.
  void SaveAs();

  static constexpr int kPlaybackTimer = 2001;
  static constexpr int kLiveWatchdogTimer = 2005;
  static constexpr int kMapReadyTimer = 2006;

  // Real-time tracking (cnimbrelview_live.cpp).
  LiveTracking& liveTracking() { return live_; }
  // The newest live segment and the scale bar, drawn on the window that shows the map.
  void RedrawTrack();
  recorder::CTrackApi* LiveStore() override;
  std::optional<recorder::GeoArea> LiveMapExtent() override;
  void RedrawLiveTrack() override { RedrawTrack(); }
  void DrawLivePanels() override;
  void UpdateLivePanels() override;

 protected:
  void onSize(const QSize& size) override;
  void onDestroy() override;
  void onTimer(int id) override;

 private:
  platform::LResult OnViewCreated(platform::WParam, platform::LParam);
  platform::LResult OnDrawOverlay(platform::WParam, platform::LParam);
  platform::LResult OnMapMoved(platform::WParam, platform::LParam);
  platform::LResult OnDaySelectionChanged(platform::WParam, platform::LParam);
  platform::LResult OnPanMap(platform::WParam, platform::LParam);
  // Hands the view's extent to the control; true when the control zoomed (and so repaints).
  bool applyExtent();
  void applyExtentLater();
  void readControlExtent();
  // The area the first drawing fits at the window's present size: the track with room for the
  // panels, or the area file's area; none for anything else.
  std::optional<recorder::GeoArea> fitExtent();
  void prepareFirstDrawExtent();
  // Forgets the fit once the map shows something else than it did after the fit.
  void noteUserMove();
  // The window whose map the process's one map view holds (the view is shared by every control).
  static CNimbrelView*& mapShownBy();
  void StartLiveTracking();
  void redrawMapLater();
  void repaintAll();
  void closeAndAsk(unsigned message);
  void reportMapFailure(const platform::Status& st);
  void createDayDialog();
  void destroyDayDialog();
  void setCheck(int id, bool on);
  // After a bubble, timer or distance switch: the panels with the new settings, the marker off,
  // and the map drawn again with the overlay armed anew over the view's own extent.
  void redrawSwitched();
  void writeStatus(const StatusTexts& texts);
  PanelContext panelContext();
  bool realTime() const;
  void stepPlayback();
  // A new playback interval from `next` (a beep at its limit); a running playback goes on at it.
  void changeSpeed(playback::SpeedChange (*next)(int));
  void OnViewByDate();
  void OnTrackColor();
  void OnExportText();
  void OnExportBmp();
  void OnSetArea();
  void OnDataCutting();
  void OnSearch(platform::Status (CVexel::*exec)());
  void OnZoomOrPan(platform::Status (CVexel::*op)());
  void OnPan(int direction);

  CNimbrelApp& app_;
  CVexel vexel_;
  recorder::CUtility utility_;
  std::unique_ptr<CSelectDateDlg> dayDlg_;
  LiveTracking live_;
  bool liveStartTried_ = false;  // the port is opened (or its failure told) once per view
  std::filesystem::path dataFolder_;
  TrackOverlay overlay_;
  TrackPanels panels_;
  GoogleEarthExport googleEarth_;  // its end deletes the view's temporary KML files

  recorder::GeoArea extent_;
  bool hasExtent_ = false;
  // The view's own extent for the marker and the gauges while the control shows another window's.
  struct OwnExtent final : MapExtents {
    const recorder::GeoArea* area = nullptr;
    double LonLeft() override { return area->west; }
    double LonRight() override { return area->east; }
    double LatBottom() override { return area->south; }
    double LatTop() override { return area->north; }
  } ownExtent_;
  std::optional<recorder::GeoArea> fit_;       // what the first drawing fitted, while the map shows it
  std::optional<recorder::GeoArea> fitShown_;  // the control's edges for it, as the first paint reported them
  bool zoomDone_ = false;
  bool extentApplied_ = false;
  bool armed_ = false;
  bool searchDone_ = false;
  bool areaLoaded_ = false;
  bool drawn_ = false;
  bool printTitleChosen_ = false;
  int currentPoint_ = 0;
  int elapsedStart_ = 0;
  bool distanceMode_ = false;
  int clickState_ = 0;
  int distanceFirst_ = 0, distanceSecond_ = 0;
  int rewinds_ = 0;
  int overlaysDrawn_ = 0;
  QRect drawRect_;           // the overlay's rectangle on paper
  bool monochromePaper_ = false;
  std::string printTitle_;
  platform::Font printFont_;  // height and width 0: none chosen
  static constexpr int kLeftButton = 1;  // the control's button bit
  std::optional<QPoint> pressAt_;         // where the left button went down on the map, moved with it
};

}  // namespace viewer
