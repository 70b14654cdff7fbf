#pragma once
// Turns the builder's sources into the index files of a search-data folder: ZIP.BIN, Cities.bin,
// FON.BIN, the place points of Mcity.zpx, and "indexmanifest.txt" (what was written, what was left
// out and why). Rows that do not fit a format are left out with a reason; a file that cannot hold
// what remains is not written and the build fails.
#include <string>

#include "indexsources.h"
#include "platform/core/result.h"

namespace mapindex {

struct BuildReport {
  int zips = 0, zipBlocks = 0, places = 0, areas = 0, exchanges = 0, placePoints = 0;
  std::vector<std::string> leftOut;  // one line per row or group left out
};

platform::Result<BuildReport> writeIndexFolder(const Sources& sources, const std::string& folder);

}  // namespace mapindex
