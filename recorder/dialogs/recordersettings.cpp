#include "recorder/dialogs/recordersettings.h"

#include "platform/core/numbers.h"

namespace recorder {

namespace {
void readInt(const platform::Settings& s, const char* name, int& field) {
  if (auto v = s.readDword(name)) field = static_cast<int>(*v);
}
void readFloat(const platform::Settings& s, const char* name, double& field) {
  if (auto v = s.readString(name)) {
    if (auto d = platform::parseDouble(*v)) field = *d;
  }
}
}  // namespace

void RecorderSettings::load(const platform::Settings& profile) {
  if (auto v = profile.readString("5820 PORT")) port = *v;
  readInt(profile, "5820 ERASE", erase);
  readInt(profile, "SERIAL", serial);
  readInt(profile, "NMEA BAUD", nmeaBaud);
  if (nmeaBaud != 9600) nmeaBaud = 4800;
  readInt(profile, "DOWNLOAD SPEED", downloadSpeed);
  if (auto v = profile.readString("Data File Path")) dataFilePath = *v;
  readInt(profile, "DISABLE FILTER", disableFilter);
  readFloat(profile, "MAX SPEED", maxSpeed);
  readFloat(profile, "MAX ALT", maxAlt);
  readFloat(profile, "MIN ALT", minAlt);
  if (minAlt > -30) minAlt = -30;
  readFloat(profile, "MIN ALT CHANGE", minAltChange);
  readFloat(profile, "MIN DIST CHANGE", minDistChange);
  readInt(profile, "MIN SEGMENT", minSegment);
  const platform::Settings frame = platform::Settings::currentUser(kViewerSettingsKey);
  readInt(frame, "DisplayUnit", displayUnit);
  if (auto v = frame.readString("Memory Card Drive"); v && !v->empty()) memoryCardDrive = *v;
}

platform::Status RecorderSettings::save(const platform::Settings& profile) const {
  platform::Settings p = profile;
  platform::Status first;
  auto keep = [&](platform::Status st) {
    if (first.ok() && !st.ok()) first = st;
  };
  keep(p.writeString("5820 PORT", port));
  keep(p.writeDword("5820 ERASE", static_cast<uint32_t>(erase)));
  keep(p.writeDword("SERIAL", static_cast<uint32_t>(serial)));
  keep(p.writeDword("NMEA BAUD", static_cast<uint32_t>(nmeaBaud)));
  keep(p.writeDword("DOWNLOAD SPEED", static_cast<uint32_t>(downloadSpeed)));
  keep(p.writeString("Data File Path", dataFilePath));
  keep(p.writeDword("DISABLE FILTER", static_cast<uint32_t>(disableFilter)));
  keep(p.writeString("MAX SPEED", platform::cformat("%f", maxSpeed)));
  keep(p.writeString("MAX ALT", platform::cformat("%f", maxAlt)));
  keep(p.writeString("MIN ALT", platform::cformat("%f", minAlt)));
  keep(p.writeString("MIN ALT CHANGE", platform::cformat("%f", minAltChange)));
  keep(p.writeString("MIN DIST CHANGE", platform::cformat("%f", minDistChange)));
  keep(p.writeDword("MIN SEGMENT", static_cast<uint32_t>(minSegment)));
  return first;
}

}  // namespace recorder
