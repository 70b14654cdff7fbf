/*
 * Sets the recording device's speed and port and lets the user find Google Earth. The speed
 * buttons hand the work to config_, while the port list is handled here: it is filled just before
 * it opens and read when it closes. A chosen port goes at once to both the sheet's settings and
 * config_, without waiting for Exit.
 */
#include "companion/cadvancesetupdlg.h"

#include <QEvent>
#include <QKeyEvent>

#include "companion/companionsettings.h"
#include "companion/companiontext.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"
#include "platform/core/numbers.h"
#include "platform/core/serialport.h"
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/googleearthpath.h"
#include "recorder/portsearch.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CAdvanceSetupDlg::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Advance Setup", 232, 102);
  const int none = platform::kIdStatic;
  addControl(t, platform::kIdOk, ControlKind::PushButton, "Exit", platform::kStyleDefault, 175, 7, 50, 14);
  addControl(t, kIdSet4800, ControlKind::PushButton, "Set 4800", 0, 27, 38, 50, 14);
  addControl(t, kIdSet9600, ControlKind::PushButton, "Set 9600", 0, 95, 38, 50, 14);
  addControl(t, none, ControlKind::GroupBox, "Recording Device NMEA Baudrate ", 0, 7, 7, 161, 69);
  addControl(t, kIdBaudText, ControlKind::Static, "", 0, 15, 20, 145, 12);
  addControl(t, none, ControlKind::Static, "Manual port selection:", 0, 17, 60, 72, 8);
  addControl(t, kIdPortList, ControlKind::ComboBox, "", platform::kStyleSorted, 95, 58, 62, 72);
  addControl(t, kIdBrowse, ControlKind::PushButton, "Browse", 0, 95, 81, 50, 14);
  addControl(t, none, ControlKind::Static, "Find Google Earth:", 0, 9, 84, 60, 8);
  return t;
}

// The sheet is kept by reference and written to directly, so it must outlive the dialog.
CAdvanceSetupDlg::CAdvanceSetupDlg(recorder::CTrackApi& api, CTrackingSheet& sheet, QWidget* parent)
    : ReceiverConfigDialog(makeTemplate(), api, 0, sheet.settings.nmeaBaud, parent), sheet_(sheet) {
  addCommand(kIdSet4800, [this] { config_.set4800(); });
  addCommand(kIdSet9600, [this] { config_.set9600(); });
  addCommand(kIdPortList, [this] { OnPortCloseUp(); }, platform::Notify::CloseUp);
  addCommand(kIdBrowse, [this] { recorder::BrowseAndStoreGoogleEarth(this, kProfileKey); });
}

CAdvanceSetupDlg::~CAdvanceSetupDlg() = default;

bool CAdvanceSetupDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdBaudText).setText(QString::fromStdString(platform::cformat(text::kBaudrateSet188, sheet_.settings.nmeaBaud)));
  config_.onInit();
  // Set after onInit, so the port from the sheet is the one that stands.
  config_.portName = sheet_.settings.devicePort;
  auto list = item(kIdPortList);
  list.resetContent();
  // Until the list is first opened it holds just the stored port, which is shown without probing
  // any port.
  list.setCurSel(list.addString(QString::fromStdString(config_.portName)));
  if (QWidget* w = list.widget()) w->installEventFilter(this);
  return true;
}

bool CAdvanceSetupDlg::eventFilter(QObject* watched, QEvent* event) {
  // The list is filled when it is about to open, so it names the ports that open at that moment.
  if (watched == item(kIdPortList).widget()) {
    const bool click = event->type() == QEvent::MouseButtonPress;
    bool key = false;
    if (event->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(event);
      // F4 and Alt+Down open a combo box from the keyboard; Down without Alt does not refill the
      // list.
      key = k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier));
    }
    if (click || key) OnPortDropDown();
  }
  // The event is passed on after the refill, so the click or key can still open the list.
  return platform::Dialog::eventFilter(watched, event);
}

void CAdvanceSetupDlg::OnPortDropDown() {
  platform::WaitCursor wait;
  auto list = item(kIdPortList);
  // Read before the list is emptied, because the choice is looked up again by its text below.
  const QString current = list.text();
  list.resetContent();
  for (const std::string& name : platform::ComPortMap::knownNames()) {
    if (recorder::portTakesProbe(name)) list.addString(QString::fromStdString(name));
  }
  // The refilled list may place the port elsewhere, so its old index is of no use. A port that no
  // longer takes the probe is missing from the list.
  list.setCurSel(list.findStringExact(current, false));
}

void CAdvanceSetupDlg::OnPortCloseUp() {
  auto list = item(kIdPortList);
  // Closing the list with nothing selected, or with an empty text, keeps the port as it was.
  if (list.curSel() < 0) return;
  const QString text = list.string(list.curSel());
  if (text.isEmpty()) return;
  // Both copies must change together: the sheet's fills the dialog the next time it opens, and
  // config_ has its own.
  sheet_.settings.devicePort = text.toStdString();
  config_.portName = text.toStdString();
}

// After a change to 9600 with serial at 0, deviceBaud becomes 9600 too; with another serial value
// it is left alone.
void CAdvanceSetupDlg::afterConfigStep() {
  // "BAUDRATE" is written by the configuration itself once the unit has taken the speed; the
  // device port follows it (the setup is for the USB unit, which opens at its NMEA speed).
  if (sheet_.settings.serial == 0) sheet_.deviceBaud = sheet_.settings.nmeaBaud;
}

// Replaces one exact caption with the companion's own and leaves the others to the base class.
QString CAdvanceSetupDlg::noticeCaption(std::string_view caption) const {
  return caption == "Quorix" ? QString(text::kCaption183) : ReceiverConfigDialog::noticeCaption(caption);
}

}  // namespace companion
