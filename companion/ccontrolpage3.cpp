#include "companion/ccontrolpage3.h"

#include "companion/cadvancepassworddlg.h"
#include "companion/cadvancesetupdlg.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"

namespace companion {

using platform::ControlKind;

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
  addCommand(kIdAdvanced, [this] { OnAdvanced(); });
}

void CControlPage3::OnAdvanced() {
  if (!sheet_) return;
  CAdvancePasswordDlg password(this);
  if (password.runModal() != platform::kIdOk) return;
  recorder::CTrackApi api(recorder::TrackApiVariant::Companion, &sheet_->services());
  CAdvanceSetupDlg setup(api, *sheet_, this);
  setup.runModal();
}

}  // namespace companion
