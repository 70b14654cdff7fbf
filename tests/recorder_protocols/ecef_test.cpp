#include "recorder/ecef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using recorder::EcefToGeodetic;

namespace {
std::string runTool(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}
}  // namespace

TEST(EcefToGeodetic, SpecialPoints) {
  auto g = EcefToGeodetic(-6378137, 0, 0);
  EXPECT_DOUBLE_EQ(g.longitude, 180.0);
  EXPECT_NEAR(g.latitude, 0.0, 1e-12);
  EXPECT_NEAR(g.height, 0.0, 1e-6);
  g = EcefToGeodetic(0, -6378137, 0);
  EXPECT_DOUBLE_EQ(g.longitude, -90.0);
  g = EcefToGeodetic(0, 0, 6356752.31424518);
  EXPECT_DOUBLE_EQ(g.longitude, 90.0);
  EXPECT_DOUBLE_EQ(g.latitude, 90.0);
}

// Agrees with GeographicLib's CartConvert within a millimetre on random points near the surface.
TEST(EcefToGeodetic, AgreesWithCartConvert) {
  if (std::system("command -v CartConvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "CartConvert is not installed";
  std::mt19937 rng(20240501);
  std::uniform_real_distribution<double> lat(-89.5, 89.5), lon(-180, 180), h(-400, 9000);
  const std::string dir = ::testing::TempDir();
  const std::string geo = dir + "/ecef_geo.txt";
  {
    std::ofstream f(geo);
    f.precision(17);
    for (int i = 0; i < 100; ++i) f << lat(rng) << ' ' << lon(rng) << ' ' << h(rng) << '\n';
  }
  // Points in earth-centred coordinates, then CartConvert's own way back.
  const std::string xyz = runTool("CartConvert -p 9 < " + geo);
  const std::string xyzFile = dir + "/ecef_xyz.txt";
  std::ofstream(xyzFile) << xyz;
  const std::string back = runTool("CartConvert -r -p 9 < " + xyzFile);
  std::istringstream xs(xyz), bs(back);
  int checked = 0;
  double x, y, z, rl, rn, rh;
  while (xs >> x >> y >> z && bs >> rl >> rn >> rh) {
    const auto g = EcefToGeodetic(x, y, z);
    const double north = (g.latitude - rl) * M_PI / 180 * 6378137;
    double dl = g.longitude - rn;
    if (dl > 180) dl -= 360;
    if (dl < -180) dl += 360;
    const double east = dl * M_PI / 180 * 6378137 * std::cos(rl * M_PI / 180);
    EXPECT_LT(std::fabs(north), 0.001) << x << ' ' << y << ' ' << z;
    EXPECT_LT(std::fabs(east), 0.001) << x << ' ' << y << ' ' << z;
    EXPECT_LT(std::fabs(g.height - rh), 0.001) << x << ' ' << y << ' ' << z;
    ++checked;
  }
  EXPECT_EQ(checked, 100);
}
