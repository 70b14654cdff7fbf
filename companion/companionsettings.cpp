/*
 * Ties the settings' members to their names in the profile and maps the download speed to a baud;
 * load and save share bind, so both use the same names and rules.
 */
#include "companion/companionsettings.h"

namespace companion {

int CompanionSettings::downloadBaud(int downloadSpeed) {
  switch (downloadSpeed) {
    case 0: return 9600;
    case 1: return 19200;
    case 3: return 57600;
    default: return 38400;
  }
}

void CompanionSettings::bind(platform::ProfileBindings& p) {
  using platform::clampInt;
  p.bindText("MAP PORT", &mapPort, "UNASSIGNED");
  p.bindText("ZOD PORT", &feedPort, "COM2");
  // The zone and the stop period end up in 16-bit fields: keep them inside what the program uses.
  p.bindInt("TIME ZONE", &timeZone, 0, [](int v) { return clampInt(v, -12, 12); });
  p.bindInt("UNIT", &unit, 0);
  p.bindInt("12H", &twelveHour, 1);
  p.bindInt("USE PC TIME", &usePcTime, 1);
  p.bindText("5.X PORT", &devicePort, "UNASSIGNED");
  p.bindInt("5.X ERASE", &erase, 1);
  p.bindInt("STOP PERIOD", &stopPeriod, 900, [](int v) { return clampInt(v, 10, 1800); });
  // The two NMEA bauds fall back in opposite directions: a stored 19200 becomes 9600 here but 4800
  // for BAUDRATE below.
  p.bindInt("ZOD BAUDRATE", &feedBaud, 4800, [](int v) { return v == 4800 ? 4800 : 9600; });
  // A stored 0 becomes 1, while 250 or -3 becomes 100. The closing false marks a value that is
  // read but not written back.
  p.bindInt("GOOGLE", &googleSampling, 1, [](int v) { return v == 0 ? 1 : (v > 100 || v < 0) ? 100 : v; }, false);
  p.bindInt("GOOGLE LINECOLOR", &googleLineColour, 13566052, {}, false);
  p.bindInt("GOOGLE BREAKINTERVAL", &googleBreakInterval, 5, [](int v) { return clampInt(v, 5, 300); }, false);
  p.bindInt("SERIAL", &serial, 0);
  p.bindInt("BAUDRATE", &nmeaBaud, 9600, [](int v) { return v == 9600 ? 9600 : 4800; });
  p.bindInt("DOWNLOAD SPEED", &downloadSpeed, 2);
}

void CompanionSettings::load(const platform::Settings& key) {
  // The bindings hold the addresses of this object's members, so they are built afresh for this
  // one call.
  platform::ProfileBindings p(key);
  bind(p);
  p.load();
}

platform::Status CompanionSettings::save(const platform::Settings& key) {
  platform::ProfileBindings p(key);
  bind(p);
  return p.save();
}

}  // namespace companion
