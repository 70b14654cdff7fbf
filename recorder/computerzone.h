#pragma once
// The computer's time zone as the recorder's whole-hour zone offset. Every place that takes the
// zone "from the computer" (the track store, the time-zone dialog, the companion) asks here, so
// they all agree.
#include <ctime>

namespace recorder {

// Whole hours east of UTC of the computer's zone at the moment `at`: the zone's UTC offset in
// seconds (daylight saving included when in force at that moment) truncated toward zero. So
// India (+5:30) gives +5, Newfoundland (-3:30) -3 and Nepal (+5:45) +5, the same at every minute
// of the hour. Zones beyond +12 (Tonga, Kiribati) keep their true value.
int computerZoneHours(std::time_t at);
// The same at the current moment.
int computerZoneHours();

}  // namespace recorder
