#pragma once
// The text of the fly-over hint: the name, kind and house-number range of the map object under a
// point of the drawing area, found by drawing the street files' records in hit-test mode. A user
// street under the point comes first (`RenderHooks::userStreetAt`); the house numbers come from
// the search library (`RenderHooks::segmentAddressRange`). Not re-entrant: a nested request
// answers an empty text.
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// The kind of a feature code: "G" and the code for the renderer's own codes and the codes
// beyond the census table (below 41, above 231), else its census code ("A41").
ShortStr FeatureKindText(int32_t code);

// The hint at (x, y): empty when nothing is under the point. Roads (classes 9..14) end the
// search; any other hit is kept until a later road replaces it.
ShortStr HintTextAt(platform::Dc& dc, int32_t x, int32_t y);

}  // namespace mapengine
