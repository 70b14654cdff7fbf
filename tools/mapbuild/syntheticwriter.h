#pragma once
// Writes a map data set as a complete data folder: the base map and highway map resource
// archives, the state street archive on its tile grid, the layer archives, the configuration file,
// the name tables and a manifest of every member with the records a load of it makes.
#include <string>
#include <vector>

#include "basemap.h"
#include "platform/core/result.h"
#include "syntheticdataset.h"

namespace mapbuild {

struct FolderOptions {
  std::string method = "implode8k-lit";  // member compression
  // The base map from public boundary data (sea, land, lakes, states and their borders) in place
  // of the data sets' own state outlines; none: the outlines alone.
  const BaseMap* baseMap = nullptr;
};

platform::Status writeDataFolder(const MapDataSet& data, const std::string& folder, const FolderOptions& options = {});
// Several data sets in one folder (the synthetic city beside an imported extract): the streets of
// one state share its archive, the layers hold them all, and the configuration remembers the
// first set's view.
platform::Status writeDataFolder(const std::vector<const MapDataSet*>& sets, const std::string& folder,
                                 const FolderOptions& options = {});

// The stored form of a route or street name: upper case, with "I-", "US " and "SR " prefixes of
// route numbers turned into their word codes.
std::string storedName(const std::string& plain);

}  // namespace mapbuild
