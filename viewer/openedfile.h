#pragma once
// What a file handed to the viewer holds, looked at before the open-action choice: a file that
// cannot be read is told once with its reason, a map area opens as it is, and only a file with
// track points is offered the choice, its period running from the first to the last record that
// has a time and a place (a damaged record at either end does not make it 1970).
#include <cstdint>
#include <string>

#include "recorder/ctrackapi.h"

namespace viewer {

struct OpenedFile {
  enum class Kind { Unreadable, Area, NoPoints, Track };
  Kind kind = Kind::Unreadable;
  std::string why;      // Unreadable: the reason, as the system gives it
  int64_t start = 0;    // Track: the device times of the first and last usable record
  int64_t end = 0;

  // Reads what `path` holds; `store` turns records into times.
  static OpenedFile inspect(const std::string& path, const recorder::CTrackApi& store);
};

}  // namespace viewer
