#pragma once
// Small map streams written with the engine's stream writer and loaded as plain map files, for
// tests that need a few records of a known layout; and the synthetic city's street grid.
#include <cmath>
#include <string>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/engine/vjkwriter.h"
#include "platform/core/numbers.h"
#include "searchfixture.h"
#include "tools/mapbuild/synthetic.h"

namespace searchtest {

// Writes the stream to the test's folder and loads it as a plain map file; returns its slot.
inline int loadStream(const std::filesystem::path& dir, const std::string& name, const mapengine::VjkWriter& w) {
  writeText(dir / name, std::string(w.bytes().begin(), w.bytes().end()));
  mapengine::engine().DataDir = dir.string() + "/";
  mapengine::vjkLoader().LoadMapFile(1, name, "");
  return mapengine::mapFiles().FindMapFile(name);
}

// An empty base map, so that the fixture streams come from slot 2 on.
inline void loadBase(const std::filesystem::path& dir) {
  mapengine::VjkWriter w;
  w.featureCode(4);
  w.place(0, 0, 0, 0, 0, "BASE");
  loadStream(dir, "BASE.VJK", w);
}

inline mapengine::VjkAddress range(int32_t from, int32_t to, uint8_t zipIndex = 0) {
  mapengine::VjkAddress a;
  a.encoding = mapengine::VjkAddress::Long32;
  a.start = from;
  a.end = to;
  a.flags = zipIndex;
  return a;
}

// A straight two-point street piece.
inline void piece(mapengine::VjkWriter& w, const mapengine::VjkAddress& a, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2) {
  w.polyline(13, a, true, x1, y1, {{x2 - x1, y2 - y1}});
}

// The synthetic city's grid (tools/mapbuild/synthetic.h).
using City = mapbuild::SyntheticCity;
inline int32_t gridX(double i) { return City::kWest + int32_t(i * City::kBlockX); }
inline int32_t gridY(double j) { return City::kSouth + int32_t(j * City::kBlockY); }
inline double lonOf(int32_t x) { return x * mapengine::kDegPerUnit; }
inline double latOf(int32_t y) { return y * mapengine::kDegPerUnit; }
inline std::string deg6(double v) { return platform::cformat("%.6f", v); }

// Great-circle miles on the engine's sphere, computed apart from the engine.
inline double haversineMiles(double lon1, double lat1, double lon2, double lat2) {
  const double r = M_PI / 180;
  const double a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
  return 2 * 3960 * std::asin(std::sqrt(a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b));
}

}  // namespace searchtest
