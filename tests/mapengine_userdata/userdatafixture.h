#pragma once
// A started engine with a map object attached and a known view, scratch folders, outside
// programs run through the shell, PNM pictures read back, and a small writer of 8-bit BMP files
// whose bytes follow the format by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "mapengine_core/fakemaphost.h"
#include "platform/draw/gdicolor.h"
#include "tests/support/engineview.h"
#include "tests/support/testfiles.h"

namespace userdatatest {

// An empty folder `name` in the tests' cache.
std::filesystem::path scratchDir(const std::string& name);
using testsupport::readText;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::writeBytes;
using testsupport::writeText;

// A binary PNM picture (P5 grey or P6 colour, maximum 255).
struct Pnm {
  int width = 0, height = 0;
  std::vector<platform::ColorRef> pixels;  // top row first
  bool ok() const { return width > 0 && height > 0; }
  platform::ColorRef at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Pnm parsePnm(const std::string& bytes);
// The picture a command writes to its standard output.
Pnm pnmFrom(const std::string& command);

// An 8-bit BMP: pixels top row first (width bytes a row), `colours` as its colour table.
struct BmpSpec {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<platform::ColorRef> colours;  // written as blue, green, red, 0
  int bitCount = 8;
  int infoSize = 40;
  int compression = 0;
  int32_t clrUsed = -1;  // -1: the table's size
};
std::vector<uint8_t> bmpBytes(const BmpSpec& spec);
// A spec with a distinct colour for each of the 256 indexes and pixels from f(x, y).
template <typename F>
BmpSpec makeBmp(int width, int height, F f) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.pixels.push_back(uint8_t(f(x, y)));
  for (int i = 0; i < 256; ++i) s.colours.push_back(platform::ColorRef::rgb(i, 255 - i, (i * 37) & 255));
  return s;
}

}  // namespace userdatatest

// Every test starts from a freshly started engine with a map object attached and a view with its
// lower left corner at the origin, one pixel per map unit, 200 x 150 pixels, no rotation.
class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  static void setView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width, int32_t height,
                      double aspect = 1.0);
  std::filesystem::path dir;  // this test's scratch folder
  mapengine::test::FakeMapHost host;
};
