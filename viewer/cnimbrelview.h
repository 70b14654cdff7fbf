#pragma once
// The track window's view: it hosts one map control (CVexel) that fills it, finds the map data
// when it is made, fits the map to the recording (or to the stored area) the first time it draws,
// turns the control's PaintAfter into the overlay request, stores map areas, and runs the document
// menu's commands that reach the recorder's dialogs (track colours, text export, data cutting,
// bitmap export) and the map (searches, zoom and pan), and the day selection.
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
#include "viewer/cselectdatedlg.h"
#include "viewer/cvexel.h"
#include "viewer/livetracking.h"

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
  CSelectDateDlg* dayDialog() const { return dayDlg_.get(); }
  int rewinds() const { return rewinds_; }

  // recorder::TrackViewOps
  int SaveAreaFile(const std::string& path) override;
  void StopLiveTracking() override;
  void ClearFirstDraw() override;
  bool HasDrawnMap() const override { return drawn_; }

  // platform::View
  bool onCreate() override;
  void onDraw(platform::Dc& dc) override;
  void onActivateView(bool active) override;

  // VexelEvents
  void OnClick() override;
  void OnDblClick() override;
  void OnMouseUp(int button, int shift, int x, int y) override;
  void OnPaintAfter(uint32_t dc) override;

  // Back to the start of the recording: the next drawing fits the map again.
  void RewindPlayback();

  // Real-time tracking (cnimbrelview_live.cpp).
  LiveTracking& liveTracking() { return live_; }
  // The newest live segment and the scale bar, drawn on the view.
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
  // The overlay, the panels and the heading marker are drawn by the track drawing and playback.
  void DrawOverlay(platform::Dc& dc, int target) { (void)dc, (void)target; }
  void ErasePanels() {}
  void DrawPanels() {}
  void UpdatePanels(int a, int b) { (void)a, (void)b; }
  void EraseHeadingMarker() {}

  platform::LResult OnViewCreated(platform::WParam, platform::LParam);
  platform::LResult OnDrawOverlay(platform::WParam, platform::LParam);
  platform::LResult OnMapMoved(platform::WParam, platform::LParam);
  platform::LResult OnDaySelectionChanged(platform::WParam, platform::LParam);
  platform::LResult OnPanMap(platform::WParam, platform::LParam);
  void prepareFirstDrawExtent();
  void StartLiveTracking();
  void drawNewestLiveSegment(platform::Dc& dc, const QRect& client);
  // The live segment from point b - 1 to b.
  void drawLiveSegment(platform::Dc& dc, const QRect& client, int b, double ox, double sy, double sx, double oy,
                       const platform::Pen& normal, const platform::Pen& low, const platform::Pen& high);
  void redrawMapLater();
  void closeAndAsk(unsigned message);
  void reportMapFailure(const platform::Status& st);
  void createDayDialog();
  void destroyDayDialog();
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

  recorder::GeoArea extent_;
  bool hasExtent_ = false;
  bool zoomDone_ = false;
  bool extentApplied_ = false;
  bool armed_ = false;
  int paintAfterCount_ = 0;
  bool firstOverlay_ = true;
  bool searchDone_ = false;
  bool areaLoaded_ = false;
  bool drawn_ = false;
  bool printTitleChosen_ = false;
  int currentPoint_ = 0;
  int distanceFirst_ = 0, distanceSecond_ = 0;
  int rewinds_ = 0;
};

}  // namespace viewer
