#pragma once
// The computer's time zone as the Setup page shows it: the recorder's one rule (the UTC offset
// truncated to whole hours), kept within the slider's -12..12.
#include <ctime>

namespace companion {

// The computer's zone at the moment `at`, in whole hours east of UTC within -12..12.
int computerTimeZone(std::time_t at);
int computerTimeZone();

}  // namespace companion
