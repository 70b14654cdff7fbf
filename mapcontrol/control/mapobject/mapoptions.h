#pragma once
// Option values of the numbered options that no other unit keeps: the two further colours, the
// tool bar's flat buttons and the two print titles. One set per process, shared by every
// map control; back to the defaults when the engine starts.
#include <cstdint>
#include <string>

namespace mapcontrol {

struct MapOptionSettings {
  uint32_t Colour2 = 0x7F0000;
  uint32_t Colour3 = 0x007F00;
  bool ToolbarFlat = false;
  // The print title over a printed map and the user line of the page footer (whole texts).
  std::string TitleP = "Point to Point Directions";
  std::string TitleU = "Street map";
};

MapOptionSettings& mapOptions();
void resetMapOptions();

}  // namespace mapcontrol
