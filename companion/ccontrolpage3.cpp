/*
 * Turns the page's controls into sheet settings and starts the sheet's download and device search.
 * The sheet reports back through setProgress, enableDownload and ShowPortState. The stored device
 * port decides whether Download can be used, and the speed buttons are copied into the settings
 * only when the page is left. The other choices reach the sheet as soon as they are clicked.
 */
#include "companion/ccontrolpage3.h"

#include "companion/cadvancepassworddlg.h"
#include "companion/cadvancesetupdlg.h"
#include "companion/companiontext.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"
#include "platform/core/serialport.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

namespace companion {

using platform::ControlKind;

namespace {

bool isUnassignedText(const std::string& port) {
  return QString::fromStdString(port).compare(text::kUnassigned126, Qt::CaseInsensitive) == 0;
}

void warn(QWidget* owner, const char* textIn) {
  platform::PromptService::instance().messageBox(textIn, text::kCaption183, platform::MessageIcon::Warning,
                                                 platform::MessageButtons::Ok, owner);
}

}  // namespace

// "COM3" passes if the port map gives it a number other than 0, and "/dev/ttyUSB0" passes by its
// leading slash. The empty test has to come first, because front() must not be called on an empty
// string.
bool isAssignedPort(const std::string& port) {
  if (port.empty() || isUnassignedText(port)) return false;
  return port.front() == '/' || platform::ComPortMap::portNumber(port) != 0;
}

platform::DialogTemplate CControlPage3::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Download", 268, 94);
  const int none = platform::kIdStatic;
  addControl(t, kIdDownload, ControlKind::PushButton, "Download", 0, 7, 9, 47, 14);
  addControl(t, kIdErase, ControlKind::CheckBox, "Erase memory after data downloaded", 0, 68, 11, 137, 10);
  addControl(t, kIdProgress, ControlKind::Progress, "", 0, 7, 30, 193, 14);
  addControl(t, none, ControlKind::GroupBox, " Speed ", 0, 206, 2, 55, 43);
  addControl(t, kIdStandard, ControlKind::RadioButton, "Standard", platform::kStyleGroup, 211, 12, 45, 10);
  addControl(t, kIdFaster, ControlKind::RadioButton, "Faster", 0, 211, 23, 37, 10);
  addControl(t, kIdFastest, ControlKind::RadioButton, "Fastest", 0, 211, 33, 40, 10);
  addControl(t, none, ControlKind::GroupBox, " Port Setup ", 0, 6, 46, 255, 41);
  addControl(t, kIdPortLabel, ControlKind::Static, "", 0, 13, 59, 77, 8);
  addControl(t, kIdAutoFind, ControlKind::PushButton, "Auto find", 0, 95, 56, 50, 14);
  addControl(t, kIdNonUsb, ControlKind::CheckBox, "Check when using non-USB version", 0, 11, 75, 141, 10);
  addControl(t, kIdAdvanced, ControlKind::PushButton, "Advanced", 0, 198, 62, 50, 14);
  return t;
}

CControlPage3::CControlPage3() : platform::PropertyPage(makeTemplate()) {
  addCommand(kIdDownload, [this] { OnDownload(); });
  addCommand(kIdErase, [this] { OnEraseClicked(); });
  addCommand(kIdAutoFind, [this] { OnAutoFind(); });
  addCommand(kIdNonUsb, [this] { OnNonUsbClicked(); });
  addCommand(kIdAdvanced, [this] { OnAdvanced(); });
}

// Without a sheet only the progress bar is prepared; the remaining controls take their state from
// the settings.
bool CControlPage3::onInitDialog() {
  platform::PropertyPage::onInitDialog();
  item(kIdProgress).setRange(0, 100);
  item(kIdProgress).setPos(0);
  if (!sheet_) return true;
  const CompanionSettings& s = sheet_->settings;
  ShowPortState();
  // A serial unit has no use of the advanced setup here: the box is checked and the button greyed,
  // as OnNonUsbClicked does on a click.
  if (s.serial != 0) {
    item(kIdNonUsb).setCheck(1);
    item(kIdAdvanced).enable(false);
  }
  const int radios[] = {kIdStandard, kIdFaster, kIdFastest};
  // Speeds 1 to 3 map to entries 0 to 2, so 2 checks Faster. With another value no button is
  // checked, and onKillActive then leaves the setting alone unless the user picks one.
  if (s.downloadSpeed >= 1 && s.downloadSpeed <= 3) item(radios[s.downloadSpeed - 1]).setCheck(1);
  item(kIdErase).setCheck(s.erase == 1 ? 1 : 0);
  return true;
}

// Greys Download for an unassigned port but never enables it; that is left to enableDownload.
void CControlPage3::ShowPortState() {
  if (!sheet_ || !isMade()) return;
  if (isAssignedPort(sheet_->settings.devicePort)) {
    item(kIdPortLabel).setText(text::kAssigned125);
  } else {
    item(kIdPortLabel).setText(text::kUnassigned126);
    item(kIdDownload).enable(false);
  }
}

void CControlPage3::setProgress(int percent) {
  if (isMade()) item(kIdProgress).setPos(percent);
}

// Auto find is enabled whichever value is passed. Download is enabled first and the port checked
// after, so an unassigned port greys it again; in the reverse order it would stay enabled.
void CControlPage3::enableDownload(bool on) {
  if (!isMade()) return;
  item(kIdDownload).enable(on);
  item(kIdAutoFind).enable(true);
  if (on) ShowPortState();
}

// The warning appears each time the page is shown with the port marked as unassigned, and does not
// keep the page from opening.
bool CControlPage3::onSetActive() {
  if (!sheet_) return true;
  if (isUnassignedText(sheet_->settings.devicePort)) warn(this, text::kPortUnassignedOnShow);
  // Showing the page during a replay stops it.
  if (sheet_->button(kIdStop).isEnabled()) sheet_->StopPlayback();
  return true;
}

// This is where the speed choice is stored, so a change made on the page is not in the settings
// until the page is left.
bool CControlPage3::onKillActive() {
  if (sheet_) {
    if (item(kIdStandard).check() == 1) sheet_->settings.downloadSpeed = 1;
    else if (item(kIdFaster).check() == 1) sheet_->settings.downloadSpeed = 2;
    else if (item(kIdFastest).check() == 1) sheet_->settings.downloadSpeed = 3;
  }
  return platform::PropertyPage::onKillActive();
}

void CControlPage3::OnEraseClicked() {
  if (sheet_) sheet_->SetEraseAfterDownload(item(kIdErase).check() == 1);
}

void CControlPage3::OnNonUsbClicked() {
  if (!sheet_) return;
  const bool serial = item(kIdNonUsb).check() == 1;
  sheet_->SetSerialUnit(serial);
  item(kIdAdvanced).enable(!serial);
}

// The bar returns to 0 even when the download is then refused.
void CControlPage3::OnDownload() {
  setProgress(0);
  if (!sheet_) return;
  if (isUnassignedText(sheet_->settings.devicePort)) {
    warn(this, text::kPortUnassignedOnDownload);
    return;
  }
  platform::WaitCursor wait;
  // Handles waiting window messages, such as repaints, before the download sequence starts.
  platform::Window::dispatchPending();
  sheet_->StartDownload();
}

void CControlPage3::OnAutoFind() {
  if (!sheet_) return;
  platform::WaitCursor wait;
  sheet_->StartDeviceSearch();
}

// The setup runs only if the password dialog ends with OK. It holds a reference to api, so api is
// declared first and therefore destroyed last.
void CControlPage3::OnAdvanced() {
  if (!sheet_) return;
  CAdvancePasswordDlg password(this);
  if (password.runModal() != platform::kIdOk) return;
  recorder::CTrackApi api(recorder::TrackApiVariant::Companion, &sheet_->services());
  CAdvanceSetupDlg setup(api, *sheet_, this);
  setup.runModal();
  // The setup may have changed the device port, so the label is refreshed however the dialog was
  // closed.
  ShowPortState();
}

}  // namespace companion
