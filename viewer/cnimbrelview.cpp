#include "viewer/cnimbrelview.h"

#include <QDir>
#include <QTimer>

#include <algorithm>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/handletable.h"
#include "platform/core/clock.h"
#include "platform/draw/dc.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/inputmessages.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/dialogs/cdatacuttingdlg.h"
#include "recorder/dialogs/cdataexportdlg.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/common/viewermessages.h"
#include "viewer/viewerresources.h"

namespace viewer {

namespace pcmd = platform::cmd;

CNimbrelView::CNimbrelView(CNimbrelApp& app) : app_(app), utility_(app), live_(*this, *this) {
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

  addCommand(cmd::kTrackColor, [this] { OnTrackColor(); });
  addCommand(cmd::kExportText, [this] { OnExportText(); });
  addCommand(cmd::kExportBmp, [this] { OnExportBmp(); });
  addCommand(cmd::kSetArea, [this] { OnSetArea(); });
  addCommand(cmd::kDataCutting, [this] { OnDataCutting(); });
  addCommand(
      cmd::kViewByDate, [this] { OnViewByDate(); },
      [this](platform::CommandState& s) {
        recorder::CNimbrelDoc* doc = GetDocument();
        s.enabled = doc && doc->store().GetDayList().size() >= 2;
        s.checked = dayDlg_ && dayDlg_->isOpen();
      });
  addCommand(
      cmd::kAutoPrintOrientation,
      [this] { app_.settings().bIfPrintAutoOrientation = app_.settings().bIfPrintAutoOrientation ? 0 : 1; },
      [this](platform::CommandState& s) { s.checked = app_.settings().bIfPrintAutoOrientation != 0; });

  addCommand(cmd::kSearchZip, [this] { OnSearch(&CVexel::ExecZipcode); });
  addCommand(cmd::kSearchAreaCode, [this] { OnSearch(&CVexel::ExecPhone); });
  addCommand(cmd::kSearchCity, [this] { OnSearch(&CVexel::ExecPlace); });
  addCommand(cmd::kSearchStreet, [this] { OnSearch(&CVexel::ExecStreet); });
  for (int id : {cmd::kZoomIn, cmd::kZoomInTool}) addCommand(id, [this] { OnZoomOrPan(&CVexel::ZoomIn); });
  for (int id : {cmd::kZoomOut, cmd::kZoomOutTool}) addCommand(id, [this] { OnZoomOrPan(&CVexel::ZoomOut); });
  for (int id : {cmd::kZoomAll, cmd::kZoomAllTool}) addCommand(id, [this] { OnZoomOrPan(&CVexel::ZoomAll); });
  addCommand(cmd::kPanWest, [this] { OnPan(vexel::pan::West); });
  addCommand(cmd::kPanNorth, [this] { OnPan(vexel::pan::North); });
  addCommand(cmd::kPanEast, [this] { OnPan(vexel::pan::East); });
  addCommand(cmd::kPanSouth, [this] { OnPan(vexel::pan::South); });
}

CNimbrelView::~CNimbrelView() {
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

// ---------------------------------------------------------------------------------------------- creation

bool CNimbrelView::onCreate() {
  ViewerSettings& s = app_.settings();
  auto& prompts = platform::PromptService::instance();
  std::filesystem::path data = std::filesystem::path(s.mapDataFilePath) / "data";
  while (!findMapStateFile(data)) {
    const QString mapPath = QString::fromStdString(data.parent_path().string());
    const int answer = prompts.messageBox(
        "Path \"" + mapPath +
            "\" does not contain needed data.  Please enter the correct data path. In case of running from CD-ROM, make "
            "sure the data CD-ROM is the drive. Do you want to select a different path?",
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
  return 0;
}

// ---------------------------------------------------------------------------------------------- drawing

void CNimbrelView::prepareFirstDrawExtent() {
  zoomDone_ = true;
  extentApplied_ = false;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  recorder::CTrackApi& store = doc->store();
  if (store.HasStoredPoints()) {
    const double w = std::max(1, width()), h = std::max(1, height());
    const double west = store.GetWestEdge(), east = store.GetEastEdge();
    const double north = store.GetNorthEdge(), south = store.GetSouthEdge();
    // Room above and to the right of the track, where the panels and bubbles go.
    extent_ = {west, north + (north - south) * 50 / h, east + (east - west) * 80 / w, south};
    hasExtent_ = true;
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
  } else if (doc->area()) {
    extent_ = *doc->area();
    hasExtent_ = true;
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
  if (vexel_.IsCreated()) vexel_.Move(QRect(QPoint(0, 0), size));
}

void CNimbrelView::redrawMapLater() {
  // Never from inside the control's own paint: the request waits for the paint to end.
  QPointer<CNimbrelView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->vexel_.IsCreated()) self->vexel_.Redraw();
  });
}

void CNimbrelView::OnPaintAfter(uint32_t dc) {
  if (!armed_) {
    post(WM_DRAW_OVERLAY, static_cast<platform::WParam>(-1), static_cast<platform::LParam>(dc));
    return;
  }
  // Exactly one armed paint in the view's life is let go: the repaint the first overlay asks for.
  switch (paintAfterCount_) {
    case 0:
      paintAfterCount_ = 1;
      send(WM_DRAW_OVERLAY, 0, static_cast<platform::LParam>(dc));
      break;
    case 1:
      paintAfterCount_ = 2;
      break;
    default:
      send(WM_DRAW_OVERLAY, 0, static_cast<platform::LParam>(dc));
      break;
  }
}

platform::LResult CNimbrelView::OnDrawOverlay(platform::WParam w, platform::LParam l) {
  const int mode = static_cast<int>(static_cast<intptr_t>(w));
  if (!armed_) {
    armed_ = true;
    // The control's next paint brings the overlay; while the view's own extent is still to be
    // shown, that paint is asked for now.
    if (!extentApplied_) redrawMapLater();
    return 0;
  }
  if (l == 0) return 0;
  if (!extentApplied_) {
    if (!zoomDone_) prepareFirstDrawExtent();
    EraseHeadingMarker();
    if (hasExtent_) {
      if (platform::Status st = vexel_.ZoomWindow(extent_.west, extent_.north, extent_.east, extent_.south); !st)
        reportMapFailure(st);
    }
    extentApplied_ = true;
    auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(), bottom = vexel_.GetLatBottom();
    if (left && top && right && bottom) {
      extent_ = {*left, *top, *right, *bottom};
      hasExtent_ = true;
    }
  }
  if (searchDone_) {
    searchDone_ = false;
    return 0;
  }
  if (firstOverlay_) {
    firstOverlay_ = false;
    invalidate();
    redrawMapLater();
    return 0;
  }
  if (mode == -1) return 0;
  auto dc = comlite::HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(l), comlite::HandleKind::DeviceContext);
  if (dc) DrawOverlay(**dc, mode);
  return 0;
}

void CNimbrelView::onActivateView(bool active) {
  platform::View::onActivateView(active);
  if (!active) return;
  // The control's view is shared by every window: this one brings back its own extent.
  extentApplied_ = false;
  invalidate();
  if (vexel_.IsCreated()) redrawMapLater();
}

void CNimbrelView::ClearFirstDraw() { zoomDone_ = false; }

void CNimbrelView::RewindPlayback() {
  ++rewinds_;
  ErasePanels();
  zoomDone_ = false;
  armed_ = false;
  extentApplied_ = false;
  invalidate();
  if (vexel_.IsCreated()) redrawMapLater();
}

// ---------------------------------------------------------------------------------------------- map events

void CNimbrelView::OnClick() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || (!doc->store().HasStoredPoints() && !doc->store().HasLivePoints())) return;
  ErasePanels();
}

void CNimbrelView::OnDblClick() { ErasePanels(); }

void CNimbrelView::OnMouseUp(int, int, int, int) {
  EraseHeadingMarker();
  post(WM_MAP_MOVED);
}

platform::LResult CNimbrelView::OnMapMoved(platform::WParam, platform::LParam) {
  DrawPanels();
  UpdatePanels(0, 0);
  return 0;
}

platform::LResult CNimbrelView::OnPanMap(platform::WParam w, platform::LParam) {
  switch (w) {
    case kPanWest: OnPan(vexel::pan::West); break;
    case kPanNorth: OnPan(vexel::pan::North); break;
    case kPanEast: OnPan(vexel::pan::East); break;
    case kPanSouth: OnPan(vexel::pan::South); break;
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
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(), bottom = vexel_.GetLatBottom();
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

// ---------------------------------------------------------------------------------------------- destruction

void CNimbrelView::onDestroy() {
  if (CMainFrame* frame = app_.frame()) {
    platform::StatusBar& bar = frame->statusBar();
    for (int i = 1; i < bar.paneCount(); ++i) bar.setPaneText(i, QString());
  }
  destroyDayDialog();
  if (app_.settings().openMode == recorder::ViewerAppSettings::kOpenRealTime) StopLiveTracking();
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
    invalidate();
    redrawMapLater();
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

void CNimbrelView::OnSearch(platform::Status (CVexel::*exec)()) {
  searchDone_ = true;
  // The search's modal dialog belongs to the control; the call returns when it closes.
  if (platform::Status st = (vexel_.*exec)(); !st) reportMapFailure(st);
  invalidate();
  redrawMapLater();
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

}  // namespace viewer
