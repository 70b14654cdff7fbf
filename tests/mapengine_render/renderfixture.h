#pragma once
// A started engine with default settings, an empty table of map files, a private scratch folder and
// a known view (1 pixel per map unit, a 200 by 150 drawing area whose lower left corner is at
// (-1000, 1000), so a map point (x, y) is the screen point (x + 1000, 1150 - y)). Helpers load
// streams made with the project's VJK writer as map files and prepare a pass for one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkwriter.h"
#include "platform/draw/recordingdc.h"
#include "tests/support/engineview.h"
#include "tests/support/testfiles.h"

namespace rendertest {

// An empty folder `name` in the tests' cache.
std::filesystem::path scratchDir(const std::string& name);
using testsupport::run;
using testsupport::shellQuote;
using testsupport::writeBytes;

// The recorded lines that start with one of the prefixes.
inline std::vector<std::string> calls(const platform::RecordingDc& dc, std::initializer_list<std::string> prefixes) {
  return testsupport::recordedCalls(dc, prefixes);
}

// A view with its lower left corner at (left, bottom), `scale` pixels per map unit and a drawing
// area of width by height pixels (aspect 1).
void setView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width, int32_t height);
// A view of the same size at `miles` per inch centred on a point.
void setViewMiles(mapengine::MapUnit cx, mapengine::MapUnit cy, double miles, int32_t width = 200, int32_t height = 150);

}  // namespace rendertest

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the stream as a plain file of that name in the data folder and loads it; the index of
  // its entry in the table of map files (0 when it did not load).
  int load(const std::string& name, const mapengine::VjkWriter& w);
  // The pass set-up for one file, as DrawMap makes it: thresholds, the view, the class rules for
  // the file's kind; the file selected (index 0: a street-level pass without a file).
  void beginFile(int index);
  // Draws every record of the file as the layer loop does (group records set the name groups).
  void drawFile(platform::Dc& dc, int index);

  std::filesystem::path dir;
};
