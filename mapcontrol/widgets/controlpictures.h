#pragma once
// The pictures of the control's widgets, drawn in code through a device context: nothing is
// loaded from files. Each is drawn once, on first use, and shared (copies of a Bitmap share
// its pixels; clone one before drawing on it).
//
// Backgrounds are button-face silver ($C0C0C0) unless said otherwise, so that glyphs copied
// with silver as the transparent colour sit on any face.
#include <QCursor>

#include <functional>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/gdibitmap.h"

namespace mapcontrol {

// A new 32-bit bitmap of one colour, drawn on by `draw`.
platform::Bitmap drawn(int width, int height, platform::ColorRef background,
                       const std::function<void(platform::Dc&)>& draw);
// The colour that stays transparent in a drawn cursor (magenta).
inline constexpr platform::ColorRef kCursorKey = platform::ColorRef::rgb(255, 0, 255);
// A 32 by 32 cursor drawn by `draw` on kCursorKey, with its hot spot at (hotX, hotY).
QCursor drawnCursor(int hotX, int hotY, const std::function<void(platform::Dc&)>& draw);
// A polygon filled with `fill` and outlined one pixel wide in `outline`; the context's pen and
// brush are put back.
void fillPolygon(platform::Dc& dc, const std::vector<platform::Point>& points, platform::ColorRef fill,
                 platform::ColorRef outline);

// The numeric edit's stepper: three 16 by 16 faces side by side (not pressed, upper-left half
// pressed, lower-right half pressed). The halves meet on the diagonal that the edit's hit test
// uses (x + y = 16 measured from the button's corner, two pixels outside the face).
const platform::Bitmap& stepperStrip();
// The face of the numeric edit's plain button: three dots on silver.
const platform::Bitmap& plainButtonFace();
// The numeric edit's cursor over its button: an arrow with a small up-down mark.
const QCursor& editCursor();

// A 10 by 10 cross of two-pixel diagonals in black (the panel's close button).
const platform::Bitmap& closeCrossGlyph();
// A 10 by 10 pin (the panel's anchor button, for owners that dock a panel).
const platform::Bitmap& anchorGlyph();
// A 10 by 10 check mark.
const platform::Bitmap& checkMarkGlyph();

// Spin-button glyph strips of three 16 by 16 pictures (released, first part pressed, second
// part pressed): arrows left and right, up and down, or split along the diagonal.
enum class SpinGlyph { Horizontal, Vertical, Diagonal };
const platform::Bitmap& spinGlyphStrip(SpinGlyph kind);

// The animation of the memory warning: 50 frames of 67 by 86 pixels stacked vertically
// (67 by 4300), a turning globe on silver.
const platform::Bitmap& globeAnimationStrip();
inline constexpr int kGlobeFrames = 50;

// The about box's picture: a small street map with a river, a park and a route, at any size.
platform::Bitmap aboutPicture(int width, int height);

}  // namespace mapcontrol
