#pragma once
// The label writer that every label pass uses, the placed-label test that keeps labels apart, the
// set of names drawn in a pass, and the two-line split of long place names.
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Writes a label (at most 80 characters) at (x, y) in the label font and alignment of `style`
// (low four bits: 1 small font, aligned by a leading '"' (right) or '^' (centre), else left;
// 3 large right; 4 small centred on its bottom; 5 large centred; 10 medium left; 11 medium right;
// any other large left). Bit 4 writes in white without the halo; otherwise, with SHADO on, each
// piece gets a white halo. A '\' starts a second piece 1.5 x IMAX pixels lower, a '\r' a second line
// one label height lower. With style 1 a piece whose box collides with a placed label is left out.
void WriteLabel(platform::Dc& dc, const ShortStr& text, int32_t x, platform::ColorRef colour, int32_t style, int32_t y);

// Writes the text (UTF-8) at (x, y) in white at the eight neighbouring pixels, then in `colour`,
// with the context's font and alignment.
void HaloText(platform::Dc& dc, int32_t x, int32_t y, const std::string& text, platform::ColorRef colour);

// Whether the rectangle, inflated by (dx, dy), overlaps a placed label; when it does not, the
// rectangle (as given) is recorded as placed, while there is room.
bool LabelCollides(const platform::Rect& rect, int32_t dx, int32_t dy);
// Records a rectangle as placed without testing it (nothing when the list is full).
void RecordPlaced(const platform::Rect& rect);

// Whether the name's first 12 characters were drawn in this pass; a new name is recorded (while
// there is room) and answers false.
bool AlreadyDrawn(const ShortStr& name);

// Splits a long name near its middle at a blank or '-' into two lines of at least 4 characters
// each; false (lines untouched) when it does not split.
bool SplitLabel(const ShortStr& text, ShortStr& first, ShortStr& second);

// The label-frame debug option: every placed rectangle framed in black.
void FrameLabelRects(platform::Dc& dc);

// The label gap of the passes; returns the previous gap.
int32_t SetLabelGap(int32_t gap);

}  // namespace mapengine
