#pragma once
// For the engine's fuzzers: the input written as map files in a folder of this process's own
// (removed when it exits) and loaded into the started engine, where it put the map, and a small
// view about that place.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"

namespace fuzzsupport {

// Starts the engine on the folder /tmp/<fuzzer>.<pid> with the input stored under each of `names`,
// loaded in that order. False when a file could not be written.
inline bool loadInputAsMapFiles(const char* fuzzer, const uint8_t* data, size_t size,
                                std::initializer_list<const char*> names) {
  using namespace mapengine;
  static const std::string dir = "/tmp/" + std::string(fuzzer) + "." + std::to_string(getpid());
  static const bool ready = [] {
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)ready;
  Engine& e = engine();
  e.start();
  e.DataDir = dir + "/";
  mapFiles().clear();
  for (const char* name : names) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    e.IoError = false;
    vjkLoader().LoadMapFile(1, name, "");
  }
  return true;
}

// The middle of the first loaded map file's extent, wherever the input put it (the origin when
// nothing loaded).
inline std::pair<mapengine::MapUnit, mapengine::MapUnit> middleOfFirstMap() {
  using namespace mapengine;
  if (mapFiles().count() == 0) return {0, 0};
  const auto& x = mapFiles().entry(1).extent;
  return {MapUnit((int64_t(x[0]) + x[2]) / 2), MapUnit((int64_t(x[1]) + x[3]) / 2)};
}

// The engine's view of a kViewWidth x kViewHeight drawing area centred on (cx, cy), at
// ScaleForMiles(miles).
constexpr int32_t kViewWidth = 160, kViewHeight = 120;
inline void setViewAbout(mapengine::MapUnit cx, mapengine::MapUnit cy, double miles) {
  using namespace mapengine;
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = kViewWidth;
  v.DrawHeight = v.WindowHeight = kViewHeight;
  v.Aspect = 1;
  v.ScaleX = v.ScaleY = ScaleForMiles(miles);
  v.Left = SafeRound(cx - kViewWidth / 2 / v.ScaleX);
  v.Bottom = SafeRound(cy - kViewHeight / 2 / v.ScaleY);
  PrepareViewTransform();
}

}  // namespace fuzzsupport
