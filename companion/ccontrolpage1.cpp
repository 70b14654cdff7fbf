#include "companion/ccontrolpage1.h"

#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CControlPage1::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Play", 267, 89);
  using platform::kStyleDisabled;
  addControl(t, kIdBrowse, ControlKind::PushButton, "...", 0, 232, 5, 22, 14);
  addControl(t, kIdFileName, ControlKind::Edit, "", platform::kStyleBorder, 7, 5, 218, 14);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Create track for     on-line map", 0, 174, 29, 54, 18);
  addControl(t, kIdGoogleEarth, ControlKind::PushButton, "", 0, 232, 26, 22, 22);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Playback Speed", 0, 7, 45, 56, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Slower", 0, 7, 58, 27, 8);
  addControl(t, kIdSpeed, ControlKind::Slider, "", kStyleDisabled, 32, 55, 87, 15);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Faster", 0, 122, 58, 33, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, "Current Position:", 0, 159, 58, 55, 9);
  addControl(t, kIdPositionText, ControlKind::Static, "", 0, 215, 56, 39, 12);
  addControl(t, kIdPosition, ControlKind::Slider, "", kStyleDisabled, 7, 73, 254, 15);
  return t;
}

CControlPage1::CControlPage1() : platform::PropertyPage(makeTemplate()) {
  addCommand(kIdFileName, [this] { OnFileNameChange(); }, platform::Notify::Changed);
}

std::string CControlPage1::fileName() const { return item(kIdFileName).text().toStdString(); }

void CControlPage1::OnFileNameChange() {
  if (item(kIdFileName).text().size() <= 2) return;
  if (sheet_) sheet_->button(kIdPlay).enable(true);
  reloadFlag = 1;
  loadedFlag = 0;
  item(kIdSpeed).enable(true);
  item(kIdPosition).enable(true);
  item(kIdGoogleEarth).enable(true);
}

bool CControlPage1::onSetActive() {
  if (item(kIdFileName).text().size() <= 3) item(kIdGoogleEarth).enable(false);
  return true;
}

}  // namespace companion
