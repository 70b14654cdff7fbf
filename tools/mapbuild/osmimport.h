#pragma once
// Reads OpenStreetMap XML (as the census-derived US extracts carry it: tiger:cfcc, tiger:zip_left,
// tiger:zip_right, tiger:name_base, tiger:county) into a map data set. Roads without a census
// class get one from their highway kind; streets get synthesised address ranges (100 numbers a
// segment, along each named street in the order of the file).
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "syntheticdataset.h"

namespace mapbuild {

platform::Result<MapDataSet> readOsmXml(std::string_view xml);

}  // namespace mapbuild
