#pragma once
// A stand-in for the map control Geodrel40 that the viewer's tests register under the control's
// own class id: the members the viewer calls, answered from a kept extent, and the 15 events,
// fired by its widget (each paint fires PaintBefore and PaintAfter with a device context) and on
// a test's request. Members a test uses to drive it have DISPIDs of their own.
#include <cstdint>

namespace fakevexel {

enum TestDispIds : int32_t {
  kFireEvent = 9001,   // (event DISPID): fires that event with plausible arguments
  kCallLog = 9002,     // read: the member calls so far, "Name;Name;..."
  kFailing = 9003,     // read/write: while true every member of the map fails
  kPaintCount = 9004,  // read: the widget's paints so far
  kDcSeen = 9005,      // read: the last device context a DrawScalebar or DirectDraw resolved
  kClearLog = 9006,    // method: empties the call log
};

inline constexpr const char* kFailureText = "the map is failing on purpose";

}  // namespace fakevexel
