/*
 * Runs the main window: menu, tool and private-message requests end in the same member functions,
 * which change the application's settings or ask the application to open a file. Before an open,
 * Download, OpenArea and NavigateCurrentPosition set openActionFlag, which tells the application
 * whether to ask for an open action first. The window's position is kept in the same settings
 * while the user moves it, and placing_ holds that back until OnCreate is done. For the two
 * exports the application first calls LoadReportTrack and then one of the writers, and both work
 * on store_.
 */
#include "viewer/cmainframe.h"

#include <QKeySequence>

#include "platform/gui/inputmessages.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "recorder/dialogs/csetdownloadspeed.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/common/viewermessages.h"
#include "viewer/smalldialogs.h"
#include "viewer/viewerresources.h"
#include "viewer/vexeladdresslookup.h"
#include "viewer/viewoutputs.h"

namespace viewer {

CMainFrame::CMainFrame(CNimbrelApp& app)
    : platform::MainFrame(QStringLiteral("Quorix")),
      app_(app),
      store_(recorder::TrackApiVariant::Viewer, &app.recorderServices()),
      utility_(app),
      popup_(this),
      googleEarth_(GoogleEarthSetup::frame()) {
  // Two places are read, the user's and the machine's, while the destructor writes back to the
  // user's alone.
  app_.settings().loadFrameList(platform::Settings::currentUser(kFrameListKey),
                                platform::Settings::localMachine(kMachineKey));
  icon_ = programIcon();
  setDefaultMenu(mainMenu());

  addCommand(platform::cmd::kFileOpen, [this] { OpenDataFile(); });
  // New has no menu item; its accelerator reaches the application's handler.
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+N")), platform::cmd::kFileNew);
  addCommand(cmd::kDownloadMenu, [this] { Download(); });
  addCommand(cmd::kDownloadTool, [this] { Download(); });
  addCommand(cmd::kNavigateMenu, [this] { NavigateCurrentPosition(); });
  addCommand(cmd::kNavigateTool, [this] { NavigateCurrentPosition(); });
  addCommand(cmd::kOpenMap, [this] { OpenArea(); });
  addCommand(cmd::kSetTimeZone, [this] { SetTimeZone(); });
  addCommand(cmd::kSetDisplayUnit, [this] { SetDisplayUnit(); });
  addCommand(cmd::kLowSpeed, [this] { LowSpeedDisplay(); });
  addCommand(cmd::kReportSetup, [this] { ActivityReportSetup(); });
  addCommand(cmd::kRecorderSetup, [this] { RecorderSetup(); });
  addCommand(cmd::kAdvancedSetup, [this] { AdvancedSetup(); });

  // The track views ask for these after closing their own window.
  auto run = [this](void (CMainFrame::*op)()) {
    // op is called on the object, so for the virtual ones an override in a derived frame runs. The
    // message's parameters are not used.
    return [this, op](platform::Window&, platform::WParam, platform::LParam) -> platform::LResult {
      (this->*op)();
      return 0;
    };
  };
  setHandler(WM_OPEN_DATA_FILE, run(&CMainFrame::OpenDataFile));
  setHandler(WM_OPEN_AREA, run(&CMainFrame::OpenArea));
  setHandler(WM_START_DOWNLOAD, run(&CMainFrame::Download));
  setHandler(WM_NAVIGATE_CURRENT, run(&CMainFrame::NavigateCurrentPosition));
}

// Reaches the settings through app_, so the frame must go first; the application resets its frame
// in its own destructor, while its settings still exist.
CMainFrame::~CMainFrame() {
  app_.settings().saveFrameList(platform::Settings::currentUser(kFrameListKey));
}

bool CMainFrame::OnCreate() {
  const ViewerSettings& s = app_.settings();
  // Until this is cleared at the end, moves and sizes caused by building the bars and placing the
  // window do not overwrite the saved rectangle that is about to be read.
  placing_ = true;
  platform::ToolBar& bar = addToolBar(viewer::toolBar());
  if (!bar.widget()) return false;
  statusBar().setPanes(statusPanes(s.dataCutting != 0));
  setWindowIcon(icon_);
  setAcceptDrops(true);
  if (s.isFrameMaximized) {
    setShowState(platform::ShowState::Maximized);
  } else {
    setPlacement({platform::ShowState::Normal, QRect(s.frameLeft, s.frameTop, s.frameWidth, s.frameHeight)});
  }
  placing_ = false;
  return true;
}

void CMainFrame::onMove(const QPoint& topLeft) {
  platform::MainFrame::onMove(topLeft);
  // A maximised or minimised window has another rectangle; storing it would lose the one to
  // restore to.
  if (placing_ || showState() != platform::ShowState::Normal) return;
  app_.settings().frameLeft = geometry().left();
  app_.settings().frameTop = geometry().top();
}

void CMainFrame::onSize(const QSize& size) {
  platform::MainFrame::onSize(size);
  if (placing_ || showState() != platform::ShowState::Normal) return;
  ViewerSettings& s = app_.settings();
  const QRect r = geometry();
  s.frameLeft = r.left();
  s.frameTop = r.top();
  s.frameWidth = r.width();
  s.frameHeight = r.height();
}

void CMainFrame::onShowStateChanged(platform::ShowState state) {
  platform::MainFrame::onShowStateChanged(state);
  // Minimising changes nothing here, so the flag still tells which of the two states the window
  // had before.
  if (state == platform::ShowState::Maximized) app_.settings().isFrameMaximized = 1;
  if (state == platform::ShowState::Normal) app_.settings().isFrameMaximized = 0;
}

void CMainFrame::OpenDataFile() { utility_.OpenDataFileDialog(this, 1, std::string()); }

void CMainFrame::Download() {
  ViewerSettings& s = app_.settings();
  const std::optional<std::string> saved = recorder::runDownloadCommand(store_, s, this);
  // A name of one or two characters is treated like no file. Otherwise the flag makes the
  // application offer the open action for the new recording.
  if (saved && saved->size() > 2) {
    s.openActionFlag = 1;
    app_.OpenDocumentFile(*saved);
  }
}

void CMainFrame::OpenArea() {
  CAreaSelectionDlg dlg(app_.areaFolder(), this);
  if (dlg.runModal() != platform::kIdOk) return;
  const std::string path = dlg.GetSelectedPath();
  if (path.empty()) return;
  // Cleared only now that a path is certain: the next open uses the flag up, so clearing it before
  // a cancelled dialog would make some later recording skip the choice.
  app_.settings().openActionFlag = 0;
  app_.OpenDocumentFile(path);
}

void CMainFrame::NavigateCurrentPosition() {
  ViewerSettings& s = app_.settings();
  // Set before the open, so that a view made by it finds realTime() true.
  s.openMode = recorder::ViewerAppSettings::kOpenRealTime;
  s.openActionFlag = 0;
  app_.OpenDocumentFile(app_.realTimeAreaPath().string());
}

int CMainFrame::LoadReportTrack(const std::string& path, int64_t start, int64_t end) {
  ViewerSettings& s = app_.settings();
  recorder::applyLoadSettings(store_, s);
  return store_.LoadFile(path, s.loadFilterArgs(start, end));
}

bool CMainFrame::writeOutput(bool kml, const std::string& path, int64_t start, int64_t end) {
  const OutputRequest request{store_, app_.settings(), this, path, start, end};
  if (kml) return WriteKmlOutput(request, googleEarth_);
  // The frame's report asks a control made for it, on the viewer's map data.
  const std::string mapPath = app_.settings().mapDataFilePath;
  // The factory holds its own copy of the path, and no lookup control is made unless the report
  // writer calls it.
  return WriteReportOutput(request, [mapPath]() -> std::unique_ptr<AddressLookup> {
    return std::make_unique<VexelAddressLookup>(mapPath);
  });
}

bool CMainFrame::WriteKml(const std::string& path, int64_t start, int64_t end) { return writeOutput(true, path, start, end); }

bool CMainFrame::WriteActivityReport(const std::string& path, int64_t start, int64_t end) {
  return writeOutput(false, path, start, end);
}

void CMainFrame::SetTimeZone() {
  ViewerSettings& s = app_.settings();
  recorder::CTimeZoneDlg dlg(s, this);
  dlg.use12H = s.ifUse12HFormat ? 1 : 0;
  dlg.use24H = s.ifUse12HFormat ? 0 : 1;
  // The result is not looked at: the hour format is read back however the dialog ends, and the
  // views are refreshed only if it changed.
  dlg.runModal();
  const int before = s.ifUse12HFormat;
  s.ifUse12HFormat = dlg.use12H ? 1 : 0;
  if (s.ifUse12HFormat != before) showSettingsInViews();
}

void CMainFrame::SetDisplayUnit() {
  ViewerSettings& s = app_.settings();
  recorder::CDisplayUnitDlg dlg(this);
  dlg.km = s.displayUnit == 0;
  dlg.mile = s.displayUnit == 1;
  dlg.knot = s.displayUnit == 2;
  if (dlg.runModal() != platform::kIdOk) return;
  const int before = s.displayUnit;
  // With none of the three set the unit stays as it was.
  if (dlg.km) s.displayUnit = 0;
  if (dlg.mile) s.displayUnit = 1;
  if (dlg.knot) s.displayUnit = 2;
  if (s.displayUnit != before) showSettingsInViews();
}

void CMainFrame::showSettingsInViews() {
  // The gauges' scales, the status panes, the bubbles and the speed colours follow the settings
  // now, not at the next redraw.
  for (platform::Document* doc : app_.documents()) {
    for (platform::View* v : doc->views()) {
      // The cast gives null for a view of another class, which is then passed over.
      if (auto* view = qobject_cast<CNimbrelView*>(v)) view->ShowSettings();
    }
  }
}

void CMainFrame::LowSpeedDisplay() {
  CLowSpeedDlg dlg(app_.settings(), this);
  // The dialog's values reach the settings through applyTo, a step that a cancel skips.
  if (dlg.runModal() == platform::kIdOk) dlg.applyTo(app_.settings());
}

void CMainFrame::ActivityReportSetup() {
  CActivityReportSetupDlg dlg(app_.settings(), this);
  dlg.runModal();
}

void CMainFrame::RecorderSetup() { recorder::runRecorderSetup(app_.settings(), this); }

void CMainFrame::AdvancedSetup() { recorder::runAdvancedSetup(app_.settings(), this); }

}  // namespace viewer
