/*
 * Limits the recorder's whole-hour zone to the slider's range: an offset of 13 hours gives 12.
 */
#include "companion/computerzone.h"

#include "platform/core/settings.h"
#include "recorder/computerzone.h"

namespace companion {

int computerTimeZone(std::time_t at) { return platform::clampInt(recorder::computerZoneHours(at), -12, 12); }

int computerTimeZone() { return computerTimeZone(std::time(nullptr)); }

}  // namespace companion
