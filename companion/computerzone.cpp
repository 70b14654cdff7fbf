#include "companion/computerzone.h"

#include "platform/core/settings.h"

namespace companion {

namespace {

// The zone's UTC offset in seconds truncated toward zero to whole hours: the rule of the whole
// program, which never changes with the minute (India, +5:30, is +5 at every minute).
int zoneHoursAt(std::time_t at) {
  std::tm local{};
  if (!localtime_r(&at, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 3600);
}

}  // namespace

int computerTimeZone(std::time_t at) { return platform::clampInt(zoneHoursAt(at), -12, 12); }

int computerTimeZone() { return computerTimeZone(std::time(nullptr)); }

}  // namespace companion
