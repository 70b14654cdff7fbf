/*
 * Runs the dialog that sets up the recording unit, plus the command that picks the memory card
 * folder. The dialog edits the caller's RecorderSettings through a reference and is itself the
 * shell of its PortSearch: the search calls back here for status text, popups, timers, pauses and
 * the reader. Received NMEA lines arrive as window messages and are passed to the search.
 * runRecorderSetup puts the stored port in before the dialog runs and takes it out again only
 * after OK.
 */
#include "recorder/dialogs/csetdownloadspeed.h"

#include <QDir>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/pointfile.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
// The length is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
// Only the first letter decides: "COM3" gives ASSIGNED, while an empty name or the "UNASSIGNED"
// that onKind stores gives UNASSIGNED.
const char* assigned(const std::string& port) { return !port.empty() && port[0] == 'C' ? "ASSIGNED" : "UNASSIGNED"; }
}  // namespace

platform::DialogTemplate CSetDownloadSpeed::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Setup QRV Track Recording Unit";
  t.size = QSize(222, 132);
  auto c = [&t](int id, ControlKind k, QString text, uint32_t style, QRect r) {
    t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
  };
  c(platform::kIdStatic, ControlKind::Static, "Port:", 0, QRect(10, 11, 24, 10));
  c(kIdPortState, ControlKind::Static, "", 0, QRect(36, 11, 64, 10));
  c(kIdAutoFind, ControlKind::PushButton, "Auto Find", 0, QRect(110, 8, 54, 14));
  c(kIdSpeedGroup, ControlKind::GroupBox, " Download Speed ", 0, QRect(8, 28, 206, 26));
  // The group style marks the first button of each radio set: here the three speeds, and at Quorix
  // Mini Tracker the three kinds of unit.
  c(kIdStandard, ControlKind::RadioButton, "Standard", platform::kStyleGroup, QRect(16, 40, 56, 10));
  c(kIdFaster, ControlKind::RadioButton, "Faster", 0, QRect(80, 40, 56, 10));
  c(kIdFastest, ControlKind::RadioButton, "Fastest", 0, QRect(144, 40, 56, 10));
  c(kIdMiniTracker, ControlKind::RadioButton, "Quorix Mini Tracker", platform::kStyleGroup, QRect(10, 62, 80, 10));
  c(kIdUsb, ControlKind::RadioButton, "Quorix USB", 0, QRect(94, 62, 54, 10));
  c(kIdSerial, ControlKind::RadioButton, "Quorix  Serial", 0, QRect(152, 62, 64, 10));
  c(kIdAdvanced, ControlKind::PushButton, "Advanced", 0, QRect(10, 80, 54, 14));
  c(kIdStatus, ControlKind::Static, "", 0, QRect(10, 100, 204, 10));
  c(platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(160, 114, 54, 14));
  return t;
}

// reader_ is built from search_.shared(), so search_ must stay declared before reader_ in the
// class; members are made in that order and destroyed in reverse.
CSetDownloadSpeed::CSetDownloadSpeed(CTrackApi& api, RecorderSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent),
      api_(api),
      settings_(settings),
      search_(api, *this, settings.serial, settings.nmeaBaud),
      reader_(api, search_.shared()),
      popup_(this) {
  // The message carries a pointer to the item. The view given to the search points into its bytes
  // without copying them, so it is good only while the item lives.
  setHandler(kWmNmeaLine, [this](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
    auto* it = reinterpret_cast<ReceiveItem*>(l);
    search_.onNmeaLine(std::string_view(reinterpret_cast<const char*>(it->bytes.data()), it->bytes.size()));
    return 0;
  });
  addCommand(kIdAutoFind, [this] { search_.onAutoFind(); });
  // The second argument is the value kept in settings_.serial: 0 for USB, 1 for serial, 2 for the
  // Mini Tracker.
  addCommand(kIdMiniTracker, [this] { onKind(kIdMiniTracker, 2); });
  addCommand(kIdUsb, [this] { onKind(kIdUsb, 0); });
  addCommand(kIdSerial, [this] { onKind(kIdSerial, 1); });
  addCommand(kIdAdvanced, [this] { onAdvanced(); });
}

// Both are stopped in the destructor's body, while the members still exist and shell calls still
// reach this class's overrides.
CSetDownloadSpeed::~CSetDownloadSpeed() {
  search_.stopSearch();
  reader_.stop();
}

void CSetDownloadSpeed::enableSpeeds(bool on) {
  for (int id : {kIdStandard, kIdFaster, kIdFastest}) item(id).enable(on);
}

bool CSetDownloadSpeed::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdPortState).setText(assigned(search_.portName));
  for (int id : {kIdMiniTracker, kIdUsb, kIdSerial}) item(id).setCheck(0);
  if (settings_.serial == 0) {
    item(kIdUsb).setCheck(1);
    enableSpeeds(true);
  } else {
    // 1 selects Serial; 2, or another value that is not 0, selects the Mini Tracker.
    item(settings_.serial == 1 ? kIdSerial : kIdMiniTracker).setCheck(1);
    enableSpeeds(false);
  }
  search_.setKind(settings_.serial, settings_.nmeaBaud);
  for (int id : {kIdStandard, kIdFaster, kIdFastest}) item(id).setCheck(0);
  // The speed buttons' ids must stay consecutive: speed 3 gives 1104 + 3 - 1 = 1106, Fastest. A
  // stored value outside 1 to 3 leaves all three unchecked, and onOK then keeps that value unless
  // a speed gets chosen.
  if (settings_.downloadSpeed >= 1 && settings_.downloadSpeed <= 3) {
    item(kIdStandard + settings_.downloadSpeed - 1).setCheck(1);
  }
  return true;
}

// Takes the new kind into the settings at the click, without waiting for OK. The port belonged to
// the previous kind, so it is dropped and has to be found or set again.
void CSetDownloadSpeed::onKind(int id, int serial) {
  if (item(id).check() == 0) return;
  for (int other : {kIdMiniTracker, kIdUsb, kIdSerial}) {
    if (other != id) item(other).setCheck(0);
  }
  search_.portName = "UNASSIGNED";
  item(kIdPortState).setText("UNASSIGNED");
  settings_.serial = serial;
  search_.setKind(serial, settings_.nmeaBaud);
  enableSpeeds(serial == 0);
  // The speed buttons are disabled for a serial unit, but onOK still reads them, so the check
  // marks must be moved to Faster together with the setting.
  if (serial == 1) {
    settings_.downloadSpeed = 2;
    item(kIdStandard).setCheck(0);
    item(kIdFaster).setCheck(1);
    item(kIdFastest).setCheck(0);
  }
}

void CSetDownloadSpeed::onOK() {
  if (item(kIdStandard).check()) {
    settings_.downloadSpeed = 1;
  } else if (item(kIdFaster).check()) {
    settings_.downloadSpeed = 2;
  }
  if (item(kIdFastest).check()) settings_.downloadSpeed = 3;
  platform::Dialog::endDialog(platform::kIdOk);
}

// The advanced dialog works on a copy of the port name, which comes back only on OK; after a
// cancel the port and its label stay as they were.
void CSetDownloadSpeed::onAdvanced() {
  CTrackApi api;
  CAdvanceSetupDlg dlg(api, settings_, this);
  dlg.portName() = search_.portName;
  if (dlg.runModal() == platform::kIdOk) {
    search_.portName = dlg.portName();
    item(kIdPortState).setText(assigned(search_.portName));
  }
}

void CSetDownloadSpeed::onDestroy() {
  platform::beep(platform::BeepKind::Simple);
  // The search ends before the base class handles the destruction, so that shell calls made while
  // stopping still come ahead of it.
  search_.stopSearch();
  platform::Dialog::onDestroy();
}

void CSetDownloadSpeed::onTimer(int id) { search_.onTimer(id); }

void CSetDownloadSpeed::status(std::string_view text) { item(kIdStatus).setText(qs(text)); }
void CSetDownloadSpeed::showPopup(std::string_view text) {
  popup_.show(qs(text), parentWidget() ? parentWidget()->window() : nullptr);
}
void CSetDownloadSpeed::closePopup() { popup_.close(); }
void CSetDownloadSpeed::notice(std::string_view text, std::string_view caption, int kind) {
  platform::PromptService::instance().ownMessageBox(qs(text), qs(caption), kind, this);
}
void CSetDownloadSpeed::startTimer(int id, int ms) { setTimer(id, ms); }
// The qualified name is needed: a plain stopTimer(id) would call this override again without end.
void CSetDownloadSpeed::stopTimer(int id) { platform::Dialog::stopTimer(id); }
// Pending messages are handled once, before the sleep; those arriving during it wait for a later
// dispatch. With ms 0 and dispatch true it only handles messages.
void CSetDownloadSpeed::pause(int ms, bool dispatch) {
  if (dispatch) platform::Window::dispatchPending();
  if (ms > 0) platform::Clock::sleepMs(ms);
}
void CSetDownloadSpeed::startReader() { reader_.start(ref()); }
void CSetDownloadSpeed::stopReader() { reader_.stop(); }
// Waits can nest: each beginWait adds a cursor object and each endWait drops the newest. An
// endWait without a match does nothing, and cursors left over go with the dialog.
void CSetDownloadSpeed::beginWait() { waits_.push_back(std::make_unique<platform::WaitCursor>()); }
void CSetDownloadSpeed::endWait() {
  if (!waits_.empty()) waits_.pop_back();
}
void CSetDownloadSpeed::portChanged(const std::string& name) { item(kIdPortState).setText(assigned(name)); }

int runRecorderSetup(RecorderSettings& settings, QWidget* parent) {
  CTrackApi api;
  CSetDownloadSpeed dlg(api, settings, parent);
  // Must come before runModal, because onInitDialog shows the port's state from this name.
  dlg.portName() = settings.port;
  const int result = dlg.runModal();
  if (result == platform::kIdOk) {
    settings.port = dlg.portName();
    // Of the settings, only the port is written to the profile here; kind and speed are changed
    // just in the caller's object.
    platform::Settings::currentUser(kViewerProfileKey).writeString("5820 PORT", settings.port);
  }
  return result;
}

int runMemoryCardDrive(RecorderSettings& settings, QWidget* parent) {
  // A card reader is a mounted folder here: the stored one is offered again while it exists.
  std::error_code ec;
  // The error_code overload makes a folder that cannot be examined count as absent instead of
  // throwing.
  const bool stored = !settings.memoryCardDrive.empty() && std::filesystem::is_directory(settings.memoryCardDrive, ec);
  const QString start = stored ? QString::fromStdString(settings.memoryCardDrive) : QDir::homePath();
  const auto chosen =
      platform::PromptService::instance().chooseFolder(QString::fromUtf8(kMemoryCardTitle), start, parent);
  // A cancelled chooser leaves both the setting and its stored value unchanged.
  if (!chosen) return platform::kIdCancel;
  settings.memoryCardDrive = chosen->toStdString();
  platform::Settings::currentUser(kViewerSettingsKey).writeString("Memory Card Drive", settings.memoryCardDrive);
  return platform::kIdOk;
}

// With no folder chosen yet, the result is the bare file name, relative to the current directory.
std::filesystem::path memoryCardFile(const RecorderSettings& settings) {
  return std::filesystem::path(settings.memoryCardDrive) / pointfilenames::kMemoryCardName;
}

}  // namespace recorder
