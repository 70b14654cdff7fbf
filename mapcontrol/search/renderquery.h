#pragma once
// The object query's hit test through the renderer: each candidate record is drawn in the
// renderer's hit-test mode (nothing is painted, no pen is made) and counts as hit when one of its
// drawn segments passes within 4 pixels across and 3 down of the point; the record found is drawn
// once more with the highlight line routine on the map window's context.
#include <functional>

#include "mapcontrol/search/objectquery.h"
#include "platform/draw/dc.h"

namespace mapsearch {

// The query's renderer hooks. `windowDc` gives the map window's device context for the highlight
// (nullptr or unset: the hit is not marked); the hit test itself needs no window.
QueryRenderer RendererQueryRenderer(std::function<platform::Dc*()> windowDc = {});

// The same on the current map object's window: one device context is taken on that window at the
// first need and kept until the query ends, so the highlight reaches the screen as one picture.
QueryRenderer MapWindowQueryRenderer();

// The object query of the map object: `QueryObjectAt` with `MapWindowQueryRenderer`, which goes
// again when the query ends, even by an error, so no context outlives its window.
void QueryObjectOnMapWindow(double lon, double lat);

}  // namespace mapsearch
