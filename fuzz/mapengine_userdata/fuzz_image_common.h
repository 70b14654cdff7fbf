#pragma once
// What both image fuzzers do with a file: read its header, then read regions of it in every style
// at small target sizes, shrunk, at 1:1 and magnified, so that any row table, run or column the
// bytes describe is followed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/userdata/bmpfile.h"

namespace fuzzimage {

inline void readImage(const uint8_t* data, size_t size, bool pcc) {
  using namespace mapengine;
  static bool started = [] {
    engine().start();
    return true;
  }();
  (void)started;
  MemoryImageSource source(std::span<const uint8_t>(data, size));
  auto header = ReadBmpHeader(source, pcc);
  if (!header) return;
  const int32_t w = header->width, h = header->height;
  MapSettings& settings = mapSettings();
  std::vector<platform::ColorRef> palette;
  const int32_t targets[][2] = {{std::min(w, 48), std::min(h, 48)}, {7, 5}, {std::min(2 * w, 64), std::min(2 * h, 64)}};
  for (int style = 0; style <= 3; ++style) {
    settings.UnderlayStyle = style;
    settings.UnderlayShadow = style == 3 && size > 0 ? int32_t(data[size - 1]) - 100 : 10;
    for (const auto& t : targets) ReadBmpRegionFrom(source, pcc, 0, 0, w, h, t[0], t[1], palette, true);
  }
  // A region beyond the image on every side.
  ReadBmpRegionFrom(source, pcc, -5, -5, w + 5, h + 5, 9, 9, palette, false);
  settings.UnderlayStyle = 0;
  settings.UnderlayShadow = 10;
}

}  // namespace fuzzimage
