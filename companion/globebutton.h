#pragma once
// The Play page's Google Earth button: an owner-drawn push button showing a globe on a raised
// face (picture 136: normal, focused and greyed) and the same globe pressed in (picture 137).
// Both pictures are this program's own drawings, 33 by 36 pixels.
#include <QImage>

namespace companion {

inline constexpr const char* kGlobeButtonClass = "CompanionGlobeButton";
inline constexpr int kGlobeWidth = 33, kGlobeHeight = 36;

// Picture 136 (raised) or 137 (pressed).
QImage globePicture(bool pressed);

// Makes the control class known to the dialogs (once per process).
void registerGlobeButton();

}  // namespace companion
