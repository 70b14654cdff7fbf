#pragma once
// The scan state that the street search, the closest-street and closest-place searches and the
// object query share while they walk a map file's records: the place and county names of the
// labels passed, the file's ZIP table, the search radius, the status hook, the hooks of the user
// street and city layer, and the mark that one such search is running. One object per process,
// reached through `searchState()`; everything runs on the control's user-interface thread.
#include <cstdint>
#include <functional>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/engine/userdata/userstreets.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

struct SearchState {
  ShortStr CurrentPlaceName;   // at most 80 characters
  ShortStr CurrentCountyName;  // at most 40 characters
  // The ZIP table (value list) of the file being walked; only valid during that walk.
  const mapengine::TValueListRecord* ZipTable = nullptr;
  double SearchRadius = 2.0;  // miles; set by the dialogs, shared by the street searches
  ShortStr CitySuffix;        // appended to the city of street hits by the Find Street dialog

  // Status texts of a long search ("SEARCHING...", "Found Match: 16", "" when done); the control
  // shows none, a dialog or tool may.
  std::function<void(const ShortStr& text)> status;
  // The hourglass while a search scans the street files (on, then off); the search forms put the
  // user interface's wait cursor here, unset there is none.
  std::function<void(bool on)> waitCursor;

  // The user street and city layer of the engine (a test may put stand-ins here; unset, there is
  // no user layer).
  std::function<void(const ShortStr& pattern)> listUserCities = mapengine::ListUserCities;
  std::function<void(const ShortStr& text)> findUserStreets = mapengine::FindUserStreets;
  // The nearest user city label within maxMiles passing the population test; true with its row
  // and distance when one qualifies.
  std::function<bool(MapUnit x, MapUnit y, double maxMiles, int test, int32_t pop, ShortStr& row,
                     double& miles)>
      nearestUserCity = mapengine::NearestUserCity;

  // The router's "Dist. Approx." option: when it is on, the x and y miles per map unit of the last
  // route calculation; line lengths then use them instead of great-circle distances.
  std::function<bool(double& milesPerUnitX, double& milesPerUnitY)> approxMileFactors;

  bool scanRunning = false;  // a record-walking search is running (see SearchRun)
  bool cityEntryRunning = false;
};

SearchState& searchState();

// Puts a status text through the hook (nothing when none is set).
void SearchStatus(const ShortStr& text);

// Marks a record-walking search as running for its scope. A second search started while one runs
// (from a host's Find or FindPlace handler, which the first search calls synchronously) is
// refused: `refused()` is true and the caller returns at once, leaving the first one's shared
// state intact.
class SearchRun {
 public:
  explicit SearchRun(bool& mark) : mark_(mark), refused_(mark) { mark_ = true; }
  SearchRun() : SearchRun(searchState().scanRunning) {}
  ~SearchRun() {
    if (!refused_) mark_ = false;
  }
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;
  bool refused() const { return refused_; }

 private:
  bool& mark_;
  bool refused_;
};

// The hourglass (through the wait-cursor hook) for the life of a scope.
class SearchWaitCursor {
 public:
  SearchWaitCursor() : on_(bool(searchState().waitCursor)) {
    if (on_) searchState().waitCursor(true);
  }
  ~SearchWaitCursor() {
    if (on_ && searchState().waitCursor) searchState().waitCursor(false);
  }
  SearchWaitCursor(const SearchWaitCursor&) = delete;
  SearchWaitCursor& operator=(const SearchWaitCursor&) = delete;

 private:
  bool on_;
};

// Clears the place and county names and the ZIP table (a new walk or a new search).
void ResetScanNames();

}  // namespace mapsearch

namespace mapsearch {

// Reports to the current map object; each does nothing without one.
void SetResult(const ShortStr& text);
ShortStr CurrentResult();
void ReportPlace(const ShortStr& row);   // DoFindPlace
void ReportStreet(const ShortStr& row);  // DoFind

}  // namespace mapsearch
