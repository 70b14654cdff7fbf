/*
 * Opens and checks a point file, applies the settings to the store, loads the points and reports
 * the result as an outcome with a message text.
 */
#include "companion/recordingload.h"

#include "companion/companiontext.h"
#include "recorder/pointfile.h"

namespace companion {

LoadOutcome loadRecording(recorder::CTrackApi& store, const CompanionSettings& settings, const std::string& path) {
  if (path.empty()) return LoadOutcome::Missing;
  auto file = recorder::OpenPointFile::open(path);
  if (!file) return LoadOutcome::Missing;
  if (file->recordCount() == 0) return LoadOutcome::Empty;
  // The store is first touched here, after both early returns, and its settings are in place
  // before LoadFromFile runs.
  store.SetStopDuration(static_cast<int16_t>(settings.stopPeriod));
  store.SetTimeZone(settings.usePcTime, static_cast<int16_t>(settings.timeZone));
  store.SetLowSpeedFilter(0, 2.0f, 1);
  return store.LoadFromFile(*file) > 0 ? LoadOutcome::Loaded : LoadOutcome::NoPoints;
}

const char* loadOutcomeText(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::Missing: return text::kNoFile119;
    case LoadOutcome::Empty:
    case LoadOutcome::NoPoints: return text::kBadFile118;
    case LoadOutcome::Loaded: break;
  }
  return "";
}

}  // namespace companion
