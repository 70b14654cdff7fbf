/*
 * Moves the fields of ViewerSettings to and from two stores. The profile goes through
 * ProfileBindings, with bindProfile listing the rows for both loading and saving; the frame list
 * goes through tables that pair a stored name with a pointer to member. Because reading and
 * writing walk the same rows, a setting added to bindProfile or to a table is handled in both
 * directions, and a changed name loses the value stored under the old one.
 */
#include "viewer/viewersettings.h"

#include <filesystem>
#include <system_error>

namespace viewer {

namespace {

// The pointer to member names a field without an object, so one constant table serves any
// ViewerSettings through this->*row.field.
struct FrameNumber {
  const char* name;
  int ViewerSettings::*field;
};
struct FrameText {
  const char* name;
  std::string ViewerSettings::*field;
};

// The frame's list in its stored order: placement, texts, then the other numbers.
const FrameNumber kPlacement[] = {
    {"IsFrameMaximized", &ViewerSettings::isFrameMaximized}, {"Frame Left", &ViewerSettings::frameLeft},
    {"Frame Top", &ViewerSettings::frameTop},                 {"Frame Width", &ViewerSettings::frameWidth},
    {"Frame Height", &ViewerSettings::frameHeight},
};
// The map data path uses a shared constant for its name because loadFrameList looks up the same
// name in the machine's settings too.
const FrameText kTexts[] = {
    {kMapDataPathValue, &ViewerSettings::mapDataFilePath},
    {"5820 Data Path", &ViewerSettings::data5820Path},
    {"Memory Card Drive", &ViewerSettings::memoryCardDrive},
    {"Activity Report Prefix", &ViewerSettings::activityReportPrefix},
    {"WirelessModemControlString", &ViewerSettings::wirelessModemControlString},
    {"WirelessRemotePhoneNumber", &ViewerSettings::wirelessRemotePhoneNumber},
    {"WirelessModemNumber", &ViewerSettings::wirelessModemNumber},
};
const FrameNumber kNumbers[] = {
    {"IsTimeBubble", &ViewerSettings::isTimeBubble},
    {"IfViewZeroSpeed", &ViewerSettings::ifViewZeroSpeed},
    {"EnableSpeedColor", &ViewerSettings::enableSpeedColor},
    {"LowSpeedColorLimit", &ViewerSettings::lowSpeedColorLimit},
    {"HiSpeedColorLimit", &ViewerSettings::hiSpeedColorLimit},
    {"TrackColor", &ViewerSettings::trackColor},
    {"LowTrackColor", &ViewerSettings::lowTrackColor},
    {"HiTrackColor", &ViewerSettings::hiTrackColor},
    {"DisplayUnit", &ViewerSettings::displayUnit},
    {"PlaybackSpeed", &ViewerSettings::playbackSpeed},
    {"IfUseComputerTime", &ViewerSettings::ifUseComputerTime},
    {"GMTOffset", &ViewerSettings::gmtOffset},
    {"IfUse12HFormat", &ViewerSettings::ifUse12HFormat},
    {"bIfPrintAutoOrientation", &ViewerSettings::bIfPrintAutoOrientation},
    {"DataViewDlgX", &ViewerSettings::dataViewDlgX},
    {"DataViewDlgY", &ViewerSettings::dataViewDlgY},
    {"IfDisplayClock", &ViewerSettings::ifDisplayClock},
    {"IfDisplaySpeed", &ViewerSettings::ifDisplaySpeed},
    {"IfDisplayCompass", &ViewerSettings::ifDisplayCompass},
    {"IfDisplayAltimeter", &ViewerSettings::ifDisplayAltimeter},
    {"IfDisplayElapseTime", &ViewerSettings::ifDisplayElapseTime},
    {"IfDisplayCoordinate", &ViewerSettings::ifDisplayCoordinate},
    {"IfDisplayAnalogChannel", &ViewerSettings::ifDisplayAnalogChannel},
    {"ChannelNumber", &ViewerSettings::channelNumber},
    {"IfDisplayLowSpeed", &ViewerSettings::ifDisplayLowSpeed},
    {"SpeedDisplayLimit", &ViewerSettings::speedDisplayLimit},
    {"Stop Duration", &ViewerSettings::stopDuration},
    {"IfStopBubble", &ViewerSettings::ifStopBubble},
    {"SerialTransferCom", &ViewerSettings::serialTransferCom},
    {"IfSerialTransferCleanCard", &ViewerSettings::ifSerialTransferCleanCard},
    {"IfWireless", &ViewerSettings::ifWireless},
    {"WirelessSID", &ViewerSettings::wirelessSid},
    {"WirelessSYS", &ViewerSettings::wirelessSys},
    {"WirelessModemPort", &ViewerSettings::wirelessModemPort},
    {"WirelessDlgX", &ViewerSettings::wirelessDlgX},
    {"WirelessDlgY", &ViewerSettings::wirelessDlgY},
    {"WirelessIfSaveFile", &ViewerSettings::wirelessIfSaveFile},
};

// The profile's rows in the order they are read; the last column says whether exit writes it back.
void bindProfile(platform::ProfileBindings& b, ViewerSettings& s, const std::string& dataFolder) {
  b.bindText("5820 PORT", &s.port, "UNASSIGNED");
  // Only two rates can result: 9600 stays, and anything else, 19200 for example, becomes 4800.
  b.bindInt("NMEA BAUD", &s.nmeaBaud, 9600, [](int v) { return v == 9600 ? 9600 : 4800; });
  b.bindInt("5820 ERASE", &s.erase, 1);
  b.bindInt("EXPORT ALL", &s.exportAll, 1);
  b.bindFloat("EXPORT SPEEDLIMIT", &s.exportSpeedLimit, "100.0");
  b.bindInt("EXPORT TIMEZONE", &s.exportTimezone, 1);
  // The empty braces mean that no function adjusts the value; they are there to reach the last
  // argument.
  b.bindInt("DATA CUTTING", &s.dataCutting, 0, {}, false);
  b.bindInt("ETC", &s.etc, 0, {}, false);
  // The KML writer takes every n-th point: a step below 1 would never advance.
  b.bindInt("GOOGLE", &s.google, 1, [](int v) { return platform::clampInt(v, 1, 100); }, false);
  b.bindInt("GOOGLE LINECOLOR", &s.googleLineColor, 13566052, {}, false);
  // Clamped to 5 through 300, so a stored 0 gives 5 and 1000 gives 300.
  b.bindInt("GOOGLE BREAKINTERVAL", &s.googleBreakInterval, 5, [](int v) { return platform::clampInt(v, 5, 300); }, false);
  b.bindInt("SERIAL", &s.serial, 2);
  b.bindInt("DOWNLOAD SPEED", &s.downloadSpeed, 2);
  b.bindInt("DISABLE FILTER", &s.disableFilter, 0);
  b.bindFloat("MAX SPEED", &s.maxSpeed, "250");
  b.bindFloat("MAX ALT", &s.maxAlt, "5000");
  // Holds the limit at -30 or lower: -400 is kept, while 0 becomes -30.
  b.bindFloat("MIN ALT", &s.minAlt, "-400", [](double v) { return v > -30 ? -30.0 : v; });
  b.bindInt("MIN SEGMENT", &s.minSegment, 10);
  b.bindFloat("MIN ALT CHANGE", &s.minAltChange, "50");
  b.bindFloat("MIN DIST CHANGE", &s.minDistChange, "0.08");
  b.bindInt("WHOLE DAY", &s.wholeDay, 1);
  b.bindInt("DOWNLOAD ACTION", &s.downloadAction, 1);
  // The lambda holds its own copy of dataFolder. In saveProfile that parameter refers to
  // dataFilePath, the very field bound here, so a captured reference would follow the field
  // instead of keeping the fallback.
  b.bindText("Data File Path", &s.dataFilePath, dataFolder, [dataFolder](std::string v) {
    return v.empty() ? dataFolder : dataFolderOf(v);
  });
  b.bindInt("REPORT LINK", &s.reportLink, 0);
}

}  // namespace

// This start value stays until loadFrameList finds a stored text that is not empty.
ViewerSettings::ViewerSettings() { memoryCardDrive = "/media"; }

// Reduces a stored file path to its folder: "/data/trip.qrv" gives "/data". A text without a slash
// or a dot, or with its last dot before the last slash, such as "/data.old/trips", is returned
// whole.
std::string dataFolderOf(const std::string& stored) {
  const size_t slash = stored.find_last_of('/');
  const size_t dot = stored.find_last_of('.');
  if (slash == std::string::npos || dot == std::string::npos || slash > dot) return stored;
  // With an error code is_directory does not throw; a path that is missing or cannot be examined
  // counts as no folder, and its last part is cut off.
  std::error_code ec;
  if (std::filesystem::is_directory(stored, ec)) return stored;  // a folder with a dot in its name
  return stored.substr(0, slash);
}

void ViewerSettings::loadProfile(const platform::Settings& section, const std::string& dataFolder) {
  platform::ProfileBindings b(section);
  bindProfile(b, *this, dataFolder);
  b.load();
}

// Binds the rows afresh to the current fields; the present data path takes the place of the
// default folder that loadProfile is given.
platform::Status ViewerSettings::saveProfile(const platform::Settings& section) {
  platform::ProfileBindings b(section);
  bindProfile(b, *this, dataFilePath);
  return b.save();
}

// A number missing from the user's list leaves its field as it was, so defaults must be in place
// before the call.
void ViewerSettings::loadFrameList(const platform::Settings& user, const platform::Settings& machine) {
  auto number = [&](const FrameNumber& row) {
    if (auto v = user.readDword(row.name)) this->*row.field = static_cast<int>(*v);
  };
  for (const auto& row : kPlacement) number(row);
  for (const auto& row : kTexts) {
    // An empty stored text counts as missing and does not clear the field.
    if (auto v = user.readString(row.name); v && !v->empty()) this->*row.field = *v;
  }
  for (const auto& row : kNumbers) number(row);
  // The machine's map data path stands in whenever the user has none, a first start included.
  const auto own = user.readString(kMapDataPathValue);
  // The user's own path wins. Once saveFrameList has written the path to the user's list, a later
  // change of the machine's path is no longer picked up.
  if (!own || own->empty()) {
    if (auto v = machine.readString(kMapDataPathValue); v && !v->empty()) mapDataFilePath = *v;
  }
}

// Tries every row even after a failure and returns the first error, so one value that cannot be
// written does not hold back the rest.
platform::Status ViewerSettings::saveFrameList(const platform::Settings& userKey) const {
  platform::Settings user = userKey;
  platform::Status first;
  auto keep = [&](platform::Status s) {
    if (first.ok() && !s.ok()) first = s;
  };
  // Negative numbers survive the unsigned store: -300 is written as 4294966996, and the cast in
  // loadFrameList turns it back into -300.
  for (const auto& row : kPlacement) keep(user.writeDword(row.name, static_cast<uint32_t>(this->*row.field)));
  for (const auto& row : kTexts) keep(user.writeString(row.name, this->*row.field));
  for (const auto& row : kNumbers) keep(user.writeDword(row.name, static_cast<uint32_t>(this->*row.field)));
  return first;
}

}  // namespace viewer
