#pragma once
// Every setting of the viewer as one object, held by the application object: the profile
// (section "Settings" under "Software\Tervalume Systems, Inc.\Quorix"), the main frame's list
// (under "SOFTWARE\Tervalume Systems, Inc.\Tracevane\Settings", the map data path falling back to
// the machine's "...\Tracevane\5.0") and the run-time state. The recorder's dialogs work on the
// part they know (recorder::ViewerAppSettings) by reference.
#include <string>

#include "platform/core/result.h"
#include "platform/core/settings.h"
#include "recorder/dialogs/viewerappsettings.h"

namespace viewer {

inline constexpr const char* kProfileKey = "Software\\Tervalume Systems, Inc.\\Quorix\\Settings";
inline constexpr const char* kFrameListKey = "SOFTWARE\\Tervalume Systems, Inc.\\Tracevane\\Settings";
inline constexpr const char* kMachineKey = "SOFTWARE\\Tervalume Systems, Inc.\\Tracevane\\5.0";
inline constexpr const char* kMapDataPathValue = "Map Data File Path";

struct ViewerSettings : recorder::ViewerAppSettings {
  // The profile's own rows (the rest are fields of the base).
  int google = 1;                    // "GOOGLE": every n-th point goes to the KML file, 1..100
  int googleLineColor = 13566052;    // "GOOGLE LINECOLOR"
  int googleBreakInterval = 5;       // "GOOGLE BREAKINTERVAL", seconds 5..300
  int reportLink = 0;                // "REPORT LINK"

  // The frame's list.
  int isFrameMaximized = 1;
  int frameLeft = 0, frameTop = 0, frameWidth = 640, frameHeight = 480;
  std::string mapDataFilePath = "/usr/share/tracevane/";  // "Map Data File Path"
  std::string activityReportPrefix = "Report";            // "Activity Report Prefix"
  int isTimeBubble = 0;
  int ifViewZeroSpeed = 1;
  int playbackSpeed = 100;
  int bIfPrintAutoOrientation = 1;
  int dataViewDlgX = 100, dataViewDlgY = 100;
  int ifDisplayClock = 1, ifDisplaySpeed = 1, ifDisplayCompass = 0, ifDisplayAltimeter = 0, ifDisplayElapseTime = 0,
      ifDisplayCoordinate = 0, ifDisplayAnalogChannel = 0;
  int channelNumber = 0;
  int ifStopBubble = 0;
  // Kept and written back; nothing of the viewer uses them.
  std::string data5820Path = "/usr/share/tracevane/UserData/01.dat";
  std::string wirelessModemControlString, wirelessRemotePhoneNumber, wirelessModemNumber;
  int serialTransferCom = 1, ifSerialTransferCleanCard = 1, ifWireless = 0, wirelessSid = 0, wirelessSys = 2,
      wirelessModemPort = 1, wirelessDlgX = 100, wirelessDlgY = 100, wirelessIfSaveFile = 0;

  // Not stored.
  int viewByDate = 1;

  ViewerSettings();

  // The profile, row by row with its default and adjustment; `dataFolder` is the default of
  // "Data File Path".
  void loadProfile(const platform::Settings& section, const std::string& dataFolder);
  // The rows the program writes back at exit.
  platform::Status saveProfile(const platform::Settings& section);
  // The frame's list: a value counts only when it exists and is not empty. A map data path
  // missing from the user's list comes from the machine's key.
  void loadFrameList(const platform::Settings& user, const platform::Settings& machine);
  platform::Status saveFrameList(const platform::Settings& user) const;
};

// "Data File Path" as stored: a file name left at its end (its last slash before its last dot,
// and no such folder) is cut back to the folder.
std::string dataFolderOf(const std::string& stored);

}  // namespace viewer
