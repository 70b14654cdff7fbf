/*
 * Takes the point file to replay, typed or browsed for, and hands the recording over for export to
 * Google Earth. Either way of naming a file marks it for reading through reloadFlag and loadedFlag
 * and enables Play; browsing also has the sheet load it at once. The sheet pointer may be null, so
 * the handlers test it before use. The export's temporary files are deleted when the page is
 * destroyed.
 */
#include "companion/ccontrolpage1.h"

#include "companion/companiontext.h"
#include "companion/ctrackingsheet.h"
#include "companion/globebutton.h"
#include "companion/pagetemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CControlPage1::makeTemplate() {
  // The globe is a custom control named by its class, so the class is registered before a page can
  // be made from this template.
  registerGlobeButton();
  auto t = pageTemplate(kResourceId, "Play", 267, 89);
  using platform::kStyleDisabled;
  addControl(t, kIdBrowse, ControlKind::PushButton, "...", 0, 232, 5, 22, 14);
  addControl(t, kIdFileName, ControlKind::Edit, "", platform::kStyleBorder, 7, 5, 218, 14);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Create track for     on-line map", 0, 174, 29, 54, 18);
  addControl(t, kIdGoogleEarth, ControlKind::Custom, kGlobeButtonClass, 0, 232, 26, 22, 22);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Playback Speed", 0, 7, 45, 56, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Slower", 0, 7, 58, 27, 8);
  addControl(t, kIdSpeed, ControlKind::Slider, "", kStyleDisabled, 32, 55, 87, 15);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Faster", 0, 122, 58, 33, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Current Position:", 0, 159, 58, 55, 9);
  addControl(t, kIdPositionText, ControlKind::Static, "", 0, 215, 56, 39, 12);
  addControl(t, kIdPosition, ControlKind::Slider, "", kStyleDisabled, 7, 73, 254, 15);
  return t;
}

CControlPage1::CControlPage1() : platform::PropertyPage(makeTemplate()), kml_(makePlayPageKml()) {
  addCommand(kIdBrowse, [this] { OnBrowse(); });
  addCommand(kIdFileName, [this] { OnFileNameChange(); }, platform::Notify::Changed);
  addCommand(kIdPosition, [this] { OnPositionReleased(); }, platform::Notify::Released);
  addCommand(kIdGoogleEarth, [this] { WriteKml(); });
}

// Members are destroyed after this body, so kml_ is still usable here. A virtual call from a
// destructor reaches this class's version, not one in a derived class.
CControlPage1::~CControlPage1() { DeleteTempKmlFiles(); }

std::string CControlPage1::fileName() const { return item(kIdFileName).text().toStdString(); }

bool CControlPage1::onInitDialog() {
  platform::PropertyPage::onInitDialog();
  return true;
}

// Names of one or two characters are ignored: "ab" changes nothing, while "abc" asks for a reload
// and enables the controls. Shortening the name again does not grey them.
void CControlPage1::OnFileNameChange() {
  if (item(kIdFileName).text().size() <= 2) return;
  if (sheet_) sheet_->EnablePlay(true);
  reloadFlag = 1;
  loadedFlag = 0;
  item(kIdSpeed).enable(true);
  item(kIdPosition).enable(true);
  item(kIdGoogleEarth).enable(true);
}

void CControlPage1::OnPositionReleased() {
  if (sheet_) sheet_->positionMoved = 1;
}

// loadedFlag is cleared before the dialog opens, so it is 0 even after a cancel; the name and
// reloadFlag then stay as they were.
void CControlPage1::OnBrowse() {
  loadedFlag = 0;
  platform::FileDialogRequest r;
  r.title = "Open";
  r.filter = text::kOpenFilter;
  r.defaultExtension = "*.dat";
  r.overwritePrompt = true;
  const auto chosen = platform::PromptService::instance().openFile(r, this);
  if (!chosen) return;
  platform::WaitCursor wait;
  // The edit is filled before the load because fileName() reads the name from there.
  item(kIdFileName).setText(*chosen);
  if (sheet_) sheet_->EnablePlay(true);
  reloadFlag = 1;
  if (sheet_) sheet_->LoadPlaybackFile();
  item(kIdGoogleEarth).enable(true);
}

bool CControlPage1::WriteKml() {
  if (!sheet_ || !kml_) return false;
  return kml_->WriteKml(this, sheet_->store(), sheet_->settings);
}

void CControlPage1::DeleteTempKmlFiles() {
  if (kml_) kml_->DeleteTempKmlFiles();
}

// Only greys the button; OnFileNameChange and OnBrowse are what enable it.
bool CControlPage1::onSetActive() {
  if (item(kIdFileName).text().size() <= 3) item(kIdGoogleEarth).enable(false);
  return true;
}

}  // namespace companion
