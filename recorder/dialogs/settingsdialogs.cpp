#include "recorder/dialogs/settingsdialogs.h"

#include <QFont>

#include <array>
#include <cmath>

#include "platform/gui/promptservice.h"
#include "platform/gui/scalelabels.h"
#include "recorder/computerzone.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {

void add(platform::DialogTemplate& t, int id, ControlKind k, QString text, uint32_t style, QRect r) {
  t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
}

// Screen fonts are measured at 96 pixels per inch.
QFont qfontOf(const platform::Font& f) {
  QFont q(QString::fromStdString(f.face.empty() ? std::string("Arial") : f.face));
  if (f.height != 0) q.setPixelSize(std::abs(f.height));
  q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight <= 0 ? 400 : f.weight, 100, 900)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

platform::Font fontOf(const QFont& q) {
  platform::Font f;
  f.face = q.family().toStdString();
  const int pixels = q.pixelSize() > 0 ? q.pixelSize() : static_cast<int>(std::lround(q.pointSizeF() * 96.0 / 72.0));
  f.height = -pixels;  // the character height, as a chosen font is described
  f.weight = static_cast<int>(q.weight());
  f.italic = q.italic();
  f.underline = q.underline();
  f.strikeOut = q.strikeOut();
  return f;
}

const char* const kColourNames[] = {"BLACK", "BLUE", "GREEN", "RED", "YELLOW", "CYAN", "MAGENTA", "WHITE"};

}  // namespace

// ---------------------------------------------------------------------------------------------- print title

platform::DialogTemplate CPrintTitleDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Print Title";
  t.size = QSize(230, 66);
  add(t, platform::kIdStatic, ControlKind::Static, "Select Font", 0, QRect(10, 10, 50, 10));
  add(t, kIdSelectFont, ControlKind::PushButton, "Select Font", 0, QRect(64, 8, 60, 14));
  add(t, kIdTitle, ControlKind::Edit, "", 0, QRect(10, 28, 210, 13));
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(114, 46, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(170, 46, 50, 14));
  return t;
}

CPrintTitleDlg::CPrintTitleDlg(platform::Font* font, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), font_(font) {
  addCommand(kIdSelectFont, [this] { OnSelectFont(); });
}

void CPrintTitleDlg::OnSelectFont() {
  if (!font_) return;
  const std::optional<QFont> chosen = platform::PromptService::instance().chooseFont(qfontOf(*font_), this);
  // Cancel keeps the font the caller had: an empty description would print the title in no font.
  if (chosen) *font_ = fontOf(*chosen);
}

// ---------------------------------------------------------------------------------------------- track colours

const char* speedUnitLabel(int displayUnit) {
  switch (displayUnit) {
    case 0: return "KMH";
    case 2: return "KNOTS";
    default: return "MPH";
  }
}

platform::DialogTemplate CTrackColorDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Track Display Color Setup";
  t.size = QSize(218, 150);
  add(t, platform::kIdStatic, ControlKind::Static, "Select Normal Track Color", 0, QRect(10, 10, 100, 10));
  add(t, kIdTrackColor, ControlKind::ComboBox, "", 0, QRect(116, 8, 90, 80));
  add(t, kIdEnableSpeedColor, ControlKind::CheckBox, "Enable Color Speed Display", 0, QRect(10, 30, 120, 10));
  add(t, kIdLowLabel, ControlKind::Static, "Speed Below", 0, QRect(18, 48, 50, 10));
  add(t, kIdLowLimit, ControlKind::Edit, "", platform::kStyleNumber, QRect(70, 46, 30, 13));
  add(t, kIdLowUnit, ControlKind::Static, "", 0, QRect(104, 48, 30, 10));
  add(t, kIdLowColorLabel, ControlKind::Static, "Display", 0, QRect(18, 66, 50, 10));
  add(t, kIdLowColor, ControlKind::ComboBox, "", 0, QRect(70, 64, 90, 80));
  add(t, kIdHiLabel, ControlKind::Static, "Speed Above", 0, QRect(18, 86, 50, 10));
  add(t, kIdHiLimit, ControlKind::Edit, "", platform::kStyleNumber, QRect(70, 84, 30, 13));
  add(t, kIdHiUnit, ControlKind::Static, "", 0, QRect(104, 86, 30, 10));
  add(t, kIdHiColorLabel, ControlKind::Static, "Display", 0, QRect(18, 104, 50, 10));
  add(t, kIdHiColor, ControlKind::ComboBox, "", 0, QRect(70, 102, 90, 80));
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(100, 128, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(156, 128, 50, 14));
  return t;
}

CTrackColorDlg::CTrackColorDlg(ViewerAppSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), settings_(settings) {
  addCommand(kIdEnableSpeedColor, [this] { OnEnableSpeedColor(); });
}

void CTrackColorDlg::enableSpeedControls(bool on) {
  for (int id : {kIdLowLabel, kIdHiLabel, kIdLowUnit, kIdHiUnit, kIdLowColorLabel, kIdHiColorLabel, kIdLowLimit,
                 kIdHiLimit, kIdLowColor, kIdHiColor}) {
    item(id).enable(on);
  }
}

bool CTrackColorDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  for (int id : {kIdTrackColor, kIdLowColor, kIdHiColor}) {
    for (const char* name : kColourNames) item(id).addString(name);
  }
  item(kIdLowLimit).setNumber(settings_.lowSpeedColorLimit);
  item(kIdHiLimit).setNumber(settings_.hiSpeedColorLimit);
  item(kIdTrackColor).setCurSel(settings_.trackColor);
  item(kIdLowColor).setCurSel(settings_.lowTrackColor);
  item(kIdHiColor).setCurSel(settings_.hiTrackColor);
  item(kIdEnableSpeedColor).setCheck(settings_.enableSpeedColor ? 1 : 0);
  enableSpeedControls(settings_.enableSpeedColor != 0);
  item(kIdLowUnit).setText(QString::fromStdString(lowUnit));
  item(kIdHiUnit).setText(QString::fromStdString(hiUnit));
  return true;
}

void CTrackColorDlg::OnEnableSpeedColor() { enableSpeedControls(item(kIdEnableSpeedColor).check() == 1); }

void CTrackColorDlg::onOK() {
  settings_.enableSpeedColor = item(kIdEnableSpeedColor).check() == 1 ? 1 : 0;
  settings_.lowSpeedColorLimit = item(kIdLowLimit).number();  // as typed; no number reads as 0
  settings_.hiSpeedColorLimit = item(kIdHiLimit).number();
  settings_.trackColor = item(kIdTrackColor).curSel();
  settings_.lowTrackColor = item(kIdLowColor).curSel();
  settings_.hiTrackColor = item(kIdHiColor).curSel();
  endDialog(platform::kIdOk);
}

// ---------------------------------------------------------------------------------------------- time zone

int CTimeZoneDlg::scaleLabelId(int hours) {
  if (hours == 12) return 1029;
  static const std::array<int, 24> ids = [] {
    std::array<int, 24> a{};
    size_t n = 0;
    for (int id = 1023; id <= 1048; ++id) {
      if (id != 1029 && id != 1037) a[n++] = id;
    }
    return a;
  }();
  return hours >= -12 && hours <= 11 ? ids[static_cast<size_t>(hours + 12)] : platform::kIdStatic;
}

platform::DialogTemplate CTimeZoneDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Set Time Zone and Display Format";
  t.size = QSize(300, 134);
  add(t, kIdUseComputer, ControlKind::RadioButton, "&Use computer time zone setting", platform::kStyleGroup,
      QRect(10, 10, 160, 10));
  add(t, kIdSetOffset, ControlKind::RadioButton, "&Set time zone with GMT offset", 0, QRect(10, 24, 160, 10));
  add(t, kIdSlider, ControlKind::Slider, "", 0, QRect(10, 40, 280, 16));
  // The scale's numbers; onInitDialog centres each on its position of the slider.
  for (int h = -12; h <= 12; ++h) {
    add(t, scaleLabelId(h), ControlKind::Static, QString::number(h), platform::kStyleCentre,
        QRect(10 + (h + 12) * 11, 58, 11, 9));
  }
  add(t, platform::kIdStatic, ControlKind::Static, "Time display format:", 0, QRect(10, 80, 80, 10));
  add(t, kId12H, ControlKind::RadioButton, "12H", platform::kStyleGroup, QRect(96, 80, 40, 10));
  add(t, kId24H, ControlKind::RadioButton, "24H", 0, QRect(140, 80, 40, 10));
  add(t, platform::kIdOk, ControlKind::PushButton, "&OK", platform::kStyleDefault, QRect(184, 112, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "&Cancel", 0, QRect(240, 112, 50, 14));
  return t;
}

CTimeZoneDlg::CTimeZoneDlg(ViewerAppSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), settings_(settings) {
  addCommand(kIdUseComputer, [this] { OnUseComputerZone(); });
  addCommand(kIdSetOffset, [this] { OnSetGmtOffset(); });
}

void CTimeZoneDlg::doDataExchange(platform::DataExchange& dx) {
  dx.check(kId12H, use12H);
  dx.check(kId24H, use24H);
}

void CTimeZoneDlg::enableScale(bool on) {
  for (int h = -12; h <= 12; ++h) item(scaleLabelId(h)).enable(on);
  item(kIdSlider).enable(on);
}

bool CTimeZoneDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdSlider).setRange(-12, 12);
  std::vector<platform::DialogItem> scale;
  for (int h = -12; h <= 12; ++h) scale.push_back(item(scaleLabelId(h)));
  platform::placeScaleLabels(item(kIdSlider), scale, platform::dialogFont(dialogTemplate().fontName, 7));
  const bool computer = settings_.ifUseComputerTime != 0;
  item(kIdUseComputer).setCheck(computer ? 1 : 0);
  item(kIdSetOffset).setCheck(computer ? 0 : 1);
  enableScale(!computer);
  if (!computer) item(kIdSlider).setPos(settings_.gmtOffset);
  return true;
}

void CTimeZoneDlg::OnUseComputerZone() { enableScale(false); }

void CTimeZoneDlg::OnSetGmtOffset() {
  enableScale(true);
  // The one rule for the computer's zone, so the slider agrees with what a load would use.
  item(kIdSlider).setPos(std::clamp(computerZoneHours(), -12, 12));
}

void CTimeZoneDlg::onOK() {
  if (item(kIdUseComputer).check() == 1) {
    settings_.ifUseComputerTime = 1;
  } else {
    settings_.ifUseComputerTime = 0;
    settings_.gmtOffset = item(kIdSlider).pos();
  }
  platform::Dialog::onOK();
}

// ---------------------------------------------------------------------------------------------- display unit

platform::DialogTemplate CDisplayUnitDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Display Unit";
  t.size = QSize(150, 82);
  add(t, platform::kIdStatic, ControlKind::GroupBox, "Unit", 0, QRect(7, 5, 80, 66));
  add(t, kIdKm, ControlKind::RadioButton, "km", platform::kStyleGroup, QRect(16, 18, 60, 10));
  add(t, kIdMile, ControlKind::RadioButton, "mile", 0, QRect(16, 34, 60, 10));
  add(t, kIdKnot, ControlKind::RadioButton, "knot", 0, QRect(16, 50, 60, 10));
  add(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(94, 8, 50, 14));
  add(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, QRect(94, 26, 50, 14));
  return t;
}

CDisplayUnitDlg::CDisplayUnitDlg(QWidget* parent) : platform::Dialog(makeTemplate(), parent) {}

void CDisplayUnitDlg::doDataExchange(platform::DataExchange& dx) {
  dx.check(kIdKm, km);
  dx.check(kIdMile, mile);
  dx.check(kIdKnot, knot);
}

}  // namespace recorder
