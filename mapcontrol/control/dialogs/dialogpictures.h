#pragma once
// Pictures of the control's dialogs, drawn in code on first use and shared.
#include "platform/draw/gdibitmap.h"

namespace mapcontrol {

// The layer dialog's 14 by 14 "visible" mark: a white box with a black frame and a check.
const platform::Bitmap& visibleCheckPicture();

}  // namespace mapcontrol
