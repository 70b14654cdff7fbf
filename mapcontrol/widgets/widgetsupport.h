#pragma once
// What the control's widgets share: the classic system colours they paint with, their default
// font, the two-colour bevel edges of buttons and frames, the event signatures their owners
// assign, and an immediate repaint.
//
// Every widget keeps the published names of its properties: a property `X` reads as `X()` and
// writes as `setX(v)`; an event is a public member named like the property (`Onchange`) that the
// owner assigns and the widget calls synchronously on the user-interface thread.
#include <QPoint>
#include <Qt>

#include <functional>
#include <string>

#include "platform/draw/dc.h"

class QWidget;

namespace platform {
class Window;
}

namespace mapcontrol {

namespace syscolours {
inline constexpr platform::ColorRef btnFace = platform::ColorRef::rgb(192, 192, 192);  // clBtnFace, clSilver
inline constexpr platform::ColorRef btnShadow = platform::ColorRef::rgb(128, 128, 128);
inline constexpr platform::ColorRef window = platform::ColorRef::rgb(255, 255, 255);  // clWindow
inline constexpr platform::ColorRef navy = platform::ColorRef::rgb(0, 0, 128);        // clNavy
inline constexpr platform::ColorRef activeCaption = platform::ColorRef::rgb(0, 0, 128);
inline constexpr platform::ColorRef blue = platform::ColorRef::rgb(0, 0, 255);
inline constexpr platform::ColorRef black = platform::ColorRef::rgb(0, 0, 0);
inline constexpr platform::ColorRef white = platform::ColorRef::rgb(255, 255, 255);
}  // namespace syscolours

// The control's dialog font: "MS Sans Serif" at 8 points (11 pixels of character height).
platform::Font controlFont();

// `sender` is the widget that raises the event.
using NotifyEvent = std::function<void(QWidget* sender)>;
// Mouse events with the button, the modifier keys and the point in the widget's pixels.
using MouseEvent =
    std::function<void(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

// The two edges of a bevel through the corner points themselves: the top-left edge from
// (left, bottom) up to (left, top) and across to (right, top), the bottom-right edge from
// (left, bottom) across to (right, bottom) and up to (right, top). As with every line, the
// last point of each run is not drawn.
void drawEdges(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef topLeft,
               platform::ColorRef bottomRight);
void drawTopLeftEdge(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef colour);
void drawBottomRightEdge(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef colour);
// One straight line with a solid one-pixel pen, the end point excluded.
void drawLine(platform::Dc& dc, int x1, int y1, int x2, int y2, platform::ColorRef colour);

// Draws a label whose "&" marks its accelerator: the "&" is left out ("&&" shows one "&") and the
// character after it is underlined. `x` is the left, centre or right end by `align` (a
// horizontal text alignment), `y` the top.
void drawMnemonicText(platform::Dc& dc, int x, int y, const std::string& text, int align);
// The text as a label shows it.
std::string withoutMnemonic(const std::string& text);

// Runs the window's paint cycle now over its whole client area.
void repaintNow(platform::Window& window);

// The rectangle of a widget's client area at (0, 0).
platform::Rect clientRectOf(const QWidget& widget);

}  // namespace mapcontrol
