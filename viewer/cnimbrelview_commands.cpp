// The track view's commands that run the control, a dialog or a writer: zoom, pan and the searches,
// area files, Save As, the day selection, the track colour, the exports, data cutting, the KML and
// report outputs, and the commands the main frame carries out once the window has closed.
#include "mapcontrol/control/com/vexelids.h"
#include "platform/gui/beep.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/inputmessages.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/dialogs/cdatacuttingdlg.h"
#include "recorder/dialogs/cdataexportdlg.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/common/viewermessages.h"
#include "viewer/tracksaveas.h"
#include "viewer/vexeladdresslookup.h"
#include "viewer/viewoutputs.h"

namespace viewer {

// ---------------------------------------------------------------------------------------------- zoom, pan and search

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
// ---------------------------------------------------------------------------------------------- day selection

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

platform::LResult CNimbrelView::OnDaySelectionChanged(platform::WParam, platform::LParam) {
  setFocus();
  printTitleChosen_ = false;
  RewindPlayback();
  return 0;
}

// ---------------------------------------------------------------------------------------------- other commands

void CNimbrelView::closeAndAsk(unsigned message) {
  // This window closes first; the frame then acts with no document open.
  if (platform::ChildFrame* f = frame()) f->post(platform::kSysCommandMessage, platform::kScClose);
  if (CMainFrame* main = app_.frame()) main->post(message);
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
}  // namespace viewer
