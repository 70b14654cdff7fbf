#include "recorder/dialogs/cpostdownloadactiondlg.h"

#include "platform/gui/promptservice.h"
#include "recorder/dialogs/recordertime.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

platform::DialogTemplate CPostDownloadActionDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Action";
  t.size = QSize(236, 146);
  auto c = [&t](int id, ControlKind k, QString text, uint32_t style, QRect r) {
    t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
  };
  c(platform::kIdStatic, ControlKind::GroupBox, " Open the recording with ", 0, QRect(7, 5, 222, 48));
  c(kIdGoogleEarth, ControlKind::RadioButton, "Google Earth", platform::kStyleGroup, QRect(16, 17, 100, 10));
  c(kIdStreetMap, ControlKind::RadioButton, "Street Map (U.S. Only)", 0, QRect(16, 28, 100, 10));
  c(kIdActivityReport, ControlKind::RadioButton, "Activity Report", 0, QRect(16, 39, 100, 10));
  c(platform::kIdStatic, ControlKind::Static, "Start Date and Time:", 0, QRect(10, 62, 80, 10));
  c(kIdStartDate, ControlKind::DatePicker, "", 0, QRect(92, 60, 64, 13));
  c(kIdStartTime, ControlKind::TimePicker, "", 0, QRect(160, 60, 66, 13));
  c(platform::kIdStatic, ControlKind::Static, "End Date and Time:", 0, QRect(10, 81, 80, 10));
  c(kIdEndDate, ControlKind::DatePicker, "", 0, QRect(92, 79, 64, 13));
  c(kIdEndTime, ControlKind::TimePicker, "", 0, QRect(160, 79, 66, 13));
  c(kIdWholeDay, ControlKind::CheckBox, "Whole day", 0, QRect(92, 98, 80, 10));
  c(platform::kIdOk, ControlKind::PushButton, "Open", platform::kStyleDefault, QRect(118, 124, 50, 14));
  c(platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(176, 124, 50, 14));
  return t;
}

CPostDownloadActionDlg::CPostDownloadActionDlg(ViewerAppSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), settings_(settings) {
  addCommand(kIdWholeDay, [this] { OnWholeDay(); });
}

CPostDownloadActionDlg::~CPostDownloadActionDlg() = default;

void CPostDownloadActionDlg::showStored() {
  const int64_t shift = static_cast<int64_t>(settings_.gmtOffset) * 3600;
  const int64_t start = settings_.actionStart + shift, end = settings_.actionEnd + shift;
  item(kIdStartDate).setDate(dateOfTime(start));
  item(kIdEndDate).setDate(dateOfTime(end));
  item(kIdStartTime).setTime(timeOfDayOfTime(start));
  item(kIdEndTime).setTime(timeOfDayOfTime(end));
}

void CPostDownloadActionDlg::showWholeDayTimes() {
  item(kIdStartTime).setTime(QTime(0, 0, 0));
  item(kIdEndTime).setTime(QTime(23, 59, 59));
}

bool CPostDownloadActionDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  const int ids[] = {kIdGoogleEarth, kIdStreetMap, kIdActivityReport};
  for (int i = 0; i < 3; ++i) item(ids[i]).setCheck(settings_.downloadAction == i ? 1 : 0);
  showStored();
  const bool whole = settings_.wholeDay != 0;
  item(kIdWholeDay).setCheck(whole ? 1 : 0);
  if (whole) showWholeDayTimes();
  item(kIdStartTime).enable(!whole);
  item(kIdEndTime).enable(!whole);
  return true;
}

void CPostDownloadActionDlg::OnWholeDay() {
  if (item(kIdWholeDay).check() == 1) {
    settings_.wholeDay = 1;
    showWholeDayTimes();
    item(kIdStartTime).enable(false);
    item(kIdEndTime).enable(false);
  } else {
    settings_.wholeDay = 0;
    item(kIdStartTime).enable(true);
    item(kIdEndTime).enable(true);
    showStored();
  }
}

void CPostDownloadActionDlg::onOK() {
  const int ids[] = {kIdGoogleEarth, kIdStreetMap, kIdActivityReport};
  for (int i = 0; i < 3; ++i) {
    if (item(ids[i]).check() == 1) settings_.downloadAction = i;
  }
  const int64_t shift = static_cast<int64_t>(settings_.gmtOffset) * 3600;
  settings_.actionStart = timeOfDateAndTime(item(kIdStartDate).date(), item(kIdStartTime).time()) - shift;
  settings_.actionEnd = timeOfDateAndTime(item(kIdEndDate).date(), item(kIdEndTime).time()) - shift;
  settings_.wholeDay = item(kIdWholeDay).check() == 1 ? 1 : 0;
  if (settings_.actionEnd < settings_.actionStart) {
    platform::PromptService::instance().messageBox(kEndBeforeStart, "Error", platform::MessageIcon::Warning,
                                                   platform::MessageButtons::Ok, this);
    return;
  }
  endDialog(platform::kIdOk);
}

void CPostDownloadActionDlg::acceptPreset() {
  const int64_t shift = static_cast<int64_t>(settings_.gmtOffset) * 3600;
  if (settings_.wholeDay) {
    const int64_t start = settings_.actionStart + shift, end = settings_.actionEnd + shift;
    settings_.actionStart = timeOfDateAndTime(dateOfTime(start), QTime(0, 0, 0)) - shift;
    settings_.actionEnd = timeOfDateAndTime(dateOfTime(end), QTime(23, 59, 59)) - shift;
  }
}

}  // namespace recorder
