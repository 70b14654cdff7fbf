#pragma once
// What a test sees of the viewer's stand-ins for the map control Geodrel40 (registered under the
// control's own class id): the members a test uses to drive one, on DISPIDs of their own.
#include <cstdint>

namespace mapstandin {

enum TestDispIds : int32_t {
  kFireEvent = 9001,   // (event DISPID): fires that event with plausible arguments
  kCallLog = 9002,     // read: the member calls so far, "Name;Name;..."
  kFailing = 9003,     // read/write: while true every member of the map fails
  kPaintCount = 9004,  // read: the map's paints so far
  kDcSeen = 9005,      // read: the last device context a DrawScalebar or DirectDraw resolved
  kClearLog = 9006,    // method: empties the call log
  kMagnitude = 9010,   // read/write: the Magnitude answered (-1: from the extent)
  kClickAt = 9011,     // (x, y): MouseDown, MouseUp and Click at that window position
  kScaleBars = 9012,   // read: scale bars drawn so far
};

inline constexpr const char* kFailureText = "the map is failing on purpose";

// The map picture's colours (0x00RRGGBB as QImage gives them).
inline constexpr uint32_t kPaper = 0xECE8DC;
inline constexpr uint32_t kGrid = 0xC8C8C8;

}  // namespace mapstandin
