/*
 * Copies the viewer's load settings to and from the plain struct the track store's services take,
 * and applies some of them to a store before a load. The two copy methods mirror each other field
 * by field, and the filter arguments are built from a fresh copy on every call. Applying the
 * settings also changes the settings object, because the store may settle on another time zone
 * offset.
 */
#include "recorder/dialogs/viewerappsettings.h"

namespace recorder {

ViewerStoreSettings ViewerAppSettings::storeSettings() const {
  ViewerStoreSettings s;
  s.disableFilter = disableFilter;
  s.maxSpeed = maxSpeed;
  s.maxAlt = maxAlt;
  s.minAlt = minAlt;
  s.minAltChange = minAltChange;
  s.minDistChange = minDistChange;
  s.ifDisplayLowSpeed = ifDisplayLowSpeed;
  s.speedDisplayLimit = speedDisplayLimit;
  s.stopDuration = stopDuration;
  s.ifUseComputerTime = ifUseComputerTime;
  s.gmtOffset = gmtOffset;
  s.ifUse12HFormat = ifUse12HFormat;
  s.displayUnit = displayUnit;
  return s;
}

// Keep this list in step with storeSettings: a field copied one way but not the other loses its
// value on the round trip.
void ViewerAppSettings::setStoreSettings(const ViewerStoreSettings& s) {
  disableFilter = s.disableFilter;
  maxSpeed = s.maxSpeed;
  maxAlt = s.maxAlt;
  minAlt = s.minAlt;
  minAltChange = s.minAltChange;
  minDistChange = s.minDistChange;
  ifDisplayLowSpeed = s.ifDisplayLowSpeed;
  speedDisplayLimit = s.speedDisplayLimit;
  stopDuration = s.stopDuration;
  ifUseComputerTime = s.ifUseComputerTime;
  gmtOffset = s.gmtOffset;
  ifUse12HFormat = s.ifUse12HFormat;
  displayUnit = s.displayUnit;
}

LoadFilterArgs ViewerAppSettings::loadFilterArgs(int64_t start, int64_t end) const {
  return LoadFilterArgs::fromSettings(storeSettings(), start, end);
}

}  // namespace recorder

#include "recorder/ctrackapi.h"

namespace recorder {

void applyLoadSettings(CTrackApi& store, ViewerAppSettings& settings) {
  // Filter arguments built after this call carry the offset the store returned.
  settings.gmtOffset = store.SetTimeZone(settings.ifUseComputerTime, static_cast<int16_t>(settings.gmtOffset));
  store.SetLowSpeedFilter(static_cast<int16_t>(settings.ifDisplayLowSpeed), static_cast<float>(settings.speedDisplayLimit),
                          static_cast<int16_t>(settings.displayUnit));
  store.SetStopDuration(static_cast<int16_t>(settings.stopDuration));
}

}  // namespace recorder
