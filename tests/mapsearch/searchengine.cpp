/*
 * Brings the engine's shared state to a known start, opens a data folder and clears up again. The
 * engine, the map files and the search and query state are reached through global accessors, so
 * whatever one test leaves there would reach the next. Start comes first, then optionally open,
 * then stop with the same host.
 */
#include "searchengine.h"

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/mapsearch.h"

namespace searchtest {

void startSearchEngine(mapengine::MapHost* host) {
  using namespace mapengine;
  engine().stop();
  engine().DebugOn = false;
  mapFiles().clear();
  engine().attach(host);
  ResetConfigSettings();
  mapFiles().rotated = false;
  mapFiles().StreetDetailScale = 0.5;
  ForgetMissingTiles();
  viewLoadState() = ViewLoadState{};
  startupState() = StartupState{};
  InitClassDefaults();
  InitFeatureClasses();
  mapsearch::searchState() = mapsearch::SearchState{};
  mapsearch::queryState() = mapsearch::QueryState{};
  mapsearch::ResetCityWindow();
  engine().coord.CoordDecimals = 6;
}

bool openSearchData(const std::string& data, const std::string& index) {
  using namespace mapengine;
  // StartupLoad works from this folder, so it is set first. The search paths follow the load,
  // which may bring settings of its own.
  engine().DataDir = data;
  InitViewDefaults();
  StartupLoad();
  MapSettings& s = mapSettings();
  s.Path_states = s.Path_data2 = data;
  s.Path_data1 = s.Path_data3 = index;
  engine().coord.CoordDecimals = 6;  // the data folder's settings may have changed it
  // Exactly one file, the base map, may be loaded. Files left from before would also make this
  // false.
  return mapFiles().count() == 1;
}

void stopSearchEngine(mapengine::MapHost* host) {
  using namespace mapengine;
  mapFiles().clear();
  vjkLoader().resources = nullptr;
  vjkLoader().featureClass = nullptr;
  engine().detach(host);
  mapsearch::searchState() = mapsearch::SearchState{};
  mapsearch::queryState() = mapsearch::QueryState{};
}

}  // namespace searchtest
