#pragma once
// Loading a point file into the companion's track store with the companion's settings: the stop
// period, the time zone (fixed or the computer's), slow points left out below 2 mph, then the
// load with the companion's cleanup. The sheet and the report tool load this one way.
#include <string>

#include "companion/companionsettings.h"
#include "recorder/ctrackapi.h"

namespace companion {

enum class LoadOutcome {
  Loaded,
  Missing,  // cannot be opened; the store keeps what it held
  Empty,    // holds no whole record; the store keeps what it held
  NoPoints, // holds records but none is kept; the store is empty
};

LoadOutcome loadRecording(recorder::CTrackApi& store, const CompanionSettings& settings, const std::string& path);

// The message for each outcome but Loaded.
const char* loadOutcomeText(LoadOutcome outcome);

}  // namespace companion
