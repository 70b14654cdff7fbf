#pragma once
// Values of the numbered options that no other unit keeps: the two further colours and the tool
// bar's flat buttons. One set per process, shared by every map control; back to the defaults when
// the engine starts.
#include <cstdint>

namespace mapcontrol {

struct MapOptionSettings {
  uint32_t Colour2 = 0x7F0000;
  uint32_t Colour3 = 0x007F00;
  bool ToolbarFlat = false;
};

MapOptionSettings& mapOptions();
void resetMapOptions();

}  // namespace mapcontrol
