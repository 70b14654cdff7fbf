/*
 * Holds the one state object that the searches share and passes their status texts, results and
 * found rows on to the status hook or the map object. The map object is looked up on each call, so
 * nothing here keeps a pointer to it.
 */
#include "mapcontrol/search/searchstate.h"

namespace mapsearch {

SearchState& searchState() {
  static SearchState s;
  return s;
}

void SearchStatus(const ShortStr& text) {
  if (const auto& hook = searchState().status) hook(text);
}

void ResetScanNames() {
  SearchState& s = searchState();
  s.CurrentPlaceName.clear();
  s.CurrentCountyName.clear();
  s.ZipTable = nullptr;
}

}  // namespace mapsearch

#include "mapcontrol/engine/engine.h"

namespace mapsearch {

void SetResult(const ShortStr& text) {
  if (mapengine::MapHost* h = mapengine::engine().MapObject()) h->setResult(text);
}

ShortStr CurrentResult() {
  mapengine::MapHost* h = mapengine::engine().MapObject();
  return h ? h->result() : ShortStr();
}

void ReportPlace(const ShortStr& row) {
  if (mapengine::MapHost* h = mapengine::engine().MapObject()) h->doFindPlace(row);
}

void ReportStreet(const ShortStr& row) {
  if (mapengine::MapHost* h = mapengine::engine().MapObject()) h->doFind(row);
}

}  // namespace mapsearch
