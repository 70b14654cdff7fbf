#pragma once
// The viewer's private window messages. Parameters carry nothing unless the line says so.
#include "platform/gui/window.h"

namespace viewer {

inline constexpr unsigned WM_PAN_MAP = platform::kUserMessage + 1001;                // wparam 1 west, 2 north, 3 east, 4 south
inline constexpr unsigned WM_DRAW_OVERLAY = platform::kUserMessage + 1002;           // wparam 0 screen, 1 print, 2 preview, -1 arm only
inline constexpr unsigned WM_FIRST_RUN = platform::kUserMessage + 1003;
inline constexpr unsigned WM_OPEN_DATA_FILE = platform::kUserMessage + 1004;
inline constexpr unsigned WM_VIEW_CREATED = platform::kUserMessage + 1005;
inline constexpr unsigned WM_DAY_SELECTION_CHANGED = platform::kUserMessage + 1006;
inline constexpr unsigned WM_POINT_SELECTED = platform::kUserMessage + 1007;
inline constexpr unsigned WM_OPEN_AREA = platform::kUserMessage + 1008;
inline constexpr unsigned WM_MAP_MOVED = platform::kUserMessage + 1009;
inline constexpr unsigned WM_START_DOWNLOAD = platform::kUserMessage + 1010;
inline constexpr unsigned WM_SIRF_FRAME = platform::kUserMessage + 1011;
inline constexpr unsigned WM_UBX_FRAME = platform::kUserMessage + 1012;
inline constexpr unsigned WM_START_SIRF_LINK = platform::kUserMessage + 1013;
inline constexpr unsigned WM_NMEA_LINE = platform::kUserMessage + 1014;              // wparam length, lparam text
inline constexpr unsigned WM_CLOSE_DOWNLOAD = platform::kUserMessage + 1015;
inline constexpr unsigned WM_LIVE_REDRAW = platform::kUserMessage + 1016;
inline constexpr unsigned WM_NAVIGATE_CURRENT = platform::kUserMessage + 1017;
inline constexpr unsigned WM_APPLY_DATE_RANGE = platform::kUserMessage + 1018;
inline constexpr unsigned WM_DOWNLOAD_FINISHED = platform::kUserMessage + 1019;

// The sides of WM_PAN_MAP's wparam.
enum PanDirection : int { kPanNone = 0, kPanWest = 1, kPanNorth = 2, kPanEast = 3, kPanSouth = 4 };

}  // namespace viewer
