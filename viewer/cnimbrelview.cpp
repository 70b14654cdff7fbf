#include "viewer/cnimbrelview.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/handletable.h"
#include "platform/core/clock.h"
#include "platform/draw/dc.h"
#include "platform/gui/beep.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/inputmessages.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/dialogs/cdatacuttingdlg.h"
#include "recorder/dialogs/cdataexportdlg.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/common/viewermessages.h"
#include "viewer/playback.h"
#include "viewer/tracksaveas.h"
#include "viewer/vexeladdresslookup.h"
#include "viewer/viewerresources.h"
#include "viewer/viewoutputs.h"

namespace viewer {

namespace pcmd = platform::cmd;

namespace {

// The setting behind a panel switch.
int* panelSetting(ViewerSettings& s, int id) {
  switch (id) {
    case cmd::kPanelClock: return &s.ifDisplayClock;
    case cmd::kPanelSpeed: return &s.ifDisplaySpeed;
    case cmd::kPanelTimer: return &s.ifDisplayElapseTime;
    case cmd::kPanelCompass: return &s.ifDisplayCompass;
    case cmd::kPanelCoordinate: return &s.ifDisplayCoordinate;
    case cmd::kPanelAltimeter: return &s.ifDisplayAltimeter;
    default: return nullptr;
  }
}

}  // namespace

CNimbrelView::CNimbrelView(CNimbrelApp& app)
    : app_(app), utility_(app), live_(*this, *this), googleEarth_(GoogleEarthSetup::view()) {
  setBackgroundColour(Qt::white);
  auto handler = [this](platform::LResult (CNimbrelView::*fn)(platform::WParam, platform::LParam)) {
    return [this, fn](platform::Window&, platform::WParam w, platform::LParam l) { return (this->*fn)(w, l); };
  };
  setHandler(WM_VIEW_CREATED, handler(&CNimbrelView::OnViewCreated));
  setHandler(WM_DRAW_OVERLAY, handler(&CNimbrelView::OnDrawOverlay));
  setHandler(WM_MAP_MOVED, handler(&CNimbrelView::OnMapMoved));
  setHandler(WM_DAY_SELECTION_CHANGED, handler(&CNimbrelView::OnDaySelectionChanged));
  setHandler(WM_PAN_MAP, handler(&CNimbrelView::OnPanMap));
  setHandler(WM_POINT_SELECTED, [this](platform::Window&, platform::WParam, platform::LParam) {
    ErasePanels();
    return platform::LResult(0);
  });

  // Requests the main frame carries out once this window has closed.
  addCommand(pcmd::kFileOpen, [this] { closeAndAsk(WM_OPEN_DATA_FILE); });
  addCommand(cmd::kDownloadDocMenu, [this] { closeAndAsk(WM_START_DOWNLOAD); });
  addCommand(cmd::kDownloadTool, [this] { closeAndAsk(WM_START_DOWNLOAD); });
  addCommand(cmd::kOpenMap, [this] { closeAndAsk(WM_OPEN_AREA); });
  addCommand(cmd::kNavigateMenu, [this] { closeAndAsk(WM_NAVIGATE_CURRENT); });
  addCommand(cmd::kNavigateTool, [this] { closeAndAsk(WM_NAVIGATE_CURRENT); });
  addCommand(pcmd::kFileSaveAs, [this] { SaveAs(); });

  // Outputs of the recording.
  for (int id : {cmd::kSatelliteMenu, cmd::kSatelliteTool}) addCommand(id, [this] { WriteKml(); });
  for (int id : {cmd::kActivityReport, cmd::kActivityReportTool}) addCommand(id, [this] { WriteActivityReport(); });

  // Playback.
  for (int id : {cmd::kPlay, cmd::kPlayTool}) addCommand(id, [this] { PlayPause(); });
  for (int id : {cmd::kPlayFaster, cmd::kPlayFasterTool}) addCommand(id, [this] { PlayFaster(); });
  for (int id : {cmd::kPlaySlower, cmd::kPlaySlowerTool}) addCommand(id, [this] { PlaySlower(); });
  for (int id : {cmd::kStepPlay, cmd::kStepPlayTool}) addCommand(id, [this] { StepForward(); });
  addCommand(cmd::kNextMovement, [] {});
  for (int id : {cmd::kMapReset, cmd::kMapResetTool}) addCommand(id, [this] { RewindPlayback(); });

  // Switches: their check marks follow the settings.
  ViewerSettings& s = app_.settings();
  auto switchCommand = [this](int id, std::function<void()> run, std::function<bool()> on) {
    addCommand(id, std::move(run), [on](platform::CommandState& st) { st.checked = on(); });
  };
  for (int id : {cmd::kPanelClock, cmd::kPanelSpeed, cmd::kPanelTimer, cmd::kPanelCompass, cmd::kPanelCoordinate,
                 cmd::kPanelAltimeter}) {
    const int* field = panelSetting(s, id);
    switchCommand(id, [this, id] { TogglePanel(id); }, [field] { return *field != 0; });
  }
  for (int id : {cmd::kTimeBubble, cmd::kTimeBubbleTool})
    switchCommand(id, [this] { ToggleTimeBubbles(); }, [&s] { return s.isTimeBubble != 0; });
  for (int id : {cmd::kStopBubble, cmd::kStopBubbleTool})
    switchCommand(id, [this] { ToggleStopBubbles(); }, [&s] { return s.ifStopBubble != 0; });
  for (int id : {cmd::kTimerStart, cmd::kTimerStartTool}) addCommand(id, [this] { StartElapsedTimer(); });
  for (int id : {cmd::kDistance, cmd::kDistanceTool})
    switchCommand(id, [this] { ToggleDistanceMode(); }, [this] { return distanceMode_; });

  addCommand(cmd::kTrackColor, [this] { OnTrackColor(); });
  addCommand(cmd::kExportText, [this] { OnExportText(); });
  addCommand(cmd::kExportBmp, [this] { OnExportBmp(); });
  addCommand(cmd::kSetArea, [this] { OnSetArea(); });
  addCommand(cmd::kDataCutting, [this] { OnDataCutting(); });
  addCommand(
      cmd::kViewByDate, [this] { OnViewByDate(); },
      [this](platform::CommandState& st) {
        recorder::CNimbrelDoc* doc = GetDocument();
        st.enabled = doc && doc->store().GetDayList().size() >= 2;
        st.checked = dayDlg_ && dayDlg_->isOpen();
      });
  addCommand(
      cmd::kAutoPrintOrientation,
      [this] { app_.settings().bIfPrintAutoOrientation = app_.settings().bIfPrintAutoOrientation ? 0 : 1; },
      [this](platform::CommandState& st) { st.checked = app_.settings().bIfPrintAutoOrientation != 0; });

  addCommand(cmd::kSearchZip, [this] { OnSearch(&CVexel::ExecZipcode); });
  addCommand(cmd::kSearchAreaCode, [this] { OnSearch(&CVexel::ExecPhone); });
  addCommand(cmd::kSearchCity, [this] { OnSearch(&CVexel::ExecPlace); });
  addCommand(cmd::kSearchStreet, [this] { OnSearch(&CVexel::ExecStreet); });
  for (int id : {cmd::kZoomIn, cmd::kZoomInTool}) addCommand(id, [this] { ZoomIn(); });
  for (int id : {cmd::kZoomOut, cmd::kZoomOutTool}) addCommand(id, [this] { ZoomOut(); });
  for (int id : {cmd::kZoomAll, cmd::kZoomAllTool}) addCommand(id, [this] { ZoomAll(); });
  addCommand(cmd::kPanWest, [this] { PanWest(); });
  addCommand(cmd::kPanNorth, [this] { PanNorth(); });
  addCommand(cmd::kPanEast, [this] { PanEast(); });
  addCommand(cmd::kPanSouth, [this] { PanSouth(); });
}

CNimbrelView::~CNimbrelView() {
  if (mapShownBy() == this) mapShownBy() = nullptr;
  live_.Stop();
  dayDlg_.reset();
}

recorder::CNimbrelDoc* CNimbrelView::GetDocument() const { return qobject_cast<recorder::CNimbrelDoc*>(document()); }

std::optional<std::filesystem::path> CNimbrelView::findMapStateFile(const std::filesystem::path& folder) {
  const QDir dir(QString::fromStdString(folder.string()));
  if (!dir.exists()) return std::nullopt;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable)) {
    if (f.fileName().compare(kMapStateFile, Qt::CaseInsensitive) == 0) return f.absoluteFilePath().toStdString();
  }
  return std::nullopt;
}

platform::Window* CNimbrelView::MapSurface() const {
  if (auto* w = qobject_cast<platform::Window*>(vexel_.ControlWidget())) return w;
  return const_cast<CNimbrelView*>(this);
}

bool CNimbrelView::HasViewFocus() const {
  // Focus on the map control's window is the view's focus: it is the view's only child.
  const QWidget* f = QApplication::focusWidget();
  return f && (f == this || isAncestorOf(f));
}

bool CNimbrelView::realTime() const {
  return app_.settings().openMode == recorder::ViewerAppSettings::kOpenRealTime;
}

// ---------------------------------------------------------------------------------------------- creation

bool CNimbrelView::onCreate() {
  ViewerSettings& s = app_.settings();
  auto& prompts = platform::PromptService::instance();
  // A configuration file of the control left in the data folder by an older start is stale.
  std::error_code ec;
  std::filesystem::remove(app_.dataFolder() / kStaleConfigFile, ec);
  std::filesystem::path data = std::filesystem::path(s.mapDataFilePath) / "data";
  while (!findMapStateFile(data)) {
    const QString mapPath = QString::fromStdString(data.parent_path().string());
    const int answer =
        prompts.messageBox("Path \"" + mapPath +
                               "\" does not contain needed data.  Please enter the correct data path. In case of "
                               "running from CD-ROM, make sure the data CD-ROM is the drive. Do you want to select a "
                               "different path?",
                           "Error", platform::MessageIcon::Warning, platform::MessageButtons::YesNo, app_.frame());
    if (answer != platform::kIdYes) return false;
    platform::FileDialogRequest r;
    r.title = kFindMapTitle;
    r.proposedName = kMapStateFile;
    r.filter = "One of the data file (Mstate.zpx)|Mstate.zpx|All Files (*.*)|*.*||";
    r.folder = mapPath;
    r.overwritePrompt = false;
    const std::optional<QString> chosen = prompts.openFile(r, app_.frame());
    if (!chosen) return false;
    data = std::filesystem::path(chosen->toStdString()).parent_path();
  }
  dataFolder_ = data.lexically_normal();
  if (dataFolder_.has_filename() == false) dataFolder_ = dataFolder_.parent_path();
  s.mapDataFilePath = dataFolder_.parent_path().string();

  const platform::Status created =
      vexel_.Create(vexel::kViewerWindowName, true, QRect(0, 0, 1000, 1000), this, vexel::kViewerControlId, this);
  if (!created) {
    prompts.messageBox(QString::fromStdString("The map cannot be shown. " + created.message()), "Error",
                       platform::MessageIcon::Error, platform::MessageButtons::Ok, app_.frame());
    return false;
  }
  // Before the control's first paint, so that it loads its map data from here.
  const std::string folder = dataFolder_.string();
  for (platform::Status st : {vexel_.SetPath_data1(folder), vexel_.SetPath_data2(folder), vexel_.SetPath_data3(folder),
                              vexel_.SetPath_states(folder), vexel_.SetMapmode(vexel::mapmode::Zoom),
                              vexel_.SetEdgePan(true)}) {
    if (!st) {
      prompts.messageBox(QString::fromStdString("The map cannot be shown. " + st.message()), "Error",
                         platform::MessageIcon::Error, platform::MessageButtons::Ok, app_.frame());
      vexel_.Destroy();
      return false;
    }
  }
  post(WM_VIEW_CREATED);
  return true;
}

void CNimbrelView::setCheck(int id, bool on) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  if (platform::DocumentTemplate* t = doc->documentTemplate()) t->menu().check(id, on);
}

platform::LResult CNimbrelView::OnViewCreated(platform::WParam, platform::LParam) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return 0;
  const ViewerSettings& s = app_.settings();
  if (s.viewByDate) createDayDialog();
  if (platform::DocumentTemplate* t = doc->documentTemplate()) {
    platform::Menu& menu = t->menu();
    menu.check(cmd::kTimeBubble, s.isTimeBubble);
    menu.check(cmd::kStopBubble, s.ifStopBubble);
    menu.check(cmd::kAutoPrintOrientation, s.bIfPrintAutoOrientation);
    menu.check(cmd::kPanelClock, s.ifDisplayClock);
    menu.check(cmd::kPanelSpeed, s.ifDisplaySpeed);
    menu.check(cmd::kPanelTimer, s.ifDisplayElapseTime);
    menu.check(cmd::kPanelCoordinate, s.ifDisplayCoordinate);
    menu.check(cmd::kPanelCompass, s.ifDisplayCompass);
    menu.check(cmd::kPanelAltimeter, s.ifDisplayAltimeter);
    menu.enable(cmd::kPanelAltimeter, true);  // the store always has altitudes to show
    if (s.dataCutting && !menu.has(cmd::kDataCutting)) {
      menu.append(kToolsPopup, platform::MenuItem::separator());
      menu.append(kToolsPopup, platform::MenuItem::command(cmd::kDataCutting, "Data Cutting"));
    }
  }
  if (doc->store().GetDayList().size() < 2) destroyDayDialog();
  setFocus();
  // One look, once the map has had time to paint, whether it has.
  setTimer(kMapReadyTimer, playback::kMapReadyMs);
  return 0;
}

// ---------------------------------------------------------------------------------------------- drawing

std::optional<recorder::GeoArea> CNimbrelView::fitExtent() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return std::nullopt;
  recorder::CTrackApi& store = doc->store();
  if (store.HasStoredPoints()) {
    const double w = std::max(1, width()), h = std::max(1, height());
    const double west = store.GetWestEdge(), east = store.GetEastEdge();
    const double north = store.GetNorthEdge(), south = store.GetSouthEdge();
    // Room above and to the right of the track, where the panels and bubbles go.
    return recorder::GeoArea{west, north + (north - south) * 50 / h, east + (east - west) * 80 / w, south};
  }
  return doc->area();
}

void CNimbrelView::prepareFirstDrawExtent() {
  zoomDone_ = true;
  extentApplied_ = false;
  fit_ = fitExtent();
  fitShown_.reset();
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  recorder::CTrackApi& store = doc->store();
  if (fit_) {
    extent_ = *fit_;
    hasExtent_ = true;
  }
  if (store.HasStoredPoints()) {
    currentPoint_ = 0;
    distanceFirst_ = 0;
    distanceSecond_ = store.GetPointCount(0) - 1;
    if (app_.settings().viewByDate) {
      for (const recorder::DayEntry& d : store.GetDayList()) {
        if (d.visible) {
          currentPoint_ = d.firstIndex;
          break;
        }
      }
    }
  } else if (fit_) {
    areaLoaded_ = true;
    currentPoint_ = -1;
  }
  // Anything else: the map keeps the view it has.
  if (!store.HasStoredPoints() && app_.settings().openMode == recorder::ViewerAppSettings::kOpenRealTime)
    StartLiveTracking();
}

void CNimbrelView::onDraw(platform::Dc& dc) {
  (void)dc;
  if (vexel_.IsCreated()) vexel_.Move(rect());
  drawn_ = true;
  if (zoomDone_) return;
  prepareFirstDrawExtent();
}

void CNimbrelView::onSize(const QSize& size) {
  platform::View::onSize(size);
  if (!vexel_.IsCreated()) return;
  // A map that still shows what the first drawing fitted is fitted again for the new size, as a
  // window opened at this size would show it; a map the user has moved keeps its top edge and
  // scale and shows more or less of itself (the control's own rule).
  const bool refit = zoomDone_ && fit_;
  if (refit) {
    fit_ = fitExtent();
    fitShown_.reset();
    extentApplied_ = false;
  }
  vexel_.Move(QRect(QPoint(0, 0), size));
  // Only while the control shows this window's map, and once the control has taken its new size
  // (a hidden control takes it when it is shown: the fit would be worked out for the old one);
  // otherwise the fit goes over when this window next draws or is activated.
  const QWidget* control = vexel_.ControlWidget();
  if (refit && mapShownBy() == this && control && control->isVisible()) applyExtent();
}

CNimbrelView*& CNimbrelView::mapShownBy() {
  static CNimbrelView* shown = nullptr;
  return shown;
}

void CNimbrelView::redrawMapLater() {
  // Never from inside the control's own paint: the request waits for the paint to end.
  QPointer<CNimbrelView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->vexel_.IsCreated()) self->vexel_.Redraw();
  });
}

void CNimbrelView::repaintAll() {
  invalidate();
  if (vexel_.IsCreated()) redrawMapLater();
}

void CNimbrelView::OnPaintAfter(uint32_t dc) {
  // Disarmed: this paint only arms the overlay (by a posted message); armed, every paint carries it.
  // There is no PaintAfter count here, with a first armed paint that only repaints the view and a
  // second one that is skipped: they kept an overlay off a map still painted at the control's
  // earlier extent, and off the repaint the first one asked for. Here a paint before the view's own
  // extent was handed over draws nothing and hands it over (OnDrawOverlay), and each paint of the
  // map raises PaintAfter once, so every armed paint draws the overlay once.
  if (!armed_) {
    post(WM_DRAW_OVERLAY, static_cast<platform::WParam>(kOverlayArmOnly), static_cast<platform::LParam>(dc));
    return;
  }
  send(WM_DRAW_OVERLAY, kOverlayScreen, static_cast<platform::LParam>(dc));
}

void CNimbrelView::readControlExtent() {
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(),
       bottom = vexel_.GetLatBottom();
  if (left && top && right && bottom) {
    extent_ = {*left, *top, *right, *bottom};
    hasExtent_ = true;
  }
}

bool CNimbrelView::applyExtent() {
  if (extentApplied_) return false;
  if (!zoomDone_) prepareFirstDrawExtent();
  EraseHeadingMarker();
  // Set first: the control may paint (and so ask for the overlay) before the zoom returns.
  extentApplied_ = true;
  mapShownBy() = this;
  if (!hasExtent_) return false;
  // The fit itself while the map shows it: the edges read back from the control are rounded to
  // its scale, and fitting those again would let the map creep at every activation.
  const recorder::GeoArea& area = fit_ ? *fit_ : extent_;
  if (platform::Status st = vexel_.ZoomWindow(area.west, area.north, area.east, area.south); !st) {
    reportMapFailure(st);
    return false;
  }
  return true;
}

void CNimbrelView::applyExtentLater() {
  QPointer<CNimbrelView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || self->extentApplied_ || !self->vexel_.IsCreated()) return;
    // The zoom repaints the control; without one the paint that carries the overlay is asked for.
    if (!self->applyExtent()) self->vexel_.Redraw();
  });
}

OverlayRequest CNimbrelView::MakeOverlayRequest(int mode, const QRect& rect) {
  OverlayRequest r;
  r.mode = mode;
  r.rect = rect;
  r.map = extent_;
  auto magnitude = vexel_.GetMagnitude();
  r.magnitude = magnitude ? *magnitude : 0;
  r.elapsedStart = elapsedStart_;
  r.distanceMode = distanceMode_;
  r.distanceFirst = distanceFirst_;
  r.distanceSecond = distanceSecond_;
  const bool paper = mode == kOverlayPrint || mode == kOverlayPreview;
  if (paper) {
    r.title = printTitle_;
    r.titleFont = printFont_;
    r.monochrome = monochromePaper_;
  } else {
    r.window = this;
  }
  return r;
}

OverlayTransform CNimbrelView::PrepareSegments(platform::Dc& dc, const QRect& rect, int mode, TrackPens* pens) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return {};
  applyExtent();
  readControlExtent();
  return overlay_.Begin(dc, doc->store(), OverlayOptions::from(app_.settings()), MakeOverlayRequest(mode, rect), pens);
}

int CNimbrelView::DrawSegment(int live, int visible, int state, int b, int mode, double ox, double sy, double sx,
                              double oy, platform::Dc& dc, const platform::Pen& normal, const platform::Pen& low,
                              const platform::Pen& high) {
  return overlay_.DrawSegment(live, visible, state, b, mode, ox, sy, sx, oy, dc, normal, low, high);
}

platform::LResult CNimbrelView::OnDrawOverlay(platform::WParam w, platform::LParam l) {
  const int mode = static_cast<int>(static_cast<intptr_t>(w));
  const bool paper = mode == kOverlayPrint || mode == kOverlayPreview;
  // Printing always carries the overlay; the screen's arming does not hold it back.
  if (!armed_ && !paper) {
    armed_ = true;
    // The control's next paint brings the overlay; while the view's own extent is still to be
    // shown, that paint is asked for now.
    if (!extentApplied_) redrawMapLater();
    return 0;
  }
  if (l == 0 || mode == kOverlayArmOnly) return 0;
  auto handle =
      comlite::HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(l), comlite::HandleKind::DeviceContext);
  if (!handle) return 0;
  platform::Dc& dc = **handle;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return 0;
  platform::WaitCursor hourglass;
  const QRect rect = paper ? drawRect_ : QRect(0, 0, width(), height());
  // The map was just painted afresh beneath the panels: what they kept of it is out of date.
  if (!paper) panels_.Discard();
  // The control's view is shared by the windows of the process: a paint of this window while the
  // control holds another window's view shows that view, and this window's own is handed over.
  if (!paper && mapShownBy() != this) extentApplied_ = false;
  if (!extentApplied_) {
    // This paint still shows the control's earlier extent; the one asked for carries the overlay.
    // On screen it is handed over once the paint has ended: the control keeps the view it paints
    // with and would lose a change made from inside its own paint.
    if (!paper) {
      applyExtentLater();
      return 0;
    }
    applyExtent();
  }
  readControlExtent();
  if (!paper) noteUserMove();
  if (!paper && searchDone_) {
    searchDone_ = false;
    return 0;
  }
  // The scale bar, inside the drawing rectangle also on paper.
  // A control without a scale bar still shows the track.
  (void)vexel_.DrawScalebar(dc, rect.left() + rect.width() - 180, rect.top() + rect.height() - 18);
  overlay_.Draw(dc, doc->store(), OverlayOptions::from(app_.settings()), MakeOverlayRequest(mode, rect));
  ++overlaysDrawn_;
  if (!paper) post(WM_MAP_MOVED);
  return 0;
}

void CNimbrelView::noteUserMove() {
  if (!fit_) return;
  if (!fitShown_) {
    fitShown_ = extent_;
    return;
  }
  // The edges a paint reports may differ from those of the last one by a rounding step of the
  // control's; a zoom, a pan or a search moves them by far more.
  const double dx = std::abs(fitShown_->east - fitShown_->west) * 1e-3;
  const double dy = std::abs(fitShown_->north - fitShown_->south) * 1e-3;
  const bool moved = std::abs(extent_.west - fitShown_->west) > dx || std::abs(extent_.east - fitShown_->east) > dx ||
                     std::abs(extent_.north - fitShown_->north) > dy ||
                     std::abs(extent_.south - fitShown_->south) > dy;
  if (moved) {
    fit_.reset();
    fitShown_.reset();
  }
}

void CNimbrelView::onActivateView(bool active) {
  platform::View::onActivateView(active);
  if (!active) return;
  // The control's view is shared by every window: this one brings back its own extent.
  extentApplied_ = false;
  repaintAll();
}

void CNimbrelView::ClearFirstDraw() {
  // The control may have painted (and the view shown the map as it was) before the file was
  // read: the next drawing fits what was read and hands it to the control.
  zoomDone_ = false;
  extentApplied_ = false;
  repaintAll();
}

// ---------------------------------------------------------------------------------------------- panels

PanelContext CNimbrelView::panelContext() {
  PanelContext c;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return c;
  c.surface = MapSurface();
  c.window = this;
  c.store = &doc->store();
  // The panels stand on this window's map: while the control holds another window's view (a paint
  // of that window came between), the extent this window's map was drawn with places them.
  ownExtent_.area = &extent_;
  c.map = hasExtent_ && mapShownBy() != this ? static_cast<MapExtents*>(&ownExtent_) : &vexel_;
  c.settings = &app_.settings();
  c.index = currentPoint_;
  c.live = realTime();
  c.elapsedStart = elapsedStart_;
  c.focus = HasViewFocus();
  return c;
}

void CNimbrelView::writeStatus(const StatusTexts& t) {
  CMainFrame* frame = app_.frame();
  if (!frame) return;
  platform::StatusBar& bar = frame->statusBar();
  const std::string* texts[] = {&t.altitude, &t.speed, &t.time, &t.date, &t.sample};
  for (int i = 1; i <= 5 && i < bar.paneCount(); ++i) bar.setPaneText(i, QString::fromStdString(*texts[i - 1]));
}

void CNimbrelView::ErasePanels() {
  if (vexel_.IsCreated()) panels_.Erase(MapSurface());
}

void CNimbrelView::ShowSettings() {
  DrawPanels();
  UpdatePanels(0, live_.running() ? 1 : 0);
  repaintAll();
}

void CNimbrelView::EraseHeadingMarker() {
  if (vexel_.IsCreated()) panels_.EraseMarker(MapSurface());
}

void CNimbrelView::DrawPanels() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  recorder::CTrackApi& store = doc->store();
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  // The current point stands on a visible day.
  if (days.size() >= 2 && store.HasStoredPoints())
    currentPoint_ = playback::ShownIndex(days, store.GetPointCount(0), currentPoint_);
  PanelContext c = panelContext();
  panels_.Draw(c);
  const ViewerSettings& s = app_.settings();
  const int list = c.live ? 1 : 0;
  writeStatus(StatusTexts::of(store, list, c.live ? -1 : currentPoint_, s.displayUnit, s.ifUse12HFormat != 0,
                              s.dataCutting != 0, "Sample# %d"));
}

void CNimbrelView::UpdatePanels(int follow, int live) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  recorder::CTrackApi& store = doc->store();
  if (!live) currentPoint_ = playback::ShownIndex(store.GetDayList(), store.GetPointCount(0), currentPoint_);
  PanelContext c = panelContext();
  c.live = live != 0;
  panels_.Update(c, follow);
  const ViewerSettings& s = app_.settings();
  writeStatus(StatusTexts::of(store, live ? 1 : 0, live ? -1 : currentPoint_, s.displayUnit, s.ifUse12HFormat != 0,
                              s.dataCutting != 0));
}

platform::LResult CNimbrelView::OnMapMoved(platform::WParam, platform::LParam) {
  DrawPanels();
  // A live window has no stored point: its marker and gauges stay on the newest live point.
  UpdatePanels(0, live_.running() ? 1 : 0);
  return 0;
}

// ---------------------------------------------------------------------------------------------- playback

void CNimbrelView::onTimer(int id) {
  if (live_.OnTimer(id)) return;
  if (id == kPlaybackTimer) {
    stepPlayback();
  } else if (id == kMapReadyTimer) {
    stopTimer(kMapReadyTimer);
    // Two white pixels where the map should be: the control has not painted yet.
    platform::Window* surface = MapSurface();
    const QImage& img = surface->surfaceImage();
    auto white = [&img](int x, int y) {
      return x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    };
    if (!img.isNull() && white(100, 100) && white(110, 110)) repaintAll();
  } else {
    platform::View::onTimer(id);
  }
}

void CNimbrelView::stepPlayback() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) {
    stopTimer(kPlaybackTimer);
    return;
  }
  recorder::CTrackApi& store = doc->store();
  // The last step before a hidden day, and the step onto the last point, end playback.
  if (playback::HiddenDayAhead(store.GetDayList(), currentPoint_)) stopTimer(kPlaybackTimer);
  if (currentPoint_ >= store.GetPointCount(0) - 2) stopTimer(kPlaybackTimer);
  ++currentPoint_;
  if (HasViewFocus()) UpdatePanels(1, 0);
}

void CNimbrelView::PlayPause() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  if (hasTimer(kPlaybackTimer)) {
    stopTimer(kPlaybackTimer);
  } else {
    setTimer(kPlaybackTimer, app_.settings().playbackSpeed);
  }
}

void CNimbrelView::StepForward() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  recorder::CTrackApi& store = doc->store();
  stopTimer(kPlaybackTimer);
  if (currentPoint_ >= store.GetPointCount(0) - 1) currentPoint_ = playback::FirstShownIndex(store.GetDayList()) - 1;
  ++currentPoint_;
  UpdatePanels(1, 0);
}

void CNimbrelView::changeSpeed(playback::SpeedChange (*next)(int)) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  const bool ran = stopTimer(kPlaybackTimer);
  const playback::SpeedChange c = next(app_.settings().playbackSpeed);
  if (c.limited) platform::beep(platform::BeepKind::Warning);
  app_.settings().playbackSpeed = c.interval;
  if (ran) setTimer(kPlaybackTimer, c.interval);
}

void CNimbrelView::PlayFaster() { changeSpeed(&playback::Faster); }

void CNimbrelView::PlaySlower() { changeSpeed(&playback::Slower); }

void CNimbrelView::RewindPlayback() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints() || realTime()) return;
  ++rewinds_;
  recorder::CTrackApi& store = doc->store();
  stopTimer(kPlaybackTimer);
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  const int count = store.GetPointCount(0);
  currentPoint_ = playback::FirstShownIndex(days);
  const playback::Run run = playback::VisibleRun(days, count);
  store.ComputeExtents(run.first, run.end - 1);
  distanceFirst_ = run.first;
  distanceSecond_ = run.end - 1;
  ErasePanels();
  zoomDone_ = false;
  armed_ = false;
  extentApplied_ = false;
  DrawPanels();
  repaintAll();
}

void CNimbrelView::TogglePanel(int id) {
  int* field = panelSetting(app_.settings(), id);
  if (!field) return;
  *field = *field ? 0 : 1;
  setCheck(id, *field != 0);
  if (id == cmd::kPanelTimer && *field) elapsedStart_ = 0;
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  repaintAll();
}

void CNimbrelView::HideTimeBubbles() {
  setCheck(cmd::kTimeBubble, false);
  app_.settings().isTimeBubble = 0;
}

void CNimbrelView::HideStopBubbles() {
  setCheck(cmd::kStopBubble, false);
  app_.settings().ifStopBubble = 0;
}

void CNimbrelView::HideElapsedTimer() {
  setCheck(cmd::kPanelTimer, false);
  app_.settings().ifDisplayElapseTime = 0;
}

void CNimbrelView::ToggleTimeBubbles() {
  ViewerSettings& s = app_.settings();
  s.isTimeBubble = s.isTimeBubble ? 0 : 1;
  setCheck(cmd::kTimeBubble, s.isTimeBubble != 0);
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  HideStopBubbles();
  HideElapsedTimer();
  EraseHeadingMarker();
  repaintAll();
}

void CNimbrelView::ToggleStopBubbles() {
  ViewerSettings& s = app_.settings();
  s.ifStopBubble = s.ifStopBubble ? 0 : 1;
  setCheck(cmd::kStopBubble, s.ifStopBubble != 0);
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  HideTimeBubbles();
  HideElapsedTimer();
  EraseHeadingMarker();
  repaintAll();
}

void CNimbrelView::StartElapsedTimer() {
  ViewerSettings& s = app_.settings();
  elapsedStart_ = currentPoint_;
  if (!s.ifDisplayElapseTime) {
    s.ifDisplayElapseTime = 1;
    setCheck(cmd::kPanelTimer, true);
    ErasePanels();
    if (recorder::CNimbrelDoc* doc = GetDocument()) panels_.elapsed.SetTrackApi(&doc->store());
  }
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  HideTimeBubbles();
  HideStopBubbles();
  EraseHeadingMarker();
  repaintAll();
}

void CNimbrelView::ToggleDistanceMode() {
  distanceMode_ = !distanceMode_;
  setCheck(cmd::kDistance, distanceMode_);
  if (distanceMode_) clickState_ = 0;
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  EraseHeadingMarker();
  repaintAll();
}

// ---------------------------------------------------------------------------------------------- map events

int CNimbrelView::FindPointAt(int x, int y, int& index) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return 0;
  recorder::CTrackApi& store = doc->store();
  const int w = width(), h = height();
  readControlExtent();
  const OverlayTransform t = OverlayTransform::make(store, extent_, QRect(0, 0, w, h));
  if (!t.valid) return 0;
  auto scale = vexel_.GetScale();
  const double s = scale ? *scale * 4 : 0;
  const int tolerance = std::isfinite(s) && s > 4 ? static_cast<int>(std::min(s, 1e6)) : 4;
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  const bool byDay = days.size() >= 2;
  const int n = store.GetPointCount(0);
  size_t day = 0;
  for (int i = 0; i < n; ++i) {
    while (day + 1 < days.size() && i >= days[day + 1].firstIndex) ++day;
    const platform::Point p = t.project(store.GetPlotX(0, i), store.GetPlotY(0, i));
    if (p.x < 0 || p.x >= w || p.y < 0 || p.y >= h) continue;
    if (std::abs(p.x - x) > tolerance || std::abs(p.y - y) > tolerance) continue;
    // A point of a hidden day is passed over; a visible one further on may still be there.
    if (byDay && !days[day].visible) continue;
    index = i;
    return 1;
  }
  return 0;
}

void CNimbrelView::OnClick() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || (!doc->store().HasStoredPoints() && !doc->store().HasLivePoints())) return;
  ErasePanels();
  if (!doc->store().HasStoredPoints()) return;
  // The control reports the click before the button's MouseUp: the position is the press's, as
  // far as the mouse has moved with the button held since.
  const QPoint at = pressAt_ ? *pressAt_ : mapFromGlobal(QCursor::pos());
  int found = -1;
  if (!FindPointAt(at.x(), at.y(), found)) return;
  currentPoint_ = found;
  if (distanceMode_) {
    if (clickState_ == 1) {
      distanceSecond_ = currentPoint_;
      clickState_ = 2;
    } else {
      distanceFirst_ = currentPoint_;
      clickState_ = 1;
    }
    // The bubbles show the new pick.
    repaintAll();
  } else {
    clickState_ = 0;
  }
  send(WM_POINT_SELECTED);
}

void CNimbrelView::OnDblClick() { ErasePanels(); }

void CNimbrelView::OnMouseDown(int button, int, int x, int y) {
  // The control fills the view: its client position is the view's.
  if (button == kLeftButton) pressAt_ = QPoint(x, y);
}

void CNimbrelView::OnMouseMove(int buttons, int, int x, int y) {
  if (buttons & kLeftButton) pressAt_ = QPoint(x, y);
}

void CNimbrelView::OnMouseUp(int, int, int, int) {
  EraseHeadingMarker();
  post(WM_MAP_MOVED);
}

platform::LResult CNimbrelView::OnPanMap(platform::WParam w, platform::LParam) {
  switch (w) {
    case kPanWest: PanWest(); break;
    case kPanNorth: PanNorth(); break;
    case kPanEast: PanEast(); break;
    case kPanSouth: PanSouth(); break;
    default: break;
  }
  return 0;
}

platform::LResult CNimbrelView::OnDaySelectionChanged(platform::WParam, platform::LParam) {
  setFocus();
  printTitleChosen_ = false;
  RewindPlayback();
  return 0;
}

// ---------------------------------------------------------------------------------------------- area files

int CNimbrelView::SaveAreaFile(const std::string& path) {
  // While the control shows another window's map, this window's area is the one it kept.
  if (mapShownBy() != this && hasExtent_) return recorder::writeAreaFile(path, extent_) ? 1 : 0;
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(),
       bottom = vexel_.GetLatBottom();
  if (!left || !top || !right || !bottom) return 0;
  return recorder::writeAreaFile(path, {*left, *top, *right, *bottom}) ? 1 : 0;
}

void CNimbrelView::OnSetArea() {
  std::error_code ec;
  std::filesystem::create_directories(app_.areaFolder(), ec);
  platform::FileDialogRequest r;
  r.title = "Save As";
  r.proposedName = "*.are";
  r.defaultExtension = "are";
  r.filter = "Area Files (*.are)|*.are|All File (*.*)|*.*||";
  r.folder = QString::fromStdString(app_.areaFolder().string());
  const std::optional<QString> chosen = platform::PromptService::instance().saveFile(r, this);
  if (!chosen) return;
  if (!SaveAreaFile(chosen->toStdString())) {
    platform::PromptService::instance().messageBox("The map area could not be stored in " + *chosen + ".", "Error",
                                                   platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  }
}

// ---------------------------------------------------------------------------------------------- Save As

void CNimbrelView::SaveAs() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  // What is written is the document's stored points; a copy of a file that holds none would be
  // an empty point file.
  if (doc->store().GetPointCount(0) == 0) {
    platform::PromptService::instance().messageBox(kSaveAsNothing, "Quorix", platform::MessageIcon::Information,
                                                   platform::MessageButtons::Ok, this);
    return;
  }
  const QString source = doc->pathName();
  platform::FileDialogRequest r;
  r.title = kSaveAsTitle;
  r.filter = kSaveAsFilter;
  r.filterIndex = SaveAsFilterIndex(source.toStdString());
  r.proposedName = source;
  r.overwritePrompt = true;
  const std::optional<QString> chosen = platform::PromptService::instance().saveFile(r, this);
  if (!chosen) return;
  platform::Status st;
  {
    platform::WaitCursor hourglass;
    st = SaveTrackFileAs(source.toStdString(), chosen->toStdString(), SaveAsRule(doc->store()));
  }
  if (!st) {
    platform::beep(platform::BeepKind::Warning);
    platform::PromptService::instance().messageBox(kSaveAsFailed, "Quorix", platform::MessageIcon::Warning,
                                                   platform::MessageButtons::Ok, this);
  }
  ErasePanels();
}

// ---------------------------------------------------------------------------------------------- printing

bool CNimbrelView::onPreparePrinting(platform::PrintInfo& info) {
  info.minPage = info.maxPage = 1;
  bool ok = true;
  if (!app_.settings().bIfPrintAutoOrientation) {
    ok = doPreparePrinting(info);
  } else {
    // The page turns the way the window does.
    const platform::PageOrientation turn =
        width() < height() ? platform::PageOrientation::Portrait : platform::PageOrientation::Landscape;
    platform::PrinterSelection& selection = platform::PrinterSelection::instance();
    if (info.preview) {
      info.settings.orientation = turn;
    } else if (info.direct) {
      platform::PrinterSettings s = selection.settings();
      s.orientation = turn;
      selection.setSettings(s);
      info.settings.orientation = turn;
      ok = doPreparePrinting(info);
    } else {
      ok = app_.DoPrintDialog(turn) == platform::kIdOk;
      if (ok) info.settings = selection.settings();
    }
  }
  if (ok && !printTitleChosen_) {
    recorder::CNimbrelDoc* doc = GetDocument();
    recorder::CPrintTitleDlg dlg(&printFont_, this);
    dlg.title = doc ? doc->title().toStdString() : std::string();
    if (dlg.runModal() == platform::kIdOk) {
      printTitle_ = dlg.title;
      printTitleChosen_ = true;
    }
  }
  return ok;
}

void CNimbrelView::onPrint(platform::Dc& dc, platform::PrintInfo& info) {
  const QRect page = info.printableRect;
  const int cw = std::max(1, width()), ch = std::max(1, height());
  // 95 % of the page's width with the window's shape, centred; the title above it and the period
  // lines below it stay on the page, so a map too tall for that room is made smaller.
  const int dpi = std::max(1, dc.logPixelsY());
  const int pen = std::max(1, dc.logPixelsX() / 36);
  const int titleHeight = printFont_.height != 0 ? std::abs(printFont_.height) * dpi / 96 : dpi * 20 / 72;
  const int above = dpi / 3 + titleHeight + dpi / 24;
  const int below = 2 * pen + dpi * 4 / 72 + dpi * 12 / 72;
  const int room = std::max(1, page.height() - above - below);
  int w = static_cast<int>(page.width() * 0.95);
  int h = static_cast<int>(std::lround(double(w) * ch / cw));
  if (h > room) {
    h = room;
    w = static_cast<int>(std::lround(double(h) * cw / ch));
  }
  drawRect_ = QRect(page.left() + (page.width() - w) / 2, page.top() + above + (room - h) / 2, w, h);
  monochromePaper_ = info.settings.monochrome;
  if (!info.preview) {
    if (platform::Status st =
            vexel_.DirectDraw(dc, drawRect_.left(), drawRect_.top(), w, h, true, true, monochromePaper_);
        !st)
      reportMapFailure(st);
    vexel_.Redraw();
  }
  comlite::ScopedHandle handle(comlite::HandleKind::DeviceContext, &dc);
  send(WM_DRAW_OVERLAY, info.preview ? kOverlayPreview : kOverlayPrint, static_cast<platform::LParam>(handle.value()));
}

void CNimbrelView::onEndPrinting(platform::Dc& dc, platform::PrintInfo& info) {
  platform::View::onEndPrinting(dc, info);
  if (!info.preview) printTitleChosen_ = false;
}

// ---------------------------------------------------------------------------------------------- destruction

void CNimbrelView::onDestroy() {
  if (CMainFrame* frame = app_.frame()) {
    platform::StatusBar& bar = frame->statusBar();
    for (int i = 1; i < bar.paneCount(); ++i) bar.setPaneText(i, QString());
  }
  destroyDayDialog();
  if (mapShownBy() == this) mapShownBy() = nullptr;
  // Also when the open mode has already gone back: a running live tracking ends with its window.
  StopLiveTracking();
  googleEarth_.DeleteTempKmlFiles();
  vexel_.Destroy();
  platform::View::onDestroy();
}

// ---------------------------------------------------------------------------------------------- commands

void CNimbrelView::closeAndAsk(unsigned message) {
  // This window closes first; the frame then acts with no document open.
  if (platform::ChildFrame* f = frame()) f->post(platform::kSysCommandMessage, platform::kScClose);
  if (CMainFrame* main = app_.frame()) main->post(message);
}

void CNimbrelView::reportMapFailure(const platform::Status& st) {
  platform::PromptService::instance().messageBox(QString::fromStdString(st.message()), "Error",
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
}

void CNimbrelView::createDayDialog() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  dayDlg_ = std::make_unique<CSelectDateDlg>(app_.settings());
  dayDlg_->Create(CSelectDateDlg::kResourceId, this, &doc->store());
}

void CNimbrelView::destroyDayDialog() {
  if (dayDlg_) dayDlg_->destroyWindow();
}

void CNimbrelView::OnViewByDate() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  if (doc->store().GetDayList().size() < 2) {
    platform::PromptService::instance().ownMessageBox(kNeedsTwoDays, "Quorix", 1, this);
    return;
  }
  ErasePanels();
  zoomDone_ = false;
  armed_ = false;
  if (dayDlg_ && dayDlg_->isOpen()) {
    app_.settings().viewByDate = 0;
    destroyDayDialog();
    repaintAll();
  } else {
    app_.settings().viewByDate = 1;
    createDayDialog();
    setFocus();
  }
}

void CNimbrelView::OnTrackColor() {
  recorder::CTrackColorDlg dlg(app_.settings(), this);
  dlg.lowUnit = dlg.hiUnit = recorder::speedUnitLabel(app_.settings().displayUnit);
  dlg.runModal();
}

void CNimbrelView::OnExportText() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  recorder::CDataExportDlg dlg(doc->store(), app_.settings(), this);
  dlg.runModal();
}

void CNimbrelView::OnExportBmp() {
  utility_.SaveWindowAsBmp(this);
  ErasePanels();
}

void CNimbrelView::OnDataCutting() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints() || !doc->store().GetRecords(0)) {
    platform::PromptService::instance().messageBox(kNoDataToCut, "Error", platform::MessageIcon::Error,
                                                   platform::MessageButtons::Ok, this);
    return;
  }
  recorder::CDataCuttingDlg dlg(doc->store(), this);
  dlg.runModal();
}

void CNimbrelView::WriteKml() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  WriteKmlOutput({doc->store(), app_.settings(), this, doc->pathName().toStdString()}, googleEarth_);
}

void CNimbrelView::WriteActivityReport() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  // The view's report asks the control it shows for the street addresses.
  WriteReportOutput({doc->store(), app_.settings(), this, doc->pathName().toStdString()},
                    [this]() -> std::unique_ptr<AddressLookup> { return std::make_unique<ShownVexelLookup>(vexel_); });
}

void CNimbrelView::OnSearch(platform::Status (CVexel::*exec)()) {
  // The paint that a search's "Goto" makes inside the call goes without the overlay; the repaint
  // after it carries the overlay. A search that was cancelled made no paint, and the flag must not
  // outlive the call: it would take the overlay and the gauges off the repaint below, and they
  // would stay away until the next zoom.
  searchDone_ = true;
  // The search's modal dialog belongs to the control; the call returns when it closes.
  if (platform::Status st = (vexel_.*exec)(); !st) reportMapFailure(st);
  searchDone_ = false;
  repaintAll();
}

void CNimbrelView::OnZoomOrPan(platform::Status (CVexel::*op)()) {
  EraseHeadingMarker();
  post(WM_MAP_MOVED);
  if (platform::Status st = (vexel_.*op)(); !st) reportMapFailure(st);
}

void CNimbrelView::OnPan(int direction) {
  EraseHeadingMarker();
  post(WM_MAP_MOVED);
  if (platform::Status st = vexel_.ZoomPan(direction); !st) reportMapFailure(st);
}

void CNimbrelView::ZoomIn() { OnZoomOrPan(&CVexel::ZoomIn); }
void CNimbrelView::ZoomOut() { OnZoomOrPan(&CVexel::ZoomOut); }
void CNimbrelView::ZoomAll() { OnZoomOrPan(&CVexel::ZoomAll); }
void CNimbrelView::PanWest() { OnPan(vexel::pan::West); }
void CNimbrelView::PanNorth() { OnPan(vexel::pan::North); }
void CNimbrelView::PanEast() { OnPan(vexel::pan::East); }
void CNimbrelView::PanSouth() { OnPan(vexel::pan::South); }

}  // namespace viewer
