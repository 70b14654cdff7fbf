// The closest-street search and the street search on the synthetic city with every street member
// loaded (warm), each against a plain scan of the same data in the same run:
//   - FindClosestStreet against a brute-force scan of every loaded road segment and against a
//     Boost.Geometry R-tree `nearest` query over the same segments (goal: under 0.25 of the brute
//     force); the ratios are the counters of BM_ClosestStreetRatios.
//   - StreetSearch over the loaded state against a plain substring scan of the same names and
//     segments (goal: within 2 times); the ratio is the counter of BM_StreetSearchRatio.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/segmentaddress.h"
#include "mapcontrol/search/statearchives.h"
#include "tests/mapengine_core/fakemaphost.h"

using namespace mapengine;
using namespace mapsearch;
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Seg = bg::model::segment<Point>;

constexpr double kRadius = 0.25;  // miles
// The box that the random points are drawn from and that gives the searches their centre, in map
// units: x from -1904000 to -1898700 and y from 588800 to 593150.
constexpr MapUnit kWest = -1904000, kSouth = 588800, kEast = kWest + 50 * 106, kNorth = kSouth + 50 * 87;

// The data shared by the benchmarks below, built once. The engine is handed the address of `host`,
// so a World must stay in place for as long as the engine is used; the static in world() sees to
// that.
struct World {
  test::FakeMapHost host;
  std::vector<std::pair<MapUnit, MapUnit>> points;
  std::vector<Seg> segments;  // every loaded road segment, x scaled to ground units
  double xScale = 1;
  bgi::rtree<Seg, bgi::quadratic<16>> tree;

  World() {
    Engine& e = engine();
    e.attach(&host);
    const std::string data = std::string(SYNTHETIC_DIR) + "/";
    e.DataDir = data;
    InitViewDefaults();
    // This leaves only the base map in the file table, so it has to run before the members are
    // loaded, not after.
    StartupLoad();
    MapSettings& s = mapSettings();
    s.Path_states = s.Path_data1 = s.Path_data2 = s.Path_data3 = data;
    std::vector<ShortStr> members;
    ReadArchiveMembers(data + "06.AEF", members);
    for (const ShortStr& m : members) {
      // Set again for each member, so that every load starts from the same folder whatever the one
      // before left here.
      e.DataDir = data;
      vjkLoader().LoadMapFile(9, "06.AEF", m.view());
    }
    double sx = 1, sy = 1;
    // The spans of one mile at the middle of the box give the x scale. If a mile were 300 units in
    // x and 225 in y, xScale would be 0.75, and distances measured after scaling would count both
    // axes alike, in y units. This one factor serves the whole city.
    RadiusToSpans((kWest + kEast) / 2, (kSouth + kNorth) / 2, 1, sx, sy);
    xScale = sy / sx;
    MapFiles& files = mapFiles();
    // Starts at 2 to pass over the base map. SelectMapFile must come before `records` is read,
    // since the record ids, which count from 1, belong to the selected file.
    for (int i = 2; i <= files.count(); ++i) {
      files.SelectMapFile(i);
      for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
        const auto* rec = static_cast<const uint8_t*>(e.records.RecordById(id));
        // The first byte is the record's kind and the second indexes the feature class table; both
        // tests must pass for a road. bruteForce repeats them exactly, so a change here must be
        // made there too, or the two would measure different segments.
        if (!rec || rec[0] < 12 || rec[0] > 15) continue;
        const int cls = featureClasses().FeatureClass[rec[1]];
        if (cls < 9 || cls > 14) continue;
        // Reset for each record, so that no segment joins the end of one street to the start of
        // the next. A record of eight vertices gives seven segments.
        bool first = true;
        double px = 0, py = 0;
        ForEachVertex(rec, true, [&](MapUnit x, MapUnit y) {
          if (!first) segments.emplace_back(Point(px * xScale, py), Point(x * xScale, y));
          first = false;
          px = x, py = y;
        });
      }
    }
    tree = bgi::rtree<Seg, bgi::quadratic<16>>(segments.begin(), segments.end());
    // The fixed seed gives the same 256 points on each run of a build, so its timings can be
    // compared.
    std::mt19937 rng(7);
    std::uniform_int_distribution<MapUnit> rx(kWest, kEast), ry(kSouth, kNorth);
    for (int k = 0; k < 256; ++k) points.emplace_back(rx(rng), ry(rng));
  }
};

// The first call loads the whole city, which is slow; callers that time a loop should call this
// before it starts.
World& world() {
  static World w;
  return w;
}

// Walks every loaded street file's records and measures every road segment (what the search
// would do without tiles, a radius box or its early rejections).
double bruteForce(MapUnit px, MapUnit py) {
  // Returns the distance in scaled units, as rtreeNearest does, or 1e300 when no road is loaded.
  World& w = world();
  Engine& e = engine();
  MapFiles& files = mapFiles();
  double best = 1e300;
  for (int i = 2; i <= files.count(); ++i) {
    files.SelectMapFile(i);
    for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
      const auto* rec = static_cast<const uint8_t*>(e.records.RecordById(id));
      if (!rec || rec[0] < 12 || rec[0] > 15) continue;
      const int cls = featureClasses().FeatureClass[rec[1]];
      if (cls < 9 || cls > 14) continue;
      bool first = true;
      double ax = 0, ay = 0;
      ForEachVertex(rec, true, [&](MapUnit x, MapUnit y) {
        const double bx = x * w.xScale, by = y;
        if (!first) {
          const double ux = bx - ax, uy = by - ay, hx = px * w.xScale - ax, hy = py - ay;
          const double len2 = ux * ux + uy * uy;
          // The foot of the perpendicular, held to the segment's ends. From (0,0) to (10,0), the
          // point (3,4) gives t = 0.3 and distance 4, while (14,3) gives 1.4, cut to 1, and
          // distance 5. A segment of no length takes t = 0 and is measured as a point.
          const double t = len2 > 0 ? std::clamp((hx * ux + hy * uy) / len2, 0.0, 1.0) : 0;
          best = std::min(best, std::hypot(ax + t * ux - px * w.xScale, ay + t * uy - py));
        }
        first = false;
        ax = bx, ay = by;
      });
    }
  }
  return best;
}

double rtreeNearest(MapUnit px, MapUnit py) {
  World& w = world();
  std::vector<Seg> out;
  const Point p(px * w.xScale, py);
  w.tree.query(bgi::nearest(p, 1), std::back_inserter(out));
  return out.empty() ? 1e300 : bg::distance(p, out[0]);
}

// The search takes degrees, x first, unlike the two scans, which take map units.
void closest(MapUnit px, MapUnit py) { FindClosestStreet(px * kDegPerUnit, py * kDegPerUnit, kRadius); }

void BM_ClosestStreetWarm(benchmark::State& state) {
  World& w = world();
  size_t k = 0;
  for (auto _ : state) {
    const auto& p = w.points[k++ % w.points.size()];
    closest(p.first, p.second);
    benchmark::DoNotOptimize(w.host.resultText);
  }
}
BENCHMARK(BM_ClosestStreetWarm);

void BM_ClosestBruteForce(benchmark::State& state) {
  World& w = world();
  size_t k = 0;
  for (auto _ : state) {
    const auto& p = w.points[k++ % w.points.size()];
    benchmark::DoNotOptimize(bruteForce(p.first, p.second));
  }
}
BENCHMARK(BM_ClosestBruteForce);

void BM_ClosestRtree(benchmark::State& state) {
  World& w = world();
  size_t k = 0;
  for (auto _ : state) {
    const auto& p = w.points[k++ % w.points.size()];
    benchmark::DoNotOptimize(rtreeNearest(p.first, p.second));
  }
}
BENCHMARK(BM_ClosestRtree);

template <typename F>
double secondsFor(F&& f) {
  // Fetched before the clock starts, so that a first call's loading stays out of the seconds
  // returned.
  World& w = world();
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& p : w.points) f(p.first, p.second);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The three over the same 256 points, one after the other in one run.
void BM_ClosestStreetRatios(benchmark::State& state) {
  double search = 0, brute = 0, tree = 0;
  for (auto _ : state) {
    search += secondsFor(closest);
    brute += secondsFor([](MapUnit x, MapUnit y) { benchmark::DoNotOptimize(bruteForce(x, y)); });
    tree += secondsFor([](MapUnit x, MapUnit y) { benchmark::DoNotOptimize(rtreeNearest(x, y)); });
  }
  state.counters["search_over_brute"] = search / brute;  // goal: below 0.25
  state.counters["search_over_rtree"] = search / tree;
  state.counters["segments"] = double(world().segments.size());
}
BENCHMARK(BM_ClosestStreetRatios)->Iterations(3)->Unit(benchmark::kMillisecond);

// A plain scan: every name reference's text expanded and tested for the name without spaces, every
// segment under a matching name counted.
int plainScan(const std::string& name) {
  Engine& e = engine();
  MapFiles& files = mapFiles();
  int hits = 0;
  for (int i = 2; i <= files.count(); ++i) {
    files.SelectMapFile(i);
    // Holds for the records that follow a name reference until the next name reference or
    // separator, so the records must be visited in id order.
    bool match = false;
    for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
      const auto* rec = static_cast<const uint8_t*>(e.records.RecordById(id));
      if (!rec) continue;
      if (rec[0] == RkSeparator) match = false;
      if (rec[0] == RkNameRef) {
        ShortStr text;
        ObjectNameText(reinterpret_cast<const TNameRefRecord*>(rec)->textId, text);
        std::string s = text.str();
        // "N WEBSTER ST" becomes "NWEBSTERST", in which WEBSTER is found. A name passed in with a
        // space could never match, and case counts.
        std::erase(s, ' ');
        match = s.find(name) != std::string::npos;
      } else if (match && rec[1] > 7 && rec[0] != RkText && rec[0] != RkLabel && rec[0] != RkValueList) {
        ++hits;
      }
    }
  }
  return hits;
}

int streetSearch(const std::string& name) {
  std::vector<TStreetHit> hits;
  int16_t n = 0;
  searchState().SearchRadius = 0;
  // The centre goes in as y, then x, in map units: the reverse of the order used for the closest
  // street.
  StreetSearch(ShortStr(name), "", false, (kSouth + kNorth) / 2, (kWest + kEast) / 2, n, hits, 0, 0);
  return n;
}

void prepareStreetView() {
  // Comes first because building the world resets the view to its defaults, which would undo the
  // settings below.
  world();
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = 800;
  v.DrawHeight = v.WindowHeight = 600;
  v.ScaleX = v.ScaleY = ScaleForMiles(0.5);
  mapFiles().StreetDetailScale = ScaleForMiles(2);
}

void BM_StreetSearchLoadedState(benchmark::State& state) {
  prepareStreetView();
  for (auto _ : state) benchmark::DoNotOptimize(streetSearch("WEBSTER"));
}
BENCHMARK(BM_StreetSearchLoadedState);

void BM_StreetPlainScan(benchmark::State& state) {
  prepareStreetView();
  for (auto _ : state) benchmark::DoNotOptimize(plainScan("WEBSTER"));
}
BENCHMARK(BM_StreetPlainScan);

void BM_StreetSearchRatio(benchmark::State& state) {
  prepareStreetView();
  double search = 0, plain = 0;
  int a = 0, b = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // Twenty calls per clock reading keep the clock's own cost small, and running both sides in
    // each iteration puts them under a similar machine load.
    for (int k = 0; k < 20; ++k) a = streetSearch("WEBSTER");
    auto t1 = std::chrono::steady_clock::now();
    for (int k = 0; k < 20; ++k) b = plainScan("WEBSTER");
    auto t2 = std::chrono::steady_clock::now();
    search += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["search_over_plain"] = search / plain;  // goal: within 2
  // The counts come from the last call on each side. The two sides count by their own rules, so
  // they need not be equal.
  state.counters["hits"] = a;
  state.counters["plain_hits"] = b;
}
BENCHMARK(BM_StreetSearchRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
