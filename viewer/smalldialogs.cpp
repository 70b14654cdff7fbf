/*
 * Builds and runs three small dialogs: the activity report's set-up, the choice of a stored area
 * file and the low speed limit. Each constructor hands its base a template made in code, and
 * onInitDialog then fills the controls. They differ in how the answer leaves. The report dialog
 * writes into the settings when OK is pressed, the area dialog is asked through GetSelectedPath,
 * and the low speed dialog holds its values in limit and disable until the caller passes settings
 * to applyTo.
 */
#include "viewer/smalldialogs.h"

#include <QDir>

#include <algorithm>

#include "platform/core/numbers.h"
#include "platform/gui/promptservice.h"

namespace viewer {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
void add(platform::DialogTemplate& t, int id, ControlKind k, QString text, uint32_t style, QRect r) {
  t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
}
}  // namespace

// ---------------------------------------------------------------------------------------------- report set-up

platform::DialogTemplate CActivityReportSetupDlg::makeTemplate() {
  // Runs while the base class is still being constructed, so it must not depend on the dialog's
  // members; the same holds for the other two templates.
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Activity Report Setup";
  t.size = QSize(210, 84);
  add(t, platform::kIdStatic, ControlKind::Static, "Report File Name Prefix", 0, QRect(10, 12, 84, 10));
  add(t, kIdPrefix, ControlKind::Edit, "", 0, QRect(96, 10, 60, 13));
  add(t, platform::kIdStatic, ControlKind::Static, "mmddyy.txt", 0, QRect(160, 12, 44, 10));
  add(t, platform::kIdStatic, ControlKind::Static, "Stop Duration", 0, QRect(10, 34, 84, 10));
  add(t, kIdMinutes, ControlKind::Edit, "", platform::kStyleNumber, QRect(96, 32, 24, 13));
  add(t, platform::kIdStatic, ControlKind::Static, "Min.", 0, QRect(122, 34, 18, 10));
  add(t, kIdSeconds, ControlKind::Edit, "", 0, QRect(142, 32, 24, 13));
  add(t, platform::kIdStatic, ControlKind::Static, "Sec.", 0, QRect(168, 34, 18, 10));
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(94, 62, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(150, 62, 50, 14));
  return t;
}

CActivityReportSetupDlg::CActivityReportSetupDlg(ViewerSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), settings_(settings) {}

bool CActivityReportSetupDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  // The duration is stored in seconds: 135 shows as 2 minutes and 15 seconds.
  item(kIdMinutes).setText(QString::fromStdString(platform::cformat("%d", settings_.stopDuration / 60)));
  item(kIdSeconds).setText(QString::fromStdString(platform::cformat("%d", settings_.stopDuration % 60)));
  item(kIdPrefix).setText(QString::fromStdString(settings_.activityReportPrefix));
  return true;
}

void CActivityReportSetupDlg::onOK() {
  // Texts that are no numbers count as 0, as the stored duration always has.
  const int64_t total = platform::leadingInt(item(kIdMinutes).text().trimmed().toStdString()) * 60 +
                        platform::leadingInt(item(kIdSeconds).text().trimmed().toStdString());
  // Only the sum is checked, and both ends are allowed: 0 min 10 s and 30 min 0 s pass, 0 min 9 s
  // does not. Seconds above 59 are carried over, so 1 min 90 s is stored as 150 and shows as 2 and
  // 30 next time. A refused sum leaves the earlier duration in place.
  if (total < 10 || total > 1800) {
    platform::PromptService::instance().messageBox(kOutOfRange, "Quorix", platform::MessageIcon::None,
                                                   platform::MessageButtons::Ok, this);
  } else {
    settings_.stopDuration = static_cast<int>(total);
  }
  // The prefix is stored and the dialog closes with OK whether or not the duration was accepted.
  settings_.activityReportPrefix = item(kIdPrefix).text().toStdString();
  endDialog(platform::kIdOk);
}

// ---------------------------------------------------------------------------------------------- area selection

platform::DialogTemplate CAreaSelectionDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Area Selection";
  t.size = QSize(186, 70);
  // OK, the label and the list start disabled; onInitDialog enables them once it finds an area
  // file, so an empty folder leaves only Cancel.
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault | platform::kStyleDisabled,
      QRect(70, 48, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(126, 48, 50, 14));
  add(t, kIdLabel, ControlKind::Static, "Select stored area data:", platform::kStyleDisabled, QRect(10, 10, 166, 10));
  add(t, kIdList, ControlKind::ComboBox, "", platform::kStyleDisabled, QRect(10, 24, 166, 80));
  return t;
}

CAreaSelectionDlg::CAreaSelectionDlg(std::filesystem::path areaFolder, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), folder_(std::move(areaFolder)) {
  // The choice is copied into selected_ at each change, so GetSelectedPath needs no control to
  // answer.
  addCommand(kIdList, [this] { selected_ = item(kIdList).curSel(); }, platform::Notify::SelectionChanged);
}

bool CAreaSelectionDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  // By name, so the list reads the same every time whatever order the folder keeps.
  const QFileInfoList found = QDir(QString::fromStdString(folder_.string()))
                                  .entryInfoList({"*.are"}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  if (!found.isEmpty()) {
    item(kIdList).enable(true);
    item(platform::kIdOk).enable(true);
    item(kIdLabel).enable(true);
  }
  for (const QFileInfo& f : found) {
    // Path and list row are added together, so row k belongs to paths_[k]; anything that reorders
    // one must reorder the other. The row shows the name without its last suffix: "north.2.are"
    // reads "north.2".
    paths_.push_back(f.absoluteFilePath().toStdString());
    item(kIdList).addString(f.completeBaseName());
  }
  item(kIdList).setCurSel(selected_);
  return true;
}

std::string CAreaSelectionDlg::GetSelectedPath() const {
  // No selection, or a row beyond the found files, gives an empty path, which callers have to
  // expect.
  return selected_ >= 0 && selected_ < static_cast<int>(paths_.size()) ? paths_[static_cast<size_t>(selected_)]
                                                                       : std::string();
}

// ---------------------------------------------------------------------------------------------- low speed

platform::DialogTemplate CLowSpeedDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Low Speed Data Display";
  t.size = QSize(200, 76);
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(84, 54, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(140, 54, 50, 14));
  add(t, kIdDisable, ControlKind::CheckBox, "Disable low speed data display", 0, QRect(10, 10, 150, 10));
  add(t, kIdLabel, ControlKind::Static, "Do not display data under:", 0, QRect(20, 30, 96, 10));
  add(t, kIdLimit, ControlKind::Edit, "", platform::kStyleNumber, QRect(118, 28, 30, 13));
  add(t, kIdUnit, ControlKind::Static, "", 0, QRect(152, 30, 30, 10));
  return t;
}

CLowSpeedDlg::CLowSpeedDlg(const ViewerSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), settings_(settings) {
  // The limit can be edited only while the box is ticked, since it applies only when low speed
  // data is hidden.
  addCommand(kIdDisable, [this] { enableLimit(item(kIdDisable).check() == 1); });
}

void CLowSpeedDlg::doDataExchange(platform::DataExchange& dx) {
  // The limit travels as text and becomes a number only in applyTo.
  dx.text(kIdLimit, limit);
  dx.check(kIdDisable, disable);
}

void CLowSpeedDlg::enableLimit(bool on) {
  for (int id : {kIdLabel, kIdLimit, kIdUnit}) item(id).enable(on);
}

bool CLowSpeedDlg::onInitDialog() {
  // Any unit other than 0 and 2 reads as mph. Only the label depends on it; the limit is shown as
  // stored, without conversion.
  item(kIdUnit).setText(settings_.displayUnit == 0 ? "kmh" : settings_.displayUnit == 2 ? "knots" : "mph");
  limit = platform::cformat("%d", settings_.speedDisplayLimit);
  // The box says the opposite of the setting: a stored 0 ticks it.
  disable = settings_.ifDisplayLowSpeed == 0 ? 1 : 0;
  // limit and disable must be set before this call, as nothing after it copies them to the
  // controls.
  platform::Dialog::onInitDialog();
  // Sets the starting state, which the box's command otherwise adjusts only when the user clicks.
  enableLimit(disable == 1);
  return true;
}

void CLowSpeedDlg::applyTo(ViewerSettings& settings) const {
  if (disable == 1) {
    settings.ifDisplayLowSpeed = 0;
    settings.speedDisplayLimit = static_cast<int>(platform::leadingInt(limit));
  } else {
    // The stored limit is left alone here, so it is offered again when the user next ticks the
    // box.
    settings.ifDisplayLowSpeed = 1;
  }
}

}  // namespace viewer
