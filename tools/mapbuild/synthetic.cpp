#include "synthetic.h"

#include <array>
#include <string>

#include "routingroads.h"
#include "syntheticwriter.h"

namespace mapbuild {
namespace {

using C = SyntheticCity;

// Feature codes of the census classes used here.
enum Code : int {
  kInterstate = 55,   // A15
  kUsHighway = 60,    // A21
  kStateHighway = 69, // A31
  kStreet = 78,       // A41
  kRamp = 93,         // A63
  kWalkway = 97,      // A71
  kAlley = 99,        // A73
  kRailroad = 105,    // B11
  kAirport = 151,     // D51
  kPark = 170,        // D85
  kRiver = 207,       // H11
  kLake = 214,        // H31
};

constexpr std::array<const char*, 50> kAvenues = {
    "ALDER",   "BIRCH",    "CEDAR",   "DOGWOOD", "ELM",     "FIR",      "GINKGO",  "HAWTHORN", "IRONWOOD", "JUNIPER",
    "KATSURA", "LARCH",    "MAPLE",   "NUTMEG",  "OAK",     "PINE",     "QUINCE",  "REDWOOD",  "SPRUCE",   "TAMARACK",
    "UPAS",    "VIBURNUM", "WALNUT",  "YEW",     "ZELKOVA", "ADAMS",    "BROWNING", "CARVER",  "DOUGLAS",  "EDISON",
    "FULTON",  "GRANT",    "HAMILTON", "IRVING", "JEFFERSON", "KEARNY", "LINCOLN", "MADISON",  "NOBLE",    "OTIS",
    "PIERCE",  "QUINCY",   "RIVERA",  "SHERMAN", "TRUMAN",  "UNION",    "VANCE",   "WEBSTER",  "YORK",     "ZANE",
};

std::string ordinal(int n) {
  const int t = n % 100;
  const char* suffix = (t >= 11 && t <= 13) ? "TH" : n % 10 == 1 ? "ST" : n % 10 == 2 ? "ND" : n % 10 == 3 ? "RD" : "TH";
  return std::to_string(n) + suffix;
}

int32_t gridX(double i) { return C::kWest + int32_t(i * C::kBlockX); }
int32_t gridY(double j) { return C::kSouth + int32_t(j * C::kBlockY); }

// The street grid of a city of `blocks` blocks per side over the default city's extent.
struct StreetGrid {
  double blockX, blockY;
  explicit StreetGrid(int blocks)
      : blockX(double((C::kStreetsNorthSouth - 1) * C::kBlockX) / blocks),
        blockY(double((C::kStreetsEastWest - 1) * C::kBlockY) / blocks) {}
  int32_t x(double i) const { return C::kWest + int32_t(i * blockX); }
  int32_t y(double j) const { return C::kSouth + int32_t(j * blockY); }
};

// The avenue names go round the list; a second round carries a number.
std::string avenueName(int i) {
  const std::string base = kAvenues[size_t(i) % kAvenues.size()];
  const size_t round = size_t(i) / kAvenues.size();
  return round == 0 ? base : base + " " + std::to_string(round + 1);
}

int32_t zipAt(int32_t x, int32_t y) {
  const bool east = x >= gridX((C::kStreetsNorthSouth - 1) / 2.0);
  const bool north = y >= gridY((C::kStreetsEastWest - 1) / 2.0);
  return 95811 + (east ? 1 : 0) + (north ? 2 : 0);
}

MapFeature line(int code, const std::string& name, std::vector<MapPoint> pts) {
  MapFeature f;
  f.code = code;
  f.name = name.empty() ? std::string() : storedName(name);
  f.points = std::move(pts);
  return f;
}

std::vector<MapPoint> ring(std::vector<MapPoint> pts) {
  pts.push_back(pts.front());
  return pts;
}

}  // namespace

MapDataSet syntheticState(int blocks, HighwayNetwork network) {
  MapDataSet d;
  const StreetGrid g(blocks);
  const int streets = blocks + 1;
  d.title = "synthetic state: the city of Northgate, Meridian County";
  d.fips = 6;
  d.county = "MERIDIAN";
  d.place = "NORTHGATE";
  const int ew = C::kStreetsEastWest, ns = C::kStreetsNorthSouth;

  // Numbered streets run west to east, one segment per block; every eighth is a county road.
  for (int j = 0; j < streets; ++j) {
    const std::string name = ordinal(j + 1) + " ST";
    const int code = j % 8 == 4 ? kStateHighway : kStreet;
    for (int i = 0; i + 1 < streets; ++i) {
      MapFeature f = line(code, name, {{g.x(i), g.y(j)}, {g.x(i + 1), g.y(j)}});
      f.fromAddr = 100 * (i + 1);
      f.toAddr = f.fromAddr + 98;
      f.zip = zipAt(f.points[0].x, f.points[0].y);
      d.streets.push_back(std::move(f));
    }
  }
  // Named avenues run south to north; every tenth is a boulevard.
  for (int i = 0; i < streets; ++i) {
    const std::string name = avenueName(i) + (i % 10 == 5 ? " BLVD" : " AVE");
    const int code = i % 10 == 5 ? kStateHighway : kStreet;
    for (int j = 0; j + 1 < streets; ++j) {
      MapFeature f = line(code, name, {{g.x(i), g.y(j)}, {g.x(i), g.y(j + 1)}});
      f.fromAddr = 100 * (j + 1) + 1;
      f.toAddr = f.fromAddr + 98;
      f.zip = zipAt(f.points[0].x, f.points[0].y);
      d.streets.push_back(std::move(f));
    }
  }
  // Alleys behind the first street, a walkway through the park, a railroad on the diagonal.
  for (int i = 0; i + 1 < 12; ++i)
    d.streets.push_back(line(kAlley, "", {{gridX(i), gridY(0.5)}, {gridX(i + 1), gridY(0.5)}}));
  d.streets.push_back(line(kWalkway, "PARK TRL", {{gridX(11), gridY(31)}, {gridX(13), gridY(33)}}));
  d.streets.push_back(line(kRailroad, "UNION PACIFIC RR",
                           {{gridX(-20), gridY(-20)}, {gridX(10.5), gridY(10.5)}, {gridX(70), gridY(70)}}));

  // The interstate runs south to north between the 25th and 26th avenue, with ramps at every
  // tenth street.
  const double iCol = 24.5;
  std::vector<MapPoint> interstate;
  for (int32_t y = C::kSouth - 30000; y <= C::kSouth + 34000; y += 2000)
    interstate.push_back({gridX(iCol) + (y < C::kSouth - 2000 || y > gridY(ew) + 2000 ? (y / 2000 % 2) * 300 : 0), y});
  d.highways.push_back(line(kInterstate, "I-5", interstate));
  for (int j = 5; j < ew; j += 10) {
    const int32_t x = gridX(iCol), y = gridY(j);
    d.streets.push_back(line(kRamp, "", {{x, y - 40}, {gridX(iCol - 0.5), y}}));
    d.streets.push_back(line(kRamp, "", {{gridX(iCol - 0.5), y}, {x, y + 40}}));
    d.streets.push_back(line(kRamp, "", {{x, y + 40}, {gridX(iCol + 0.5), y}}));
    d.streets.push_back(line(kRamp, "", {{gridX(iCol + 0.5), y}, {x, y - 40}}));
  }
  d.highways.push_back(line(kUsHighway, "US 50",
                            {{C::kWest - 40000, gridY(20.5)}, {gridX(0), gridY(20.5)}, {gridX(ns), gridY(20.5)},
                             {C::kWest + 45000, gridY(20.5) + 3000}}));
  d.highways.push_back(line(kStateHighway, "SR 99",
                            {{C::kWest - 20000, C::kSouth - 25000}, {gridX(40.5), gridY(-1)}, {gridX(40.5), gridY(ew)},
                             {gridX(40.5) + 8000, C::kSouth + 30000}}));

  // Park with a lake, a river across the north, an airfield to the east.
  MapFeature park = line(kPark, "CENTRAL PARK",
                         ring({{gridX(10.2), gridY(30.2)}, {gridX(13.8), gridY(30.2)}, {gridX(13.8), gridY(33.8)},
                               {gridX(10.2), gridY(33.8)}}));
  d.parks.push_back(park);
  d.water.push_back(line(kLake, "MIRROR LAKE",
                         ring({{gridX(11.2), gridY(31.5)}, {gridX(11.6), gridY(31.1)}, {gridX(12.4), gridY(31.1)},
                               {gridX(12.8), gridY(31.5)}, {gridX(12.8), gridY(32.5)}, {gridX(12.4), gridY(32.9)},
                               {gridX(11.6), gridY(32.9)}, {gridX(11.2), gridY(32.5)}})));
  std::vector<MapPoint> river;
  for (int k = -40; k <= 90; ++k) river.push_back({gridX(k), gridY(44.5) + ((k % 4 + 4) % 4 - 1) * 12});
  d.water.push_back(line(kRiver, "AMERICAN RIVER", river));
  d.airports.push_back(line(kAirport, "NORTHGATE MUNICIPAL AIRPORT",
                            ring({{gridX(ns + 8), gridY(10)}, {gridX(ns + 20), gridY(10)}, {gridX(ns + 20), gridY(16)},
                                  {gridX(ns + 8), gridY(16)}})));

  // County and state outlines.
  const int32_t cx = gridX((ns - 1) / 2.0), cy = gridY((ew - 1) / 2.0);
  d.counties.push_back(line(5, "MERIDIAN", ring({{cx - 25000, cy - 20000}, {cx + 25000, cy - 20000},
                                                 {cx + 25000, cy + 20000}, {cx - 25000, cy + 20000}})));
  d.states.push_back(line(1, "CALIFORNIA",
                          ring({{-1946000, 655000}, {-1870000, 655000}, {-1870000, 610000}, {-1784000, 540000},
                                {-1790000, 506000}, {-1830000, 506000}, {-1900000, 540000}, {-1946000, 600000}})));

  d.cities.push_back({4, "NORTHGATE", {cx, cy}});
  d.cities.push_back({4, "WESTFIELD", {cx - 30000, cy + 8000}});
  d.cities.push_back({4, "EASTON", {cx + 28000, cy - 12000}});
  d.landmarks.push_back({15, std::string(1, char(16)) + "OAK HILL CEMETERY", {gridX(40), gridY(8)}});
  d.landmarks.push_back({15, std::string(1, char(58)) + "LINCOLN HIGH SCHOOL", {gridX(36), gridY(30)}});
  d.landmarks.push_back({15, std::string(1, char(35)) + "NORTHGATE GENERAL HOSPITAL", {gridX(22), gridY(22)}});

  joinRampEnds(d);
  if (network == HighwayNetwork::Pieces) d.highwayNetwork = highwayPieces(d);
  d.viewMin = {gridX(-1), gridY(-1)};
  d.viewMax = {gridX(ns), gridY(ew)};
  return d;
}

}  // namespace mapbuild
