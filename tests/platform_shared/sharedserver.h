#pragma once
// The probe library of the one-copy test: a control whose members use the platform from inside a
// library the host loads at run time.
#include "platform/gui/window.h"

namespace sharedserver {

inline const char* const kClassId = "{2F0D6B51-7A3C-4E18-9B62-5D4C8E1F0A21}";
inline const char* const kInterfaceId = "{2F0D6B51-7A3C-4E18-9B62-5D4C8E1F0A22}";
inline const char* const kEventsId = "{2F0D6B51-7A3C-4E18-9B62-5D4C8E1F0A23}";
inline const char* const kLibraryId = "{2F0D6B51-7A3C-4E18-9B62-5D4C8E1F0A24}";

enum DispIds {
  kAsk = 1,         // asks the user a yes/no question; returns the button id
  kPost = 2,        // posts n numbered messages to the probe's window
  kReceived = 3,    // how many of them arrived
  kStartTimer = 4,  // a timer of the given program milliseconds on the probe's window
  kTicks = 5,       // how often it fired
  kTimeScale = 6,   // the clock's time scale as the library sees it
};

constexpr unsigned kProbeMessage = platform::kUserMessage + 77;

}  // namespace sharedserver
