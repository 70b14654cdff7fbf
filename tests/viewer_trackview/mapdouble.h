#pragma once
// A stand-in for the map control that the track-view tests register under the control's class id
// while the real control is not at hand. Like the real one, its window is one of our windows with
// a retained surface: each paint draws a plain map picture of its extent (a paper colour and a
// grid every 0.01 degree) on the surface and fires PaintBefore and PaintAfter with that context,
// and drawing outside the paint (the viewer's panels) goes onto the same surface.
//
// Members the viewer calls answer from a kept extent; the test members below drive it.
#include <cstdint>

namespace mapdouble {

enum TestDispIds : int32_t {
  kFireEvent = 9001,    // (event DISPID): fires that event with plausible arguments
  kCallLog = 9002,      // read: the member calls so far, "Name;Name;..."
  kPaintCount = 9004,   // read: the map paints so far
  kClearLog = 9006,     // method: empties the call log
  kMagnitude = 9010,    // read/write: the Magnitude answered (-1: from the extent)
  kClickAt = 9011,      // (x, y): MouseDown, MouseUp and Click at that window position
  kScaleBars = 9012,    // read: scale bars drawn so far
};

// The picture's colours (0x00RRGGBB as QImage gives them).
inline constexpr uint32_t kPaper = 0xECE8DC;
inline constexpr uint32_t kGrid = 0xC8C8C8;

}  // namespace mapdouble
