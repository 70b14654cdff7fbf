#pragma once
// Place labels: the place-name rule of the map's place records, the queue of place labels that the
// layer loop fills, and the pass that draws each with its marker after all layers.
//
// A place label's text starts with its kind character, one of "*+&$%@#!~?<>. " (kinds 0..13:
// 9 is a state name, drawn without a marker); a text without one takes its kind from its last
// word (" City"/" Cdp" 1, " Village" 2, " Township" 3, which are left out) or else kind 7.
#include <cstdint>

#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// The place-name rule: whether a place of this population is labelled at the current scale, and
// its label text (a size mark from the population, or "@" for special places, then the text).
// False when the place is left out at this scale.
bool PlaceNameText(const ShortStr& text, int32_t population, ShortStr& label);

// The place-name rule, then the label queue: what a place record or a user city offers.
void OfferPlaceName(platform::Dc& dc, const ShortStr& text, int32_t population, int32_t x, int32_t y);

// Queues a place label anchored at a screen point, placed right or left of it (state names over
// it) where it collides with no placed label; dropped when 300 are queued, when its name was
// drawn in this pass or when no place is free.
void QueuePlaceLabel(platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y);

// The marker kind of a label text, with the kind character or the kind word taken off `text`.
int32_t PlaceLabelKind(ShortStr& text);

// Draws every queued label in order, then empties the queue.
void DrawPlaceLabels(platform::Dc& dc);
void DrawPlaceLabel(platform::Dc& dc, const PlaceLabelEntry& entry);

}  // namespace mapengine
