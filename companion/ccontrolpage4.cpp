#include "companion/ccontrolpage4.h"

#include "companion/companiontext.h"
#include "companion/computerzone.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"
#include "platform/core/serialport.h"
#include "platform/gui/scalelabels.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CControlPage4::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Setup", 265, 95);
  const int none = platform::kIdStatic;
  // The feed's port is chosen from the known ports; the mapping program's port is typed in (it
  // names the far end of a port pair, which this program never opens).
  // Wide enough for "UNASSIGNED" in the port list and in the edit.
  addControl(t, none, ControlKind::GroupBox, " Map program port ", 0, 7, 7, 161, 41);
  addControl(t, none, ControlKind::Static, "Feed:", 0, 12, 20, 18, 8);
  addControl(t, kIdFeedPort, ControlKind::ComboBox, "", 0, 31, 18, 62, 80);
  addControl(t, none, ControlKind::Static, "Map:", 0, 97, 20, 16, 8);
  addControl(t, kIdMapPort, ControlKind::Edit, "", platform::kStyleBorder, 114, 18, 50, 12);
  addControl(t, none, ControlKind::Static, "Baudrate:", 0, 16, 35, 33, 8);
  addControl(t, kId4800, ControlKind::RadioButton, "4800", platform::kStyleGroup, 56, 35, 32, 10);
  addControl(t, kId9600, ControlKind::RadioButton, "9600", 0, 94, 35, 32, 10);
  addControl(t, none, ControlKind::GroupBox, " Unit ", 0, 172, 7, 86, 41);
  addControl(t, kIdMetrics, ControlKind::RadioButton, "Metrics", platform::kStyleGroup, 177, 19, 39, 10);
  addControl(t, kIdMile, ControlKind::RadioButton, "Mile", 0, 221, 19, 28, 10);
  addControl(t, kIdKnot, ControlKind::RadioButton, "Knot", 0, 177, 33, 31, 10);
  addControl(t, none, ControlKind::Static, "Time Zone:", 0, 9, 52, 40, 8);
  addControl(t, kIdComputerTime, ControlKind::CheckBox, "Use computer time", 0, 56, 52, 124, 10);
  // The clock's format beside the computer time, so that the slider takes the page's width: its
  // 25 positions then leave room for their numbers.
  addControl(t, kIdZoneSlider, ControlKind::Slider, "", platform::kStyleDisabled, 7, 72, 251, 15);
  addControl(t, kId12H, ControlKind::RadioButton, "12H", platform::kStyleGroup, 186, 52, 29, 10);
  addControl(t, kId24H, ControlKind::RadioButton, "24H", 0, 220, 52, 29, 10);
  // The scale's numbers; onInitDialog centres each on its position of the slider.
  for (int i = 0; i < 25; ++i) {
    addControl(t, kIdFirstZoneLabel + i, ControlKind::Static, QString::number(i - 12), 0, 7 + i * 10, 65, 10, 8);
  }
  return t;
}

CControlPage4::CControlPage4() : platform::PropertyPage(makeTemplate()) {
  addCommand(kIdComputerTime, [this] { OnUseComputerTime(); });
}

int CControlPage4::ComputerTimeZone() const { return computerTimeZone(); }

void CControlPage4::fillFeedPorts() {
  auto list = item(kIdFeedPort);
  list.resetContent();
  list.addString(text::kUnassigned126);
  for (const std::string& name : platform::ComPortMap::knownNames()) list.addString(QString::fromStdString(name));
  if (!sheet_) return;
  const QString port = QString::fromStdString(sheet_->settings.feedPort);
  int at = list.findStringExact(port, false);
  if (at < 0) at = list.addString(port);  // a port the map does not know (yet) stays the choice
  list.setCurSel(at);
}

bool CControlPage4::onInitDialog() {
  platform::PropertyPage::onInitDialog();
  if (sheet_) item(kIdMapPort).setText(QString::fromStdString(sheet_->settings.mapPort));
  item(kIdZoneSlider).setRange(-12, 12);
  std::vector<platform::DialogItem> scale;
  for (int i = 0; i < 25; ++i) scale.push_back(item(kIdFirstZoneLabel + i));
  platform::placeScaleLabels(item(kIdZoneSlider), scale, platform::dialogFont(dialogTemplate().fontName, 7));
  fillFeedPorts();
  ShowSettings();
  return true;
}

void CControlPage4::ShowSettings() {
  if (!sheet_) return;
  const CompanionSettings& s = sheet_->settings;
  auto slider = item(kIdZoneSlider);
  if (s.usePcTime) {
    item(kIdComputerTime).setCheck(1);
    slider.setPos(ComputerTimeZone());
    slider.enable(false);
  } else {
    item(kIdComputerTime).setCheck(0);
    slider.setPos(s.timeZone);
    slider.enable(true);
  }
  const int units[] = {kIdMetrics, kIdMile, kIdKnot};
  if (s.unit >= 0 && s.unit <= 2) item(units[s.unit]).setCheck(1);
  item(s.twelveHour ? kId12H : kId24H).setCheck(1);
  item(s.feedBaud == 9600 ? kId9600 : kId4800).setCheck(1);
}

void CControlPage4::OnUseComputerTime() {
  if (!sheet_) return;
  auto slider = item(kIdZoneSlider);
  if (item(kIdComputerTime).check() == 1) {
    slider.enable(false);
    slider.setPos(ComputerTimeZone());
    sheet_->settings.usePcTime = 1;
  } else {
    slider.enable(true);
    slider.setPos(sheet_->settings.timeZone);
    sheet_->settings.usePcTime = 0;
  }
}

bool CControlPage4::onSetActive() {
  // A replay holds while the settings are shown: it goes on from the same point with Play.
  if (sheet_ && sheet_->button(kIdStop).isEnabled()) sheet_->PausePlayback();
  ShowSettings();
  return true;
}

bool CControlPage4::onKillActive() {
  if (!sheet_) return true;
  CompanionSettings& s = sheet_->settings;
  if (item(kIdMetrics).check() == 1) s.unit = 0;
  if (item(kIdMile).check() == 1) s.unit = 1;
  if (item(kIdKnot).check() == 1) s.unit = 2;
  s.twelveHour = item(kId12H).check() == 1 ? 1 : 0;
  s.timeZone = item(kIdZoneSlider).pos();
  s.feedBaud = item(kId9600).check() == 1 ? 9600 : 4800;
  const QString feed = item(kIdFeedPort).text().trimmed();
  if (!feed.isEmpty()) s.feedPort = feed.toStdString();
  const QString map = item(kIdMapPort).text().trimmed();
  s.mapPort = map.isEmpty() ? text::kUnassigned126 : map.toStdString();
  return true;
}

}  // namespace companion
