#pragma once
// Private window messages of the recorder dialogs.
#include "platform/gui/window.h"

namespace recorder {

inline constexpr unsigned kWmSirfFrame = platform::kUserMessage + 1011;
inline constexpr unsigned kWmUbxFrame = platform::kUserMessage + 1012;  // wParam 0xFFFF: the watchdog
inline constexpr unsigned kWmStartSirfLink = platform::kUserMessage + 1013;
inline constexpr unsigned kWmNmeaLine = platform::kUserMessage + 1014;
inline constexpr unsigned kWmDownloadFinished = platform::kUserMessage + 1019;

inline constexpr platform::WParam kWatchdogSignal = 0xFFFF;

}  // namespace recorder
