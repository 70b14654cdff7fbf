#pragma once
// The numbers of a slider's scale, each centred on the slider position it names. A template can
// only guess where the slider's style puts its positions; placed by the style itself, the labels
// line up with the slider whatever its handle's length, and neighbours keep the room between them
// that the positions leave.
#include <QFont>
#include <vector>

#include "platform/gui/dialogitem.h"

namespace platform {

// Centres label i over the slider position of value low + i (low: the slider's minimum), as wide as
// its text in `font`; each keeps its own top and height.
void placeScaleLabels(const DialogItem& slider, const std::vector<DialogItem>& labels, const QFont& font);

}  // namespace platform
