/*
 * Moves the replay from stop to stop, writes the activity report and edits the stop interval. The
 * three stop buttons share one path: a search function returns either an error or a target, and
 * goTo shows it and moves the sheet's playbackIndex there. That index is also where the next
 * search begins. The report loads the recording if the store is empty, asks for a path, saves the
 * file and opens it in the browser. The interval is stored only when the page is destroyed.
 */
#include "companion/ccontrolpage5.h"


#include "companion/activityreport.h"
#include "companion/companiontext.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"
#include "companion/stopnavigation.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

namespace companion {

using platform::ControlKind;

namespace {

void message(QWidget* owner, const std::string& text) {
  platform::PromptService::instance().messageBox(QString::fromStdString(text), text::kCaption183,
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, owner);
}

}  // namespace

platform::DialogTemplate CControlPage5::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Stops/Report", 265, 90);
  using platform::kStyleDisabled;
  addControl(t, kIdReport, ControlKind::PushButton, "Report", kStyleDisabled, 7, 7, 50, 14);
  addControl(t, kIdStopsGroup, ControlKind::GroupBox, " Stops ", kStyleDisabled, 7, 26, 251, 56);
  addControl(t, kIdPrevious, ControlKind::PushButton, "Previous", kStyleDisabled, 17, 38, 50, 14);
  addControl(t, kIdNext, ControlKind::PushButton, "Next", kStyleDisabled, 73, 38, 50, 14);
  addControl(t, kIdStopNumber, ControlKind::Edit, "", kStyleDisabled | platform::kStyleBorder, 219, 38, 30, 14);
  addControl(t, kIdGoToStop, ControlKind::PushButton, "Go to stop #", kStyleDisabled, 163, 38, 50, 14);
  addControl(t, kIdStopDate, ControlKind::Static, "", 0, 19, 57, 228, 8);
  addControl(t, kIdStopTime, ControlKind::Static, "", 0, 19, 71, 228, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, "    Define stop interval\r\n (need restart program):", 0,
             78, 6, 97, 18);
  addControl(t, kIdMinutes, ControlKind::Edit, "", platform::kStyleNumber | platform::kStyleBorder, 178, 7, 22, 14);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Min", 0, 202, 10, 13, 8);
  addControl(t, kIdSeconds, ControlKind::Edit, "", platform::kStyleNumber | platform::kStyleBorder, 218, 7, 21, 14);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Sec", 0, 243, 10, 15, 8);
  return t;
}

CControlPage5::CControlPage5() : platform::PropertyPage(makeTemplate()) {
  addCommand(kIdPrevious, [this] { OnPreviousStop(); });
  addCommand(kIdNext, [this] { OnNextStop(); });
  addCommand(kIdGoToStop, [this] { OnGoToStop(); });
  addCommand(kIdReport, [this] { WriteActivityReport(); });
}

// Gives an empty string when there is no sheet, and so no store to read the point from.
std::string CControlPage5::FormatPosition(int index) const {
  return sheet_ ? formatPosition(sheet_->store(), index) : std::string();
}

bool CControlPage5::onInitDialog() {
  platform::PropertyPage::onInitDialog();
  if (sheet_) {
    const auto [minutes, seconds] = stopIntervalTexts(sheet_->settings.stopPeriod);
    item(kIdMinutes).setText(QString::fromStdString(minutes));
    item(kIdSeconds).setText(QString::fromStdString(seconds));
  }
  return true;
}

// Play or Stop being enabled is taken as the sign that a recording has been chosen, and all stop
// controls follow it. The count in the group's title is read again on each showing, since another
// recording may have been loaded meanwhile.
bool CControlPage5::onSetActive() {
  if (!sheet_) return true;
  const bool chosen = sheet_->button(kIdPlay).isEnabled() || sheet_->button(kIdStop).isEnabled();
  for (int id : {kIdReport, kIdStopsGroup, kIdPrevious, kIdNext, kIdGoToStop, kIdStopNumber}) item(id).enable(chosen);
  const int stops = sheet_->store().GetStopCount();
  item(kIdStopsGroup).setText(QString::fromStdString(platform::cformat(" %s: %d ", text::kTotalStops, stops)));
  return true;
}

// Reads the two edits after the base class has run, so their text must still be available then. An
// interval that cannot be accepted brings a message and leaves the previous stopPeriod in place.
void CControlPage5::onDestroy() {
  platform::PropertyPage::onDestroy();
  if (!sheet_) return;
  const auto s = stopInterval(item(kIdMinutes).text().toStdString(), item(kIdSeconds).text().toStdString());
  if (s) {
    sheet_->settings.stopPeriod = *s;
  } else {
    message(this, text::kBadStopInterval);
  }
}

// A template so that it accepts whatever the search functions return, as long as it has error and
// target. Callers must have checked sheet_, which is used here without a test. On an error the
// replay position and the texts stay unchanged.
template <typename Result>
void CControlPage5::goTo(const Result& r) {
  switch (r.error) {
    case StopNavError::NoStops: message(this, text::kNoStops); return;
    case StopNavError::OutOfRange: message(this, text::kStopOutOfRange); return;
    case StopNavError::None: break;
  }
  recorder::CTrackApi& store = sheet_->store();
  // Set before PausePlayback below, so the sheet already holds the stop's index when it pauses.
  sheet_->playbackIndex = r.target.index;
  item(kIdStopNumber).setText(QString::fromStdString(r.target.editText));
  std::string date, time;
  // The leading 0 selects the stored points rather than the live one.
  store.FormatLongDate(0, r.target.index, date, 1);
  store.FormatTime(0, r.target.index, time, sheet_->settings.twelveHour, sheet_->settings.usePcTime);
  item(kIdStopDate).setText(QString::fromStdString(date));
  item(kIdStopTime).setText(QString::fromStdString(time + r.target.tail));
  sheet_->PausePlayback();
}

void CControlPage5::OnPreviousStop() {
  if (sheet_) goTo(previousStop(sheet_->store().GetStopList(), sheet_->playbackIndex));
}

// The number of stored points is passed along with the stop list and the current index; the search
// backwards does without it.
void CControlPage5::OnNextStop() {
  if (sheet_) {
    goTo(nextStop(sheet_->store().GetStopList(), sheet_->playbackIndex, sheet_->store().GetPointCount(0)));
  }
}

// The typed text is handed over as it is. Judging it is left to goToStop, and goTo shows the
// message for a number out of range.
void CControlPage5::OnGoToStop() {
  if (sheet_) goTo(goToStop(sheet_->store().GetStopList(), item(kIdStopNumber).text().toStdString()));
}

// Each step can end the report: a failed load or a cancelled dialog returns without a message from
// this page, while a failed save or browser start is told to the user.
void CControlPage5::WriteActivityReport() {
  if (!sheet_) return;
  recorder::CTrackApi& store = sheet_->store();
  if (!store.HasStoredPoints()) {
    // The edit on the Play page is preferred because it holds the latest choice, but it can be
    // read only once that page has been made; until then the sheet's dataFilePath serves.
    const std::string file = sheet_->playPage.isMade() ? sheet_->playPage.fileName() : sheet_->dataFilePath;
    platform::WaitCursor wait;
    if (!sheet_->LoadRecording(file)) return;
  }

  platform::FileDialogRequest r;
  r.title = "Save As";
  r.filter = "HTML Files (*.htm)|*.htm|All Files (*.*)|*.*||";
  r.filterIndex = 1;
  r.defaultExtension = "htm";
  // The proposed name is derived from the store, which is why the recording is loaded before the
  // dialog is set up.
  r.proposedName = QString::fromStdString(proposedReportName(store));
  r.overwritePrompt = true;
  const auto chosen = platform::PromptService::instance().saveFile(r, this);
  if (!chosen) return;
  const std::string path = chosen->toStdString();

  platform::WaitPopup& popup = sheet_->waitPopup();
  popup.show(text::kGeneratingReport, this);
  // Lets the popup paint itself now, since saving then keeps this thread busy until it returns.
  platform::Window::dispatchPending();
  // Declared outside the block so that the result outlives the wait cursor, which ends before a
  // message can appear.
  platform::Status written;
  {
    platform::WaitCursor wait;
    written = saveActivityReport(path, store, {sheet_->settings.unit, sheet_->settings.twelveHour,
                                               sheet_->settings.usePcTime});
  }
  popup.close();
  // A report that could not be written is said so; no browser opens on a missing or old file.
  if (!written.ok()) {
    message(this, platform::cformat(text::kReportFailed, path.c_str(), written.message().c_str()));
    return;
  }
  // The report is already on disk here, so a browser that fails to start costs only the display;
  // the message includes the path.
  const platform::Status opened = sheet_->openInBrowser(path);
  if (!opened.ok()) message(this, platform::cformat(text::kBrowserFailed, path.c_str(), opened.message().c_str()));
}

}  // namespace companion
