/*
 * Runs a dialog that edits the viewer's settings in place. Start-up converts the stored metric
 * filter limits to the display unit and remembers the text each box was given; leaving by OK or
 * the close box converts back the boxes whose text differs. The filter switch is stored at the
 * click, while a picked port waits in the receiver configuration until the dialog ends with OK and
 * runAdvancedSetup saves it. The receiver buttons forward to that same configuration object, and
 * the stored receiver type decides which group of them is enabled.
 */
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/googleearthpath.h"

#include <cstdlib>

#include "platform/core/numbers.h"
#include "platform/core/serialport.h"
#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/recordermessages.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

constexpr double kFeet = 3.280839895013123;
// Adding a half before truncation rounds to nearest for values of zero and above: 155.34 becomes
// 155, 155.5 becomes 156.
int rounded(double v) { return static_cast<int>(v + 0.5); }

// The three tables run in parallel: one index gives the caption, box and unit of a filter row, in
// the order of the labels in makeTemplate. Index 3, the segment row, has unit 1141, which the feet
// and meters loops in onInitDialog leave out so that its fixed "Samples" text stays.
const int kFilterLabels[] = {1135, 1136, 1137, 1138, 1139, 1140};
const int kFilterEdits[] = {1142, 1143, 1144, 1145, 1146, 1129};
const int kFilterUnits[] = {1130, 1131, 1132, 1141, 1133, 1134};
// The template creates the receiver controls disabled, so a new one must also be listed here or in
// kUsbIds to become usable.
const int kMiniIds[] = {1024, 1153, 1154, 1155, 1148, 1152, 1151};
const int kUsbIds[] = {1118, 1156, 1092, 1117};
}  // namespace

// Static, because the base class constructor needs the finished template before this object's own
// members exist.
platform::DialogTemplate CAdvanceSetupDlg::makeTemplate() {
  using platform::kStyleDisabled;
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Advance Setup";
  t.size = QSize(330, 234);
  auto c = [&t](int id, ControlKind k, QString text, uint32_t style, QRect r) {
    t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
  };
  c(platform::kIdStatic, ControlKind::GroupBox, " Google Earth ", 0, QRect(6, 4, 150, 36));
  c(platform::kIdStatic, ControlKind::Static, "Manually Set Path:", 0, QRect(12, 20, 70, 10));
  c(kIdBrowse, ControlKind::PushButton, "Browse", 0, QRect(90, 18, 56, 14));
  c(platform::kIdStatic, ControlKind::GroupBox, " Port ", 0, QRect(6, 44, 150, 34));
  c(kIdPortLabel, ControlKind::Static, "Manual port selection:", 0, QRect(12, 59, 76, 10));
  c(kIdPortList, ControlKind::ComboBox, "", 0, QRect(90, 57, 56, 120));
  c(platform::kIdStatic, ControlKind::GroupBox, " Data Filter ", 0, QRect(6, 82, 318, 110));
  c(kIdDisableFilters, ControlKind::CheckBox, "Disable all filters", 0, QRect(12, 94, 100, 10));
  const char* labels[] = {"Maximum Speed ", "Maximum Altitude", "Minimum Altitude", "Minimum Valid Segment",
                          "Mximum Distance Moved in One Second", "Mximum Altitude Shifted in One Second"};
  // Rows are 14 units apart from y 108, so the sixth box starts at 178 and ends at 190, just
  // inside the group box that reaches 192.
  for (int i = 0; i < 6; ++i) {
    const int y = 108 + i * 14;
    c(kFilterLabels[i], ControlKind::Static, labels[i], 0, QRect(12, y + 2, 150, 10));
    c(kFilterEdits[i], ControlKind::Edit, "", platform::kStyleBorder, QRect(170, y, 60, 12));
    c(kFilterUnits[i], ControlKind::Static, i == 3 ? "Samples" : "", 0, QRect(236, y + 2, 50, 10));
  }
  c(kIdMiniGroup, ControlKind::GroupBox, " Quorix Mini Tracker Parameters ", kStyleDisabled, QRect(162, 4, 162, 74));
  c(kIdRateLabel, ControlKind::Static, "Sampling Rate:", kStyleDisabled, QRect(168, 20, 58, 10));
  c(kIdSamplingRate, ControlKind::Edit, "", platform::kStyleBorder | kStyleDisabled, QRect(228, 18, 26, 12));
  c(kIdRateUnit, ControlKind::Static, "Sec./Sample", kStyleDisabled, QRect(258, 20, 50, 10));
  c(kIdSetRate, ControlKind::PushButton, "Set", kStyleDisabled, QRect(168, 36, 40, 14));
  c(kIdPowerSaving, ControlKind::PushButton, "Disable Power Saving Mode", kStyleDisabled, QRect(212, 36, 106, 14));
  c(kIdRestore, ControlKind::PushButton, "Restore Firmware Settings", kStyleDisabled, QRect(168, 56, 150, 14));
  c(kIdUsbGroup, ControlKind::GroupBox, " Quorix USB NMEA Baudrate ", kStyleDisabled, QRect(6, 198, 250, 30));
  c(kIdBaudText, ControlKind::Static, "", kStyleDisabled, QRect(12, 212, 112, 10));
  c(kIdSet4800, ControlKind::PushButton, "Set 4800", kStyleDisabled, QRect(130, 210, 54, 14));
  c(kIdSet9600, ControlKind::PushButton, "Set 9600", kStyleDisabled, QRect(190, 210, 54, 14));
  c(platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, QRect(270, 210, 54, 14));
  return t;
}

// Both references are kept, so the track store and the settings must outlive the dialog.
CAdvanceSetupDlg::CAdvanceSetupDlg(CTrackApi& api, RecorderSettings& settings, QWidget* parent)
    : ReceiverConfigDialog(makeTemplate(), api, settings.serial, settings.nmeaBaud, parent),
      api_(api),
      settings_(settings) {
  addCommand(kIdSet4800, [this] { config_.set4800(); });
  addCommand(kIdSet9600, [this] { config_.set9600(); });
  addCommand(kIdSetRate, [this] { config_.setSamplingRate(item(kIdSamplingRate).text().toStdString()); });
  addCommand(kIdRestore, [this] {
    if (askYesNo("Do you want to restore fireware settings to factory default?", platform::MessageIcon::Error)) {
      config_.restoreFirmware();
    }
  });
  addCommand(kIdPowerSaving, [this] {
    if (askYesNo("Are you sure you want to disable power saving mode?", platform::MessageIcon::Error)) {
      config_.disablePowerSaving();
    }
  });
  addCommand(kIdDisableFilters, [this] { onDisableFilters(); });
  // Handled when the list closes rather than at each selection change, so moving through the
  // entries does not open one port after another.
  addCommand(kIdPortList, [this] { onPortCloseUp(); }, platform::Notify::CloseUp);
  addCommand(kIdBrowse, [this] { onBrowseGoogleEarth(); });
}

CAdvanceSetupDlg::~CAdvanceSetupDlg() = default;

// The boxes must have their final text before it is recorded in shownFilters_, or
// applyFilterSettings would take untouched boxes for edited ones.
bool CAdvanceSetupDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdBaudText).setText(settings_.nmeaBaud == 4800 ? "Baudrate currently set at 4800" : "Baudrate currently set at 9600");
  config_.onInit();
  auto list = item(kIdPortList);
  list.resetContent();
  for (int n = 1; n <= 255; ++n) list.addString(QString("COM%1").arg(n));
  const QString port = QString::fromStdString(config_.portName);
  // A name outside COM1 to COM255 is not found in the list; setting the text afterwards still
  // shows it.
  list.setCurSel(list.findStringExact(port, false));
  if (!port.isEmpty()) list.setText(port);
  // Unit 1 is miles per hour with feet and unit 2 is knots with feet; every other value shows the
  // metric figures.
  const int unit = settings_.displayUnit;
  if (unit == 1 || unit == 2) {
    const char* speed = unit == 1 ? "mph" : "knots";
    item(1130).setText(speed);
    for (int id : {1131, 1132, 1133, 1134}) item(id).setText("feet");
    item(kIdMaxSpeed).setNumber(rounded(settings_.maxSpeed * (unit == 1 ? 0.621371192237334 : 0.5399568034557235)));
    item(kIdMaxAlt).setNumber(rounded(settings_.maxAlt * kFeet));
    item(kIdMaxAltShift).setNumber(rounded(settings_.minAltChange * kFeet));
    item(kIdMinAlt).setNumber(static_cast<int>(settings_.minAlt * kFeet - 0.5));
    // The distance limit is stored in kilometres: 0.1 shows as 100 meters, or as 328 feet after
    // rounding 328.08.
    item(kIdMaxDistance).setNumber(rounded(settings_.minDistChange * 1000 * kFeet));
  } else {
    item(1130).setText("kmh");
    for (int id : {1131, 1132, 1133, 1134}) item(id).setText("meters");
    // Speed keeps its decimals here, so 250 shows as 250.000000, while the other metric limits
    // become whole numbers.
    item(kIdMaxSpeed).setText(qs(platform::cformat("%f", settings_.maxSpeed)));
    item(kIdMaxAlt).setNumber(rounded(settings_.maxAlt));
    item(kIdMinAlt).setNumber(rounded(settings_.minAlt));
    item(kIdMaxAltShift).setNumber(rounded(settings_.minAltChange));
    item(kIdMaxDistance).setNumber(rounded(settings_.minDistChange * 1000));
  }
  item(kIdMinSegment).setNumber(settings_.minSegment);
  // What each filter box showed: a box left as it was writes nothing back, so the round trip
  // through feet or miles never moves a stored value (250 km/h shown as 155 mph is not 249.45).
  shownFilters_.clear();
  for (int id : kFilterEdits) shownFilters_[id] = item(id).text();
  shownFilters_[kIdMinSegment] = item(kIdMinSegment).text();
  item(kIdSamplingRate).setText("1");
  const bool off = settings_.disableFilter != 0;
  item(kIdDisableFilters).setCheck(off ? 1 : 0);
  for (int id : kFilterEdits) item(id).enable(!off);
  for (int id : kFilterUnits) item(id).enable(!off);
  // Type 0 enables the USB group and type 2 the mini tracker group; with other types both stay
  // disabled.
  if (settings_.serial == 0) {
    for (int id : kUsbIds) item(id).enable(true);
  } else if (settings_.serial == 2) {
    for (int id : kMiniIds) item(id).enable(true);
  }
  return true;
}

// Stores the switch at once, without waiting for OK, then greys or revives the rows. The limits
// themselves are untouched, and applyFilterSettings still writes edited boxes back while the
// filters are off.
void CAdvanceSetupDlg::onDisableFilters() {
  const bool off = item(kIdDisableFilters).check() != 0;
  settings_.disableFilter = off ? 1 : 0;
  for (int id : kFilterLabels) item(id).enable(!off);
  for (int id : kFilterEdits) item(id).enable(!off);
  for (int id : kFilterUnits) item(id).enable(!off);
}

// The factors undo those of onInitDialog: 200 typed as mph is stored as 321.8688 km/h, and 1000
// feet as 304.8 meters. The recorded texts are not renewed, so a second call stores the same
// values again.
void CAdvanceSetupDlg::applyFilterSettings() {
  const int unit = settings_.displayUnit;
  const bool imperial = unit == 1 || unit == 2;
  auto changed = [this](int id) {
    const auto shown = shownFilters_.find(id);
    // A box with no recorded text counts as changed, so a call before onInitDialog would write
    // every limit.
    return shown == shownFilters_.end() || shown->second != item(id).text();
  };
  auto real = [this](int id) { return platform::leadingDouble(item(id).text().toStdString()); };
  if (changed(kIdMaxSpeed)) settings_.maxSpeed = real(kIdMaxSpeed) * (unit == 1 ? 1.609344 : unit == 2 ? 1.852 : 1.0);
  if (changed(kIdMaxAlt)) settings_.maxAlt = real(kIdMaxAlt) * (imperial ? 0.3048 : 1.0);
  if (changed(kIdMinAlt)) settings_.minAlt = real(kIdMinAlt) * (imperial ? 0.3048 : 1.0);
  if (changed(kIdMaxAltShift)) settings_.minAltChange = real(kIdMaxAltShift) * (imperial ? 0.3048 : 1.0);
  // atoi gives 0 for text that does not start with a number, so emptying this box stores 0.
  if (changed(kIdMinSegment)) settings_.minSegment = std::atoi(item(kIdMinSegment).text().toStdString().c_str());
  // Feet go straight to kilometres: 400 feet is stored as 0.12192.
  if (changed(kIdMaxDistance))
    settings_.minDistChange = real(kIdMaxDistance) * (imperial ? 0.00030480000000000004 : 0.001);
}

void CAdvanceSetupDlg::onOK() {
  applyFilterSettings();
  platform::Dialog::endDialog(platform::kIdOk);
}

// Closing by the box keeps the filter edits just as OK does, so it is not a cancel.
void CAdvanceSetupDlg::onCloseBox() {
  applyFilterSettings();
  platform::Dialog::onCloseBox();
}

bool CAdvanceSetupDlg::askYesNo(const QString& text, platform::MessageIcon icon) {
  return platform::PromptService::instance().messageBox(text, "Warning", icon, platform::MessageButtons::YesNo, this) ==
         platform::kIdYes;
}

// Tries the picked port before accepting it, and changes config_.portName when the port opens or
// the user insists.
void CAdvanceSetupDlg::onPortCloseUp() {
  auto list = item(kIdPortList);
  // With no entry selected the shown text is used, which covers a port name that is not in the
  // list.
  const QString text = list.curSel() >= 0 ? list.string(list.curSel()) : list.text();
  if (text.isEmpty()) return;
  platform::SerialPort probe;
  if (probe.open(text.toStdString(), platform::SerialConfig{}).ok()) {
    // The open was just a test; the port is released so that the probe does not hold it against
    // the receiver operations.
    probe.close();
    config_.portName = text.toStdString();
    return;
  }
  // A failed open is not final, since a port can be busy or its device unplugged for the moment;
  // Yes takes the name anyway.
  if (askYesNo("Could not open port selected!\r\nAre you sure this is the port you want to select?",
               platform::MessageIcon::Warning)) {
    config_.portName = text.toStdString();
  } else {
    // config_ still holds the previous name, so No can put it back. The text is set after the
    // selection so that a name outside the list shows too.
    const QString old = QString::fromStdString(config_.portName);
    list.setCurSel(list.findStringExact(old, false));
    list.setText(old);
  }
}

void CAdvanceSetupDlg::onBrowseGoogleEarth() { BrowseAndStoreGoogleEarth(this, kViewerSettingsKey); }

int runAdvancedSetup(RecorderSettings& settings, QWidget* parent) {
  CTrackApi api;
  CAdvanceSetupDlg dlg(api, settings, parent);
  // The list shows the unit's port; a port chosen here is the one the downloads use.
  dlg.portName() = settings.port;
  // The port has to be in place by now, as onInitDialog selects it in the list when the dialog
  // starts.
  const int result = dlg.runModal();
  // An unchanged name or a result other than OK leaves the stored port alone. Filter edits need no
  // step here, because the dialog has already written them to settings.
  if (result == platform::kIdOk && dlg.portName() != settings.port) {
    settings.port = dlg.portName();
    platform::Settings::currentUser(kViewerProfileKey).writeString("5820 PORT", settings.port);
  }
  return result;
}

}  // namespace recorder
