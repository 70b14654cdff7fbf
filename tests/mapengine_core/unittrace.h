#pragma once
// The trace that one start and stop of the engine writes, and the units it should show: every
// program that links the engine has the same units in the same order, so every test program
// checks the same text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"

namespace unittrace {

// Start markers of TESKY, EMSUNIT (with the pool's own release line), Teskb, Grow, Shapes and Render; stop
// markers in the reverse order, the pool naming the highest page in use (none: -1).
inline const std::string kExpectedTrace =
    "i.y\r\nI.em\r\nF.em pgs=-1\r\nI.b\r\nI.g\r\nI.s\r\nI.shp\r\nI.x\r\n"
    "f.x\r\nf.shp\r\nf.g\r\nf.b\r\nf.em\r\nF.em pgs=-1\r\nf.y\r\n";

inline const std::vector<std::string> kExpectedUnits = {"dbgunit", "Teski",  "TESKY",   "teskm",
                                                        "EMSUNIT", "TESKU",  "Compasm", "TeskZ",
                                                        "Teskb",   "Startup", "DWGUNIT", "Grow",
                                                        "Shapes",  "Overlays", "Render",  "Satunit",
                                                        "Extlink", "MkStreet"};

// Starts and stops a stopped engine with the trace on, written to `path`; the trace's text.
inline std::string traceOfOneStartAndStop(mapengine::Engine& e, const std::filesystem::path& path) {
  std::filesystem::remove(path);
  const bool debug = e.DebugOn;
  e.trace.setPath(path);
  e.DebugOn = true;
  e.start();
  e.stop();
  e.DebugOn = debug;
  e.trace.setPath({});
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace unittrace
