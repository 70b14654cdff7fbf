/*
 * Puts the engine into the same known state around each test and converts pictures to and from
 * plain bytes. SetUp restarts the engine, attaches the fixture's host, resets the settings and
 * only then widens the region and sets the view; TearDown undoes the attachment before it stops
 * the engine. The picture helpers keep no state: pnmFrom feeds a command's output to parsePnm, and
 * bmpBytes turns a BmpSpec into a file image. A picture that cannot be read comes back with zero
 * size instead of an error.
 */
#include "userdatafixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/mapconfig.h"

namespace userdatatest {

std::filesystem::path scratchDir(const std::string& name) { return testsupport::scratchDir("mapengine_userdata", name); }

Pnm parsePnm(const std::string& bytes) {
  Pnm p;
  size_t at = 0;
  // Header fields are separated by white space; comments run to the end of their line.
  auto field = [&]() -> std::string {
    // Loops because white space and comments may alternate any number of times before a field.
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    const size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  const std::string magic = field();
  if (magic != "P5" && magic != "P6") return p;
  // The three declarators are evaluated in order, so the fields are read as width, height,
  // maximum. Text that is no number gives 0 and is refused below.
  const int w = std::atoi(field().c_str()), h = std::atoi(field().c_str()), max = std::atoi(field().c_str());
  ++at;  // the single white-space character before the samples
  const int channels = magic == "P6" ? 3 : 1;
  // The picture's size is set only after this check, so a refused one stays at 0 x 0 and ok() is
  // false. Extra bytes after the samples are accepted.
  if (w <= 0 || h <= 0 || max != 255 || bytes.size() < at + size_t(w) * size_t(h) * size_t(channels)) return p;
  p.width = w;
  p.height = h;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data() + at + i * size_t(channels));
    p.pixels.push_back(channels == 3 ? platform::ColorRef::rgb(s[0], s[1], s[2]) : platform::ColorRef::rgb(s[0], s[0], s[0]));
  }
  return p;
}

Pnm pnmFrom(const std::string& command) {
  std::string out;
  if (run(command, &out) != 0) return {};
  return parsePnm(out);
}

// Header fields are copied from the spec unchecked, so a test can declare a wrong depth or
// compression while the layout stays 8-bit. For 40 x 30 with 256 colours the pixels start at 54 +
// 1024 = 1078 and the file has 2278 bytes.
std::vector<uint8_t> bmpBytes(const BmpSpec& s) {
  // Rounds up to a multiple of four: a width of 2 gives 4, and 40 stays 40.
  const int stride = (s.width + 3) & ~3;
  const uint32_t tableBytes = uint32_t(s.colours.size()) * 4;
  const uint32_t offset = 54 + tableBytes;
  const uint32_t size = offset + uint32_t(stride) * uint32_t(std::max(s.height, 0));
  std::vector<uint8_t> b(size, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, offset);
  put32(14, uint32_t(s.infoSize));
  put32(18, uint32_t(s.width));
  put32(22, uint32_t(s.height));
  put16(26, 1);
  put16(28, uint32_t(s.bitCount));
  put32(30, uint32_t(s.compression));
  put32(34, size - offset);
  put32(46, uint32_t(s.clrUsed >= 0 ? s.clrUsed : int32_t(s.colours.size())));
  // The fourth byte of each entry keeps the 0 from the vector's initial fill.
  for (size_t i = 0; i < s.colours.size(); ++i) {
    b[54 + 4 * i] = uint8_t(s.colours[i].blue());
    b[55 + 4 * i] = uint8_t(s.colours[i].green());
    b[56 + 4 * i] = uint8_t(s.colours[i].red());
  }
  // Rows bottom row first, each padded to a multiple of four bytes.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      b[offset + size_t(s.height - 1 - y) * size_t(stride) + size_t(x)] = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
  return b;
}

}  // namespace userdatatest

void UserDataTest::SetUp() {
  using namespace mapengine;
  Engine& e = engine();
  // Stopping first discards what an earlier start left behind; some tests call SetUp again within
  // their body.
  e.stop();
  e.DebugOn = false;
  e.start();
  e.attach(&host);
  ResetConfigSettings();
  // Views may lie anywhere: the tests place their pictures near the origin.
  engine().view.RegionBounds = TRegionBounds{-100000000, 100000000, -100000000, 100000000};
  setView(0, 0, 1.0, 200, 150);
  // The folder is named after the test alone, without its suite, so test names should differ
  // across suites.
  dir = userdatatest::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

void UserDataTest::TearDown() {
  // The engine holds a pointer to a member of this fixture, so it has to let go before the fixture
  // is destroyed.
  mapengine::engine().detach(&host);
  mapengine::engine().stop();
}

void UserDataTest::setView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width,
                           int32_t height, double aspect) {
  testsupport::setEngineView(left, bottom, scale, width, height, aspect);
}
