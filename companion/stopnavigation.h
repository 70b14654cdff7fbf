#pragma once
// Stepping from stop to stop, without windows: which record a Previous, Next or "Go to stop #"
// press goes to and the texts the Stops/Report page shows for it, and the texts of stop lengths.
#include <optional>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"

namespace companion {

// A stop's length: "%02dm:%02ds" under an hour, "%dh:%02dm:%02ds" under a day, and from one day
// on "%ddays %dh:%02dm:%02ds", which the page shows after a "<" and the report without it.
std::string stopLengthText(const recorder::StopEntry& stop, bool onPage);

enum class StopNavError { None, NoStops, OutOfRange };

struct StopTarget {
  int index = 0;         // the record to go to
  std::string editText;  // for the stop-number edit: the stop's number, "START" or "END"
  std::string tail;      // what follows the record's time in the stop time text
};

struct StopNavResult {
  StopNavError error = StopNavError::None;
  StopTarget target;
};

// From the record `current` (the playback index) over `stops` of a recording of `points` records.
StopNavResult previousStop(const std::vector<recorder::StopEntry>& stops, int current);
StopNavResult nextStop(const std::vector<recorder::StopEntry>& stops, int current, int points);
// `numberText` is the stop-number edit's text (a decimal number; anything else counts as 0).
StopNavResult goToStop(const std::vector<recorder::StopEntry>& stops, const std::string& numberText);

// The stop interval of the two edits, 60 x minutes + seconds, each read as a leading decimal
// number of at most 29 characters; none when it lies outside 10..1800 seconds.
std::optional<int> stopInterval(const std::string& minutesText, const std::string& secondsText);
// The two edits' texts for a stored interval.
std::pair<std::string, std::string> stopIntervalTexts(int seconds);

}  // namespace companion
