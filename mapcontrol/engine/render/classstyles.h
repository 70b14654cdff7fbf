#pragma once
// Which feature classes a pass draws and how: the zoom thresholds, the per-file class rules, the
// visibility test of a record's class, and the colour routines of the renderer (colour codes,
// black-and-white printing, the code colours of place and MCD shading).
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/gdicolor.h"

namespace mapengine {

// T0..T13 = ScaleForMiles(ZoomDistances[k]); L1 and L2 from the two label distances.
void ComputeZoomThresholds();
// The per-file class set-up (ClassOn, ClassStyles, the scale flags, DrawView) for the current
// view and the file kind in `renderer().fileKind`.
void SetupClassStyles();
// Entry 0 of ClassOn off, and every class whose layer switch is off.
void ApplyLayerFlags();
// Replaces a feature code by its class and answers whether the class is drawn (and sets
// NameThisRecord).
bool ClassVisible(int32_t& code);

// A renderer colour code as a colour: 0..15 the basic colours, 16..41 the fill colours, 42..113
// the state colours (a state colour that refers to a fill colour gives that colour); a code above
// 113 (a whole Style word) uses its low four bits as a basic colour.
platform::ColorRef CodeToColor(int32_t code);
// The fill of a state area code 1..71 (white for other codes).
platform::ColorRef StateFill(int32_t areaCode);
// Unchanged unless BWON is on; else the grey (60 R + 25 G + 15 B) div 100, moved by
// 2 x (factor - 128) and kept within 1..255 unless it is 0.
platform::ColorRef MonoColor(platform::ColorRef rgb, int32_t factor);
// The smaller of trunc(d / ScaleY) and trunc(d / ScaleX), rounded; 0 for a zero or non-finite scale.
int16_t PixelsToUnits(double d);

// The colour of a place or MCD code: codes keep their colour (1..6 in order of first appearance,
// fill colours 2..7) while they are seen in every pass.
platform::ColorRef CodeColor(int32_t code);
// The render pass clears every seen mark before it draws, and drops the codes not seen after.
void ClearCodeColorMarks();
void DropUnseenCodeColors();

// A blank after every character but the last, at most 80 characters.
ShortStr SpaceOut(const ShortStr& text);

}  // namespace mapengine
