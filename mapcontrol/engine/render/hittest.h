#pragma once
// Hit tests of map records: a record is hit when one of the segments it would draw passes within
// the hit tolerance of a screen point (4 pixels across x, 3 across y). The records are drawn in
// hit-test mode, so nothing is painted and no pen is created; the record found can be drawn once
// more with the highlight line routine (every other pixel in white).
//
// The object query (mapsearch) runs, for one point: BeginHitTest, then HitTestRecord for each
// candidate record of each file it scans (it keeps the name groups itself), HighlightRecord for
// the record found, and EndHitTest.
#include <cstdint>

#include "platform/draw/dc.h"

namespace mapengine {

// Hit-test mode on for the screen point: HitX/HitY, the hit-test line routine, no hit yet;
// deferral off and the cased-line queue empty.
void BeginHitTest(int32_t x, int32_t y);
// The same for a map point in degrees (turned with the map like the drawing).
void BeginHitTestAt(double lon, double lat);
// Draws the record in hit-test mode; true when it passes under the point.
bool HitTestRecord(platform::Dc& dc, const void* record);
// Draws the record once more with the highlight line routine (still in hit-test mode).
void HighlightRecord(platform::Dc& dc, const void* record);
// Leaves hit-test mode: the cached pen released, line routine 1.
void EndHitTest(platform::Dc& dc);

}  // namespace mapengine
