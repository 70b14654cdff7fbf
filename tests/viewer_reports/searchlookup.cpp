#include "searchlookup.h"

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/mapsearch.h"

namespace reporttest {

SearchLookup::SearchLookup(const std::string& data, const std::string& index) {
  using namespace mapengine;
  // The engine as a control starts it on a data folder (see the search tests' fixture).
  engine().stop();
  engine().DebugOn = false;
  mapFiles().clear();
  engine().attach(&host_);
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
  engine().DataDir = data;
  InitViewDefaults();
  StartupLoad();
  MapSettings& s = mapSettings();
  s.Path_states = s.Path_data2 = data;
  s.Path_data1 = s.Path_data3 = index;
  engine().coord.CoordDecimals = 6;
  ready_ = mapFiles().count() == 1;
}

SearchLookup::~SearchLookup() {
  using namespace mapengine;
  mapFiles().clear();
  vjkLoader().resources = nullptr;
  vjkLoader().featureClass = nullptr;
  engine().detach(&host_);
  mapsearch::searchState() = mapsearch::SearchState{};
  mapsearch::queryState() = mapsearch::QueryState{};
}

std::optional<std::string> SearchLookup::closestStreet(double longitude, double latitude, double radiusMiles) {
  if (!ready_) return std::nullopt;
  mapsearch::FindClosestStreet(longitude, latitude, radiusMiles);
  return host_.resultText.str();
}

}  // namespace reporttest
