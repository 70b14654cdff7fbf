#pragma once
// Reads OpenStreetMap XML (as the census-derived US extracts carry it: tiger:cfcc, tiger:zip_left,
// tiger:zip_right, tiger:name_base, tiger:county) into a map data set. Roads without a census
// class get one from their highway kind. OpenStreetMap has no address ranges on streets, so they
// are synthesised: even numbers along each named street, a hundred to every 160 metres, moved so
// that a house number tagged on a node of the data falls in the range of the nearest segment.
#include <string>
#include <string_view>

#include "platform/core/result.h"

class QIODevice;
#include "syntheticdataset.h"

namespace mapbuild {

// Reads the XML as it streams from `in`: each way becomes features when it ends, so the input is
// never held whole (only the node coordinates and the tagged house numbers are kept).
platform::Result<MapDataSet> readOsm(QIODevice& in);
platform::Result<MapDataSet> readOsmXml(std::string_view xml);

}  // namespace mapbuild
