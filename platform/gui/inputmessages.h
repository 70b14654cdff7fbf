#pragma once
// The input messages of a `Window`: mouse buttons, double clicks, moves, the wheel, keys, the
// cursor shape and tool tips, with the system commands that place a window. A window receives an
// input message only when it has a handler for it (its own or in its message map); otherwise the
// event goes on as Qt passes it (to the parent, for the mouse).
//
// Mouse messages: wParam holds the modifier bits below; lParam the position in window pixels, x
// in the low 16 bits and y in the high 16 bits, both signed (`pointParam`, `paramPoint`).
// The wheel: wParam holds the modifier bits and the signed delta in its high 16 bits (120 per
// notch, positive away from the user); lParam the position in screen pixels.
// Keys: wParam the virtual key code (`virtualKeyOf`), lParam the repeat count in the low 16 bits
// with bit 30 set when the key was already down. kChar: wParam one UTF-16 code unit.
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

namespace platform {

constexpr unsigned kSetCursorMessage = 0x0020;  // before the cursor is set; nonzero: the handler set it
constexpr unsigned kKeyDown = 0x0100;
constexpr unsigned kKeyUp = 0x0101;
constexpr unsigned kChar = 0x0102;
constexpr unsigned kSysCommandMessage = 0x0112;  // wParam: kScMinimize, kScMaximize, kScRestore, kScClose
constexpr unsigned kMouseMove = 0x0200;
constexpr unsigned kLeftButtonDown = 0x0201;
constexpr unsigned kLeftButtonUp = 0x0202;
constexpr unsigned kLeftButtonDoubleClick = 0x0203;
constexpr unsigned kRightButtonDown = 0x0204;
constexpr unsigned kRightButtonUp = 0x0205;
constexpr unsigned kRightButtonDoubleClick = 0x0206;
constexpr unsigned kMiddleButtonDown = 0x0207;
constexpr unsigned kMiddleButtonUp = 0x0208;
constexpr unsigned kMiddleButtonDoubleClick = 0x0209;
constexpr unsigned kMouseWheel = 0x020A;
constexpr unsigned kCaptureChanged = 0x0215;  // to the window that lost the capture
constexpr unsigned kMouseLeave = 0x02A3;
// lParam points to a ToolTipRequest that the handler fills in; an empty text shows no tip.
constexpr unsigned kToolTipNeeded = 0x0386;

// System commands (wParam of kSysCommandMessage).
constexpr uintptr_t kScMinimize = 0xF020;
constexpr uintptr_t kScMaximize = 0xF030;
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScRestore = 0xF120;

// Modifier bits of mouse messages (kMkAlt is ours: the control's Ctrl+Alt press needs it).
constexpr unsigned kMkLeftButton = 0x01;
constexpr unsigned kMkRightButton = 0x02;
constexpr unsigned kMkShift = 0x04;
constexpr unsigned kMkControl = 0x08;
constexpr unsigned kMkMiddleButton = 0x10;
constexpr unsigned kMkAlt = 0x20;

struct ToolTipRequest {
  QPoint position;  // window pixels
  QString text;     // filled in by the handler
  QRect area;       // window pixels where the tip stays valid; empty: until the mouse moves
};

// Virtual key codes, by their classic numbers; letters and digits are their upper-case ASCII.
namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Alt = 0x12,
                     Escape = 0x1B, Space = 0x20, PageUp = 0x21, PageDown = 0x22, End = 0x23, Home = 0x24,
                     Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                     Add = 0x6B, Subtract = 0x6D, F1 = 0x70, F12 = 0x7B;
}  // namespace vk

// The virtual key of a Qt key code; 0 for keys without one.
int virtualKeyOf(int qtKey);

inline intptr_t pointParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}
inline QPoint paramPoint(intptr_t l) {
  return QPoint(static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF));
}
inline unsigned modifierBits(uintptr_t w) { return static_cast<unsigned>(w & 0xFFFF); }
inline int wheelDelta(uintptr_t w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }

enum class CursorShape {
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,  // diagonal, top-left to bottom-right
  SizeNESW,  // diagonal, top-right to bottom-left
  SizeWE,    // left and right
  SizeNS,    // up and down
  SizeAll,   // the four-way move cursor
  No,
  Hand,
  AppStarting,
  Help,
};

// How a window is shown, and where it goes when restored (its own area without the window
// manager's frame, in screen pixels).
enum class ShowState { Normal, Minimized, Maximized };
struct WindowPlacement {
  ShowState state = ShowState::Normal;
  QRect restored;
  bool operator==(const WindowPlacement&) const = default;
};

}  // namespace platform
