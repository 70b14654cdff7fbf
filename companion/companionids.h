#pragma once
// The companion's numbers: private window messages, timers of the sheet and the control ids of
// the sheet and its pages.
#include "platform/gui/window.h"

namespace companion {

// Private messages (all to the sheet's window but the last, which goes to the advanced setup).
inline constexpr unsigned kWmSirfFrame = platform::kUserMessage + 2001;
inline constexpr unsigned kWmUbxFrame = platform::kUserMessage + 2002;
inline constexpr unsigned kWmStartSirfLink = platform::kUserMessage + 2003;
inline constexpr unsigned kWmNmeaLine = platform::kUserMessage + 2004;
inline constexpr unsigned kWmDownloadFinished = platform::kUserMessage + 2005;
inline constexpr unsigned kWmSetupNmeaLine = platform::kUserMessage + 2006;

// Timers of the sheet.
inline constexpr int kTimerPlayback = 2001;
inline constexpr int kTimerSearch = 2002;
inline constexpr int kTimerStart = 2003;
inline constexpr int kTimerBlock = 2004;
inline constexpr int kTimerErase = 2005;

// The sheet's own controls.
inline constexpr int kIdStatusEdit = 1017;
inline constexpr int kIdExit = 1020;
inline constexpr int kIdPlay = 1005;
inline constexpr int kIdPause = 1006;
inline constexpr int kIdStop = 1007;
inline constexpr int kIdHide = 1056;

}  // namespace companion
