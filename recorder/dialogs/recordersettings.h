#pragma once
// The viewer's settings that the recorder dialogs read and write, as fields of one object (the
// application object holds them while the program runs), with their load from and save to the
// viewer's profile "Software\Tervalume Systems, Inc.\Quorix\Settings".
#include <string>

#include "platform/core/result.h"
#include "platform/core/settings.h"

namespace recorder {

inline constexpr const char* kViewerProfileKey = "Software\\Tervalume Systems, Inc.\\Quorix\\Settings";
inline constexpr const char* kViewerSettingsKey = "Software\\Tervalume Systems, Inc.\\Tracevane\\Settings";

struct RecorderSettings {
  std::string port = "UNASSIGNED";  // "5820 PORT"
  int erase = 1;                    // "5820 ERASE"
  int serial = 2;                   // "SERIAL": 0 USB unit, 1 serial unit, 2 mini tracker
  int nmeaBaud = 9600;              // "NMEA BAUD": 4800 or 9600
  int downloadSpeed = 2;            // "DOWNLOAD SPEED"
  std::string dataFilePath;         // "Data File Path"
  int disableFilter = 0;            // "DISABLE FILTER"
  double maxSpeed = 250;            // "MAX SPEED", km/h
  double maxAlt = 5000;             // "MAX ALT", metres
  double minAlt = -400;             // "MIN ALT", metres
  double minAltChange = 50;         // "MIN ALT CHANGE", metres per second
  double minDistChange = 0.08;      // "MIN DIST CHANGE", km per second
  int minSegment = 10;              // "MIN SEGMENT", samples
  int displayUnit = 1;              // "DisplayUnit": 0 km, 1 mile, 2 knot (the frame's list)
  std::string memoryCardDrive;      // "Memory Card Drive" (the frame's list): the card reader's folder

  // Reads every value present (with the profile's adjustments); missing values keep the fields.
  void load(const platform::Settings& profile = platform::Settings::currentUser(kViewerProfileKey));
  platform::Status save(const platform::Settings& profile = platform::Settings::currentUser(kViewerProfileKey)) const;
};

}  // namespace recorder
