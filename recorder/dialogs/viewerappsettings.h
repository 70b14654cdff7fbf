#pragma once
// The viewer's settings that the recorder library's viewer parts (the small settings dialogs, the
// cutting and export dialogs, the utility object and the document) read and write, each named by
// its registry value, and the run-time state they share with the viewer's application object:
// the action window, the open-action flag and the open mode. The application object holds one
// of these (as part of all its settings); the dialogs get a reference to it, never a copy.
#include <cstdint>
#include <string>

#include "recorder/dialogs/recordersettings.h"
#include "recorder/storesettings.h"

namespace recorder {

struct ViewerAppSettings : RecorderSettings {
  // Time zone and clock format (the frame's list).
  int ifUseComputerTime = 1;  // "IfUseComputerTime"
  int gmtOffset = 0;          // "GMTOffset", hours
  int ifUse12HFormat = 1;     // "IfUse12HFormat"
  // Low-speed display and stops (the frame's list). The limit is typed in the display unit.
  int ifDisplayLowSpeed = 0;  // "IfDisplayLowSpeed": nonzero keeps slow points
  int speedDisplayLimit = 2;  // "SpeedDisplayLimit"
  int stopDuration = 600;     // "Stop Duration", seconds
  // Track colours (the frame's list); colours are indexes of CUtility::ColorFromIndex.
  int enableSpeedColor = 1;     // "EnableSpeedColor"
  int lowSpeedColorLimit = 20;  // "LowSpeedColorLimit", display unit
  int hiSpeedColorLimit = 60;   // "HiSpeedColorLimit", display unit
  int trackColor = 5;           // "TrackColor"
  int lowTrackColor = 3;        // "LowTrackColor"
  int hiTrackColor = 6;         // "HiTrackColor"
  // The open-action choice (the profile).
  int downloadAction = 1;  // "DOWNLOAD ACTION": 0 Google Earth, 1 street map, 2 activity report
  int wholeDay = 1;        // "WHOLE DAY"
  // The text export (the profile).
  int exportAll = 1;                // "EXPORT ALL"
  double exportSpeedLimit = 100.0;  // "EXPORT SPEEDLIMIT", km/h
  int exportTimezone = 1;           // "EXPORT TIMEZONE": 1 local time, 0 UTC
  int etc = 0;                      // "ETC": quote the coordinates
  int dataCutting = 0;              // "DATA CUTTING": the view offers its cutting command

  // Run-time state, never saved.
  int64_t actionStart = 0;  // the action window, in the recorder's time of the file (device time)
  int64_t actionEnd = 0;
  int openActionFlag = 1;   // the next open offers the open-action choice
  int openMode = 1;         // 1 normal, 2 real-time tracking

  static constexpr int kOpenNormal = 1;
  static constexpr int kOpenRealTime = 2;

  // The load settings as the track store's services see them (a view of these fields).
  ViewerStoreSettings storeSettings() const;
  void setStoreSettings(const ViewerStoreSettings& s);
  // The filter arguments of a load over the window start..end (0, 0: the whole file).
  LoadFilterArgs loadFilterArgs(int64_t start = 0, int64_t end = 0) const;
};

}  // namespace recorder

namespace recorder {

class CTrackApi;

// The first steps of every load of the viewer (the document's and the post-download actions'):
// the zone (the offset the store settles on is written back to "GMTOffset"), the low-speed
// filter with its limit in the display unit it was typed in, and the stop duration.
void applyLoadSettings(CTrackApi& store, ViewerAppSettings& settings);

}  // namespace recorder
