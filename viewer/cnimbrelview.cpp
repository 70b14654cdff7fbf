// The track view's life and its command table: the commands with their check marks, the map data
// found and the control made at creation, the menu set from the settings once the view exists, the
// switches of the panels, bubbles, timer and distance, and the end of the window. Its drawing,
// playback and panels, mouse events, printing and other commands have files of their own
// (cnimbrelview_*.cpp).
#include "viewer/cnimbrelview.h"

#include <QApplication>
#include <QDir>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/promptservice.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/common/viewermessages.h"
#include "viewer/playback.h"
#include "viewer/viewerresources.h"

namespace viewer {

namespace pcmd = platform::cmd;

namespace {

// The setting behind a panel switch.
int* panelSetting(ViewerSettings& s, int id) {
  // Gives the address of the setting, so that the same lookup serves both reading and switching
  // it. An id that is not a panel gives null, which TogglePanel checks.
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
  // Turns a member function of this view into a message handler: the window argument is dropped
  // and the two parameters are passed on.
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
  // The state function is copied into the command and asked when the command's state is updated,
  // so a mark follows a setting changed from elsewhere, as when one bubble switch turns off the
  // other.
  auto switchCommand = [this](int id, std::function<void()> run, std::function<bool()> on) {
    addCommand(id, std::move(run), [on](platform::CommandState& st) { st.checked = on(); });
  };
  for (int id : {cmd::kPanelClock, cmd::kPanelSpeed, cmd::kPanelTimer, cmd::kPanelCompass, cmd::kPanelCoordinate,
                 cmd::kPanelAltimeter}) {
    // Points into the application's settings, not into the view. It is never null here, as
    // panelSetting has a case for each of the six ids.
    const int* field = panelSetting(s, id);
    switchCommand(id, [this, id] { TogglePanel(id); }, [field] { return *field != 0; });
  }
  // s refers to the application's settings, not to a local object, so the captured reference stays
  // valid after the constructor ends.
  for (int id : {cmd::kTimeBubble, cmd::kTimeBubbleTool})
    switchCommand(id, [this] { ToggleTimeBubbles(); }, [&s] { return s.isTimeBubble != 0; });
  for (int id : {cmd::kStopBubble, cmd::kStopBubbleTool})
    switchCommand(id, [this] { ToggleStopBubbles(); }, [&s] { return s.ifStopBubble != 0; });
  // Not a switch: each use starts the timer again from the current point, so there is no on or off
  // to mark.
  for (int id : {cmd::kTimerStart, cmd::kTimerStartTool}) addCommand(id, [this] { StartElapsedTimer(); });
  // Distance mode belongs to this view and is not kept in the settings.
  for (int id : {cmd::kDistance, cmd::kDistanceTool})
    switchCommand(id, [this] { ToggleDistanceMode(); }, [this] { return distanceMode_; });

  addCommand(cmd::kTrackColor, [this] { OnTrackColor(); });
  addCommand(cmd::kExportText, [this] { OnExportText(); });
  addCommand(cmd::kExportBmp, [this] { OnExportBmp(); });
  addCommand(cmd::kSetArea, [this] { OnSetArea(); });
  addCommand(cmd::kDataCutting, [this] { OnDataCutting(); });
  // A choice of days makes sense from two days on, so a recording within one day leaves the
  // command disabled. The mark shows whether the dialog is open, not the viewByDate setting.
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
  // onDestroy does this too; repeated here it also covers a view deleted without it, so that
  // mapShownBy() cannot be left pointing at a dead object.
  if (mapShownBy() == this) mapShownBy() = nullptr;
  live_.Stop();
  dayDlg_.reset();
}

// Null when there is no document or it is of another class; the callers here check for that before
// they use the store.
recorder::CNimbrelDoc* CNimbrelView::GetDocument() const { return qobject_cast<recorder::CNimbrelDoc*>(document()); }

// Looks at the folder's own files, not at those in folders below it. Names are compared without
// regard to case because a data disc may spell the name differently and some file systems tell
// case apart; the path returned has the spelling on the disc.
std::optional<std::filesystem::path> CNimbrelView::findMapStateFile(const std::filesystem::path& folder) {
  const QDir dir(QString::fromStdString(folder.string()));
  if (!dir.exists()) return std::nullopt;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable)) {
    if (f.fileName().compare(kMapStateFile, Qt::CaseInsensitive) == 0) return f.absoluteFilePath().toStdString();
  }
  return std::nullopt;
}

platform::Window* CNimbrelView::MapSurface() const {
  // Before the control has a window, or if that is no platform::Window, the view itself is
  // returned, so the result is not null.
  if (auto* w = qobject_cast<platform::Window*>(vexel_.ControlWidget())) return w;
  return const_cast<CNimbrelView*>(this);
}

bool CNimbrelView::HasViewFocus() const {
  // Focus on the map control's window is the view's focus: it is the view's only child.
  const QWidget* f = QApplication::focusWidget();
  return f && (f == this || isAncestorOf(f));
}

bool CNimbrelView::realTime() const {
  // Read from the shared setting at each call, so the answer can change while this view is open.
  return app_.settings().openMode == recorder::ViewerAppSettings::kOpenRealTime;
}

void CNimbrelView::reportMapFailure(const platform::Status& st) {
  platform::PromptService::instance().messageBox(QString::fromStdString(st.message()), "Error",
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
}

// ---------------------------------------------------------------------------------------------- creation

bool CNimbrelView::onCreate() {
  ViewerSettings& s = app_.settings();
  auto& prompts = platform::PromptService::instance();
  // A configuration file of the control left in the data folder by an older start is stale.
  std::error_code ec;
  // The error_code form does not throw, so a file that cannot be removed does not stop the view;
  // ec is not looked at.
  std::filesystem::remove(app_.dataFolder() / kStaleConfigFile, ec);
  // The setting names the folder above "data": with "/maps" the folder "/maps/data" is searched.
  std::filesystem::path data = std::filesystem::path(s.mapDataFilePath) / "data";
  // Asks again until a folder with the state file is found or the user gives up. Giving up returns
  // false before the control exists, so there is nothing to take down.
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
  // A path such as "/maps/data/" has an empty last part, and parent_path() takes off no more than
  // the slash. Without this step the line below would store "/maps/data", and the next view would
  // search "/maps/data/data".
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
  // The list is built in full before the loop starts, so all six calls are made, in this order,
  // even if the first one fails; the loop then reports the first failure.
  for (platform::Status st : {vexel_.SetPath_data1(folder), vexel_.SetPath_data2(folder), vexel_.SetPath_data3(folder),
                              vexel_.SetPath_states(folder), vexel_.SetMapmode(vexel::mapmode::Zoom),
                              vexel_.SetEdgePan(true)}) {
    if (!st) {
      prompts.messageBox(QString::fromStdString("The map cannot be shown. " + st.message()), "Error",
                         platform::MessageIcon::Error, platform::MessageButtons::Ok, app_.frame());
      // The control exists by now and has to be taken down again, unlike in the failure above.
      vexel_.Destroy();
      return false;
    }
  }
  // Posted, not called, so that OnViewCreated runs after onCreate has returned and finds the
  // finished view.
  post(WM_VIEW_CREATED);
  return true;
}

// The menu belongs to the document template, so the mark is not this view's alone. Without a
// document or a template nothing happens.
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
    // The menu stays with the template when this view goes, so the test for an existing entry
    // keeps a second opening from adding it again.
    if (s.dataCutting && !menu.has(cmd::kDataCutting)) {
      menu.append(kToolsPopup, platform::MenuItem::separator());
      menu.append(kToolsPopup, platform::MenuItem::command(cmd::kDataCutting, "Data Cutting"));
    }
  }
  // With fewer than two days there is nothing to choose, so a dialog made above because of the
  // setting goes again. The limit is the same as for the kViewByDate command.
  if (doc->store().GetDayList().size() < 2) destroyDayDialog();
  setFocus();
  // One look, once the map has had time to paint, whether it has.
  setTimer(kMapReadyTimer, playback::kMapReadyMs);
  return 0;
}

// ---------------------------------------------------------------------------------------------- switches

void CNimbrelView::TogglePanel(int id) {
  int* field = panelSetting(app_.settings(), id);
  if (!field) return;
  *field = *field ? 0 : 1;
  setCheck(id, *field != 0);
  // Switched on as a panel, the timer counts from point 0, while StartElapsedTimer counts from the
  // current point.
  if (id == cmd::kPanelTimer && *field) elapsedStart_ = 0;
  // Both flags are cleared before DrawPanels, as in redrawSwitched, because the set of panels has
  // changed.
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  repaintAll();
}

// Changes the mark and the setting but draws nothing; the caller ends with redrawSwitched once all
// its settings are right. HideStopBubbles and HideElapsedTimer work the same way.
void CNimbrelView::HideTimeBubbles() {
  setCheck(cmd::kTimeBubble, false);
  app_.settings().isTimeBubble = 0;
}

void CNimbrelView::HideStopBubbles() {
  setCheck(cmd::kStopBubble, false);
  app_.settings().ifStopBubble = 0;
}

// elapsedStart_ keeps its old value here; both ways of switching the timer on set it anew.
void CNimbrelView::HideElapsedTimer() {
  setCheck(cmd::kPanelTimer, false);
  app_.settings().ifDisplayElapseTime = 0;
}

// Of the time bubbles, the stop bubbles and the timer, this leaves at most the time bubbles on.
// With isTimeBubble 0 and ifStopBubble 1 it ends with 1 and 0 and the timer off; used again, it
// ends with all three off.
void CNimbrelView::ToggleTimeBubbles() {
  ViewerSettings& s = app_.settings();
  s.isTimeBubble = s.isTimeBubble ? 0 : 1;
  setCheck(cmd::kTimeBubble, s.isTimeBubble != 0);
  HideStopBubbles();
  HideElapsedTimer();
  redrawSwitched();
}

void CNimbrelView::ToggleStopBubbles() {
  ViewerSettings& s = app_.settings();
  s.ifStopBubble = s.ifStopBubble ? 0 : 1;
  setCheck(cmd::kStopBubble, s.ifStopBubble != 0);
  HideTimeBubbles();
  HideElapsedTimer();
  redrawSwitched();
}

void CNimbrelView::StartElapsedTimer() {
  ViewerSettings& s = app_.settings();
  // The start is moved even when the timer is already shown, so the command also restarts it: used
  // at point 250, the time counts from point 250.
  elapsedStart_ = currentPoint_;
  if (!s.ifDisplayElapseTime) {
    s.ifDisplayElapseTime = 1;
    setCheck(cmd::kPanelTimer, true);
    ErasePanels();
    if (recorder::CNimbrelDoc* doc = GetDocument()) panels_.elapsed.SetTrackApi(&doc->store());
  }
  HideTimeBubbles();
  HideStopBubbles();
  redrawSwitched();
}

void CNimbrelView::ToggleDistanceMode() {
  distanceMode_ = !distanceMode_;
  setCheck(cmd::kDistance, distanceMode_);
  // Entering the mode starts from click state 0, so a state left from before does not carry over.
  // Leaving it needs no such step, since the next entry clears the state.
  if (distanceMode_) clickState_ = 0;
  redrawSwitched();
}

void CNimbrelView::redrawSwitched() {
  // Called once the switch has set every setting it changes: the panels drawn here show the column
  // as it now stands, not the timer's gauge that a bubble switch has just turned off.
  extentApplied_ = false;
  armed_ = false;
  DrawPanels();
  EraseHeadingMarker();
  repaintAll();
}

// ---------------------------------------------------------------------------------------------- destruction

void CNimbrelView::onDestroy() {
  // The status bar is the main frame's and would go on showing this track's texts after the window
  // is gone. Pane 0 is left alone.
  if (CMainFrame* frame = app_.frame()) {
    platform::StatusBar& bar = frame->statusBar();
    for (int i = 1; i < bar.paneCount(); ++i) bar.setPaneText(i, QString());
  }
  destroyDayDialog();
  // Cleared before the control is destroyed, so that mapShownBy() does not lead to a view whose
  // map is gone.
  if (mapShownBy() == this) mapShownBy() = nullptr;
  // Also when the open mode has already gone back: a running live tracking ends with its window.
  StopLiveTracking();
  // This exporter is the view's own, separate from the one in the main frame.
  googleEarth_.DeleteTempKmlFiles();
  // The control goes before the base class takes down the view, which is its parent.
  vexel_.Destroy();
  platform::View::onDestroy();
}

}  // namespace viewer
