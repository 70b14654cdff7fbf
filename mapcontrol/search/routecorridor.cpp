/*
 * Turns a coarse route into two lists of map tiles and feeds the roads of those tiles into the
 * road graph. Highway tiles come from the points of CollectRoutePoints, which SampleCorridor
 * paints as a thick line into a raster and reads back cell by cell; street tiles come from probing
 * the surroundings of given points. Both lists drop duplicates, are capped, and must be filled
 * before LoadCorridorTiles or LoadLocalRoadTiles walks them. Going over a cap leaves the reason in
 * the graph and returns false, which stops the work at once.
 */
#include "mapcontrol/search/routecorridor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/routewindow.h"
#include "platform/core/clock.h"
#include "platform/draw/dcpainter.h"

namespace mapsearch {

using namespace mapengine;

namespace {

int32_t roundEven(double v) { return SafeRound(v); }

// An empty path stays empty, since a slash alone would name the root folder.
std::string withSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// The comparisons include equality, so rectangles that merely share an edge count as overlapping:
// 0..10 and 10..20 do.
bool rectsOverlap(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2) {
  return ax2 >= bx1 && bx2 >= ax1 && ay2 >= by1 && by2 >= ay1;
}

}  // namespace

RouteCorridor::RouteCorridor(RoadGraph& graph) : graph_(graph), black_(size_t(kRasterSize * kRasterSize), 0) {}

RouteCorridor& routeCorridor() {
  static RouteCorridor c(roadGraph());
  return c;
}

// Exactly kMaxRoutePoints nodes still pass; one more fails and leaves the points gathered so far.
// A path of one node is replaced by the two end points, so success always leaves at least two
// points to draw between.
bool RouteCorridor::CollectRoutePoints(const std::vector<RoutePathStep>& path, MapUnit firstX, MapUnit firstY,
                                       MapUnit secondX, MapUnit secondY) {
  points_.clear();
  for (const RoutePathStep& s : path) {
    if (int(points_.size()) >= RoadGraph::kMaxRoutePoints) {
      graph_.noteError();
      graph_.failure.reason = "The coarse route has more than 5000 points.";
      return false;
    }
    points_.push_back({s.node->X, s.node->Y});
  }
  if (points_.size() < 2) points_ = {{firstX, firstY}, {secondX, secondY}};
  return true;
}

// Rounds once, after summing: three legs of 0.4 miles give 1, where rounding each leg would give
// 0. Fewer than two points give 0.
int32_t RouteCorridor::RoutePointsLength() const {
  double miles = 0;
  for (size_t i = 1; i < points_.size(); ++i)
    miles += graph_.PlanarDistance(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y);
  return roundEven(miles);
}

// Rows count downwards while y grows upwards, hence the 400 minus. With left and bottom 0 and a
// side of 400, the point (100, 100) falls in column 100, row 300. The right edge gives column 400,
// the last valid one. Before the first sample the frame is 0 wide, and the early return avoids
// dividing by it.
bool RouteCorridor::cellOf(MapUnit x, MapUnit y, int& col, int& row) const {
  if (width <= 0 || height <= 0) return false;
  col = roundEven((double(x) - left) * 400 / width);
  row = roundEven(400 - (double(y) - bottom) * 400 / height);
  return col >= 0 && col < kRasterSize && row >= 0 && row < kRasterSize;
}

bool RouteCorridor::OnCorridor(MapUnit x, MapUnit y) const {
  int c, r;
  // cellOf has to run first: it sets c and r, and its range check keeps the index inside black_.
  return cellOf(x, y, c, r) && black_[size_t(r * kRasterSize + c)];
}

std::string RouteCorridor::CorridorTileName(int32_t col, int32_t row) {
  return "G" + IntToBase36(col).str() + IntToBase36(row).str() + "88";
}

// The duplicate test precedes the limit, so a full list still accepts a name it already holds.
bool RouteCorridor::AddCorridorTile(const std::string& name) {
  if (std::find(corridor_.begin(), corridor_.end(), name) != corridor_.end()) return true;
  if (int(corridor_.size()) >= RoadGraph::kMaxTiles) {
    graph_.noteError();
    graph_.failure.reason = "The corridor needs more than 500 highway tiles.";
    return false;
  }
  corridor_.push_back(name);
  return true;
}

bool RouteCorridor::AddCorridorTileAt(MapUnit x, MapUnit y) {
  // Truncation goes towards zero, so it matches rounding down only while the shifted coordinate is
  // not negative.
  const int32_t col = int32_t(std::trunc((double(x) + kGridOriginX) / kCellG));
  const int32_t row = int32_t(std::trunc((double(y) + kHighwayGridShiftY) / kCellG));
  return AddCorridorTile(CorridorTileName(col, row));
}

// Adds to the highway list without clearing it, so tiles of an earlier route stay until
// clearTiles. Without points it succeeds and leaves the previous raster and frame in place.
bool RouteCorridor::SampleCorridor() {
  if (points_.empty()) return true;
  double x1 = points_[0].x, y1 = points_[0].y, x2 = x1, y2 = y1;
  for (const ShapePoint& p : points_) {
    x1 = std::min(x1, double(p.x));
    x2 = std::max(x2, double(p.x));
    y1 = std::min(y1, double(p.y));
    y2 = std::max(y2, double(p.y));
  }
  // The longer extent plus four band spans sets the square's side, and centring leaves two spans
  // free at each end. Points from x 0 to 1000 and y 0 to 600 with spans of 50 give a side of 1200
  // and left = 500 - 600 = -100. The minimum of 1 keeps the later divisions valid.
  const double side = std::max({x2 - x1 + 4 * graph_.bandSpanX, y2 - y1 + 4 * graph_.bandSpanY, 1.0});
  width = height = side;
  left = (x1 + x2) / 2 - side / 2;
  bottom = (y1 + y2) / 2 - side / 2;

  RouteStatus("Sampling", "");
  const int64_t started = platform::Clock::nowMs();
  raster_ = platform::Bitmap::create(kRasterSize, kRasterSize, platform::Bitmap::Format::Mono);
  {
    // The painter lives in its own block so that it is finished before the pixels are read back.
    platform::PainterDc dc(raster_.image());
    dc.fillRect(platform::Rect{0, 0, 401, 401}, platform::Brush::solid(platform::colors::white));
    std::vector<platform::Point> pts;
    pts.reserve(points_.size());
    for (const ShapePoint& p : points_)
      pts.push_back({roundEven((double(p.x) - left) * 400 / width), roundEven(400 - (double(p.y) - bottom) * 400 / height)});
    // Converts the band span to cells: 50 units on a side of 1200 give 17. The floor of 4 keeps
    // the line from thinning out on long routes.
    const int lineWidth = std::max(4, roundEven(graph_.bandSpanY * 400 / width));
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, lineWidth, platform::colors::black));
    dc.polyline(pts.data(), int(pts.size()));
    // The end dots are four band spans across, 67 cells in the same example, so their radius
    // matches the two-span margin of the frame.
    const int dot = std::max(4, roundEven(graph_.bandSpanY * 1600 / width));
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
    dc.selectBrush(platform::Brush::solid(platform::colors::black));
    for (const platform::Point& p : {pts.front(), pts.back()})
      dc.ellipse(p.x - dot / 2, p.y - dot / 2, p.x - dot / 2 + dot, p.y - dot / 2 + dot);
  }
  for (int j = 0; j < kRasterSize; ++j)
    for (int i = 0; i < kRasterSize; ++i)
      black_[size_t(j * kRasterSize + i)] = raster_.pixel(i, j) == platform::colors::black ? 1 : 0;
  RouteStatus("Sampled!", "");
  bool ok = true;
  for (int i = 0; i < kRasterSize && ok; ++i) {
    for (int j = 0; j < kRasterSize && ok; ++j) {
      if (!black_[size_t(j * kRasterSize + i)]) continue;
      // Reverses cellOf, 0.0025 being 1/400: cell 200 on a side of 1200 with left -100 gives 600 -
      // 100 = 500. Many cells fall in the same tile, and AddCorridorTile drops the repeats.
      const MapUnit x = MapUnit(roundEven(i * width * 0.0025) + std::llround(left));
      const MapUnit y = MapUnit(roundEven((400 - j) * height * 0.0025) + std::llround(bottom));
      ok = AddCorridorTileAt(x, y);
    }
  }
  RouteReport("Bmp Sample Time=" + std::to_string(platform::Clock::nowMs() - started));
  return ok;
}

// The last two characters are the state code with a leading zero, 7 becoming "07". loadTiles cuts
// them out at position 6 to find the archive, which requires column and row to take four
// characters together.
std::string RouteCorridor::CountyTileName(int32_t col, int32_t row, int quarter, int fips) {
  std::string s = "Y" + IntToBase36(col).str() + IntToBase36(row).str();
  s += char('0' + quarter);
  s += char('0' + fips / 10);
  s += char('0' + fips % 10);
  return s;
}

// Quarter 0 is the whole cell; 1 is south-west, 2 south-east, 3 north-west and 4 north-east. Only
// columns are shifted by the grid origin.
void RouteCorridor::CountyTileBounds(int32_t col, int32_t row, int quarter, MapUnit& x1, MapUnit& y1, MapUnit& x2,
                                     MapUnit& y2) {
  const int32_t west = col * kCellY - kGridOriginX, south = row * kCellY, half = kCellY / 2;
  x1 = west;
  y1 = south;
  x2 = west + kCellY;
  y2 = south + kCellY;
  if (quarter == 0) return;
  if (quarter == 2 || quarter == 4) x1 += half;
  else x2 -= half;
  if (quarter >= 3) y1 += half;
  else y2 -= half;
}

// Probes points 2500 units apart, one step beyond the box on each side: a span of 10000 gives
// steps -5 to 5. A cell is considered for each state code whose area holds the probe, as a whole
// and in quarters. On failure the tiles listed so far remain.
bool RouteCorridor::AddCountyTilesNear(MapUnit x, MapUnit y) {
  const int32_t cx = roundEven(graph_.detailSpanX / 2500), cy = roundEven(graph_.detailSpanY / 2500);
  const double bx1 = x - graph_.detailSpanX, bx2 = x + graph_.detailSpanX;
  const double by1 = y - graph_.detailSpanY, by2 = y + graph_.detailSpanY;
  for (int fips = 1; fips <= 56; ++fips) {
    for (int32_t j = -(cx + 1); j <= cx + 1; ++j) {
      for (int32_t k = -(cy + 1); k <= cy + 1; ++k) {
        // Computed in 64 bits because a probe near the edge of the coordinate range would overflow
        // 32; such probes are skipped.
        const int64_t px = int64_t(x) + 2500 * int64_t(j), py = int64_t(y) + 2500 * int64_t(k);
        if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) continue;
        if (!StateListHasPoint(fips, MapUnit(px), MapUnit(py))) continue;
        // The street archives' grid truncates rows like columns; rounding would name the cell
        // above for points in a cell's upper half and miss the cells along the box's edge.
        const int32_t col = TileColumn(kCellY, MapUnit(px));
        const int32_t row = int32_t(std::trunc(double(py) / kCellY));
        for (int q = 0; q <= 4; ++q) {
          MapUnit x1, y1, x2, y2;
          CountyTileBounds(col, row, q, x1, y1, x2, y2);
          // A probe's cell can reach past the box, so each whole cell or quarter is tested by
          // itself.
          if (!rectsOverlap(x1, y1, x2, y2, bx1, by1, bx2, by2)) continue;
          const std::string name = CountyTileName(col, row, q, fips);
          if (std::find(county_.begin(), county_.end(), name) != county_.end()) continue;
          if (int(county_.size()) >= RoadGraph::kMaxTiles) {
            graph_.noteError();
            graph_.failure.reason = "The route ends need more than 500 street tiles.";
            return false;
          }
          county_.push_back(name);
        }
      }
    }
  }
  return true;
}

// Halves the line until the x and y distances of a piece add up to at most 5000, then adds the
// tiles at both ends. A level line of 12000 becomes four pieces of 3000. The depth limit caps it
// at 1024 pieces, which may then be longer than 5000.
bool RouteCorridor::AddCountyTilesAlong(double x1, double y1, double x2, double y2, int depth) {
  if (std::fabs(x1 - x2) + std::fabs(y1 - y2) > 5000 && depth < 10) {
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    return AddCountyTilesAlong(x1, y1, mx, my, depth + 1) && AddCountyTilesAlong(mx, my, x2, y2, depth + 1);
  }
  return AddCountyTilesNear(MapUnit(roundEven(x1)), MapUnit(roundEven(y1))) &&
         AddCountyTilesNear(MapUnit(roundEven(x2)), MapUnit(roundEven(y2)));
}

bool RouteCorridor::loadTiles(const std::vector<std::string>& tiles, const std::string& folder, bool corridor) {
  Engine& e = engine();
  MapFiles& files = mapFiles();
  VjkLoader& loader = vjkLoader();
  GraphCounters& counters = graph_.counters();
  const std::string ext = viewLoadState().DataFileExt.str();
  int done = 0;
  for (const std::string& tile : tiles) {
    // One pending window message per tile keeps the window alive through a long build.
    PumpMessage();
    int index = files.FindMapFile(tile);
    // A tile that was already loaded belongs to someone else, so it is scanned in place and
    // neither locked nor unloaded here.
    const bool inMemory = index != 0;
    int64_t loadMs = 0, scanMs = 0;
    if (!inMemory) {
      const int64_t t0 = platform::Clock::nowMs();
      e.DataDir = folder;
      e.IoError = false;
      // Highway tiles share one archive, while a street tile's archive is named by the state
      // digits in its name.
      const std::string archive = corridor ? std::string(kCorridorArchive) : tile.substr(6, 2) + ext;
      loader.LoadMapFile(MlArchiveMember | 1, archive, tile);
      loadMs = platform::Clock::nowMs() - t0;
      counters.loadMs += loadMs;
      index = files.FindMapFile(tile);
      if (!index || loader.MapLoadError) {
        if (index) files.UnloadMapFile(index);
        continue;  // a tile that cannot be loaded adds nothing
      }
      files.LockMapFile(tile, true);
    }
    // Tiles that failed to load are not counted, so with one of four missing the display ends at
    // 75%.
    ++done;
    RouteStatus("Loading...", std::string(corridor ? "Highways: " : "Local Roads: ") +
                                  std::to_string(done * 100 / std::max<size_t>(tiles.size(), 1)) + "%");
    ++counters.tiles;
    const int64_t t0 = platform::Clock::nowMs();
    const bool ok = graph_.ScanMapFileRoads(index, corridor);
    scanMs = platform::Clock::nowMs() - t0;
    counters.scanMs += scanMs;
    std::string line = tile + (corridor ? "\t L: " : "\t Ld: ") + std::to_string(loadMs) + "\t S: " +
                       std::to_string(scanMs) + "\t N: " + std::to_string(graph_.nodes().RouteNodeCount()) +
                       (corridor ? "\t>" : ">") + (inMemory ? "Mem" : "Load");
    RouteReport(line);
    // The scan's result is checked only after this release, so a scan that stops the build does
    // not leave its tile loaded.
    if (!inMemory) {
      files.LockMapFile(tile, false);
      files.UnloadMapFile(files.FindMapFile(tile));
    }
    if (!ok) return false;
  }
  return true;
}

// DataDir is set here as well as before each load, so it points to this folder even when the list
// is empty or all tiles are in memory.
bool RouteCorridor::LoadCorridorTiles() {
  const std::string folder = withSlash(mapSettings().Path_data1);
  engine().DataDir = folder;
  RouteReport(" Begin: Node Count=" + std::to_string(graph_.nodes().RouteNodeCount()));
  return loadTiles(corridor_, folder, true);
}

bool RouteCorridor::LoadLocalRoadTiles() {
  const std::string folder = withSlash(mapSettings().Path_states);
  engine().DataDir = folder;
  return loadTiles(county_, folder, false);
}

}  // namespace mapsearch
