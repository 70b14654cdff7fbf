#pragma once
// The engine and the searches as the control starts them, for tests and benchmarks that search
// without the control around them.
#include <string>

#include "mapcontrol/engine/maphost.h"

namespace searchtest {

// Default settings and search state, no map files, six decimals in coordinates; `host` attached.
void startSearchEngine(mapengine::MapHost* host);
// Loads the base map of the data folder `data` (ending in "/") and points the searches at it and
// at its search-data folder `index`, keeping six decimals. False when the base map did not load.
bool openSearchData(const std::string& data, const std::string& index);
// Lets the map files and the search state go and detaches `host`.
void stopSearchEngine(mapengine::MapHost* host);

}  // namespace searchtest
