#pragma once
// Street names along their streets: each drawn segment of a named road offers its name; one label
// per name is kept, from the longest segment offered, unless its baseline would cross another
// label's; the pass writes them turned along their segments after all layers.
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// The name of the record being drawn along the screen segment (x1, y1) - (x2, y2): its midpoint
// must lie in the drawing area; the text is cut before its first "/"; the offset across the line
// follows the record's line style code.
void OfferStreetName(const ShortStr& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Holds a name at (x, y) along (dx, dy), `offset` pixels across the line (positive below it).
void AddStreetLabel(const ShortStr& text, int32_t x, int32_t y, int32_t cls, int32_t offset, int32_t dx, int32_t dy);

// The angle in whole degrees (0..359, counter-clockwise on the screen) of a label along (dx, dy),
// turned half round where it would read upside down.
int32_t UprightAngle(int32_t dx, int32_t dy);

// Writes every held name turned along its segment, then empties the list.
void DrawStreetNames(platform::Dc& dc);

}  // namespace mapengine
