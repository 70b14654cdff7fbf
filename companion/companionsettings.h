#pragma once
// The companion's settings: every value of its profile key with its default and the rule that
// brings a stored value into range, read when the program starts and written back when it ends.
// The three Google Earth values are read only; the advanced-setup password is kept apart (see
// advancepassword.h) and never written from here.
#include <string>

#include "platform/core/result.h"
#include "platform/core/settings.h"

namespace companion {

inline constexpr const char* kProfileKey = "Software\\Tervalume Systems, Inc.\\Meridane\\Settings";

struct CompanionSettings {
  std::string mapPort = "UNASSIGNED";     // "MAP PORT": the port the outside mapping program reads
  std::string feedPort = "COM2";          // "ZOD PORT": the port the NMEA feed is written to
  int timeZone = 0;                       // "TIME ZONE", hours -12..12
  int unit = 0;                           // "UNIT": 0 km/h and metres, 1 miles and feet, 2 knots
  int twelveHour = 1;                     // "12H"
  int usePcTime = 1;                      // "USE PC TIME"
  std::string devicePort = "UNASSIGNED";  // "5.X PORT"
  int erase = 1;                          // "5.X ERASE" (the Download page's erase flag)
  int stopPeriod = 900;                   // "STOP PERIOD", seconds 10..1800
  int feedBaud = 4800;                    // "ZOD BAUDRATE": 4800 or 9600
  int googleSampling = 1;                 // "GOOGLE": 1..100, read only
  int googleLineColour = 13566052;        // "GOOGLE LINECOLOR", read only
  int googleBreakInterval = 5;            // "GOOGLE BREAKINTERVAL": 5..300, read only
  int serial = 0;                         // "SERIAL": 1 for the serial (non-USB) unit
  int nmeaBaud = 9600;                    // "BAUDRATE": 4800 or 9600
  int downloadSpeed = 2;                  // "DOWNLOAD SPEED"

  // The baud the device port opens at: 4800 for the serial unit, else the unit's NMEA baud.
  int deviceBaud() const { return serial != 0 ? 4800 : nmeaBaud; }
  // The baud of the binary transfer: 0 -> 9600, 1 -> 19200, 3 -> 57600, anything else 38400.
  static int downloadBaud(int downloadSpeed);

  // Every value bound to `profile` in the order of the profile table, with its read rule.
  void bind(platform::ProfileBindings& profile);
  // Reads every value from the profile key (missing values take their defaults).
  void load(const platform::Settings& key = platform::Settings::currentUser(kProfileKey));
  // Writes back the values that are written back; the first failure is returned.
  platform::Status save(const platform::Settings& key = platform::Settings::currentUser(kProfileKey));
};

}  // namespace companion
