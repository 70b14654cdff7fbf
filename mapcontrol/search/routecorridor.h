#pragma once
// Choosing the map tiles the detailed road graph is read from: a 401 x 401 monochrome raster of
// a band along the coarse highway route, whose black cells name the highway tiles ("G...88" of
// the highway network archive), and the county street tiles ("Y...") around both ends of the
// route. Also the loaders that read, scan and unload those tiles one at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/search/astar.h"
#include "platform/draw/gdibitmap.h"

namespace mapsearch {

class RouteCorridor {
 public:
  static constexpr int kRasterSize = 401;

  explicit RouteCorridor(RoadGraph& graph);

  // The node positions of the path (at most 5000; with fewer than 2, the two end points).
  bool CollectRoutePoints(const std::vector<RoutePathStep>& path, MapUnit firstX, MapUnit firstY, MapUnit secondX,
                          MapUnit secondY);
  const std::vector<ShapePoint>& routePoints() const { return points_; }
  int32_t RoutePointsLength() const;  // miles

  // Draws the band of the route points into the raster and lists the highway tiles under it.
  bool SampleCorridor();
  bool OnCorridor(MapUnit x, MapUnit y) const;
  // Raster cell of a map point; false outside the raster.
  bool cellOf(MapUnit x, MapUnit y, int& col, int& row) const;
  const platform::Bitmap& raster() const { return raster_; }

  bool AddCorridorTileAt(MapUnit x, MapUnit y);
  bool AddCorridorTile(const std::string& name);
  const std::vector<std::string>& corridorTiles() const { return corridor_; }

  void ClearCountyTiles() { county_.clear(); }
  bool AddCountyTilesNear(MapUnit x, MapUnit y);
  bool AddCountyTilesAlong(double x1, double y1, double x2, double y2, int depth = 0);
  const std::vector<std::string>& countyTiles() const { return county_; }
  void clearTiles() {
    corridor_.clear();
    county_.clear();
  }

  // The county tile name of a cell (quarter 0..4) and its rectangle.
  static std::string CountyTileName(int32_t col, int32_t row, int quarter, int fips);
  static void CountyTileBounds(int32_t col, int32_t row, int quarter, MapUnit& x1, MapUnit& y1, MapUnit& x2,
                               MapUnit& y2);
  static std::string CorridorTileName(int32_t col, int32_t row);

  // Reading the tiles: each lets one window message through, loads the tile unless the view
  // already holds it, scans it and unloads it again when it loaded it. False when the build had
  // to stop (the graph's failure says why).
  bool LoadCorridorTiles();
  bool LoadLocalRoadTiles();

  // Square raster frame of the last sample.
  double left = 0, bottom = 0, width = 0, height = 0;

 private:
  bool loadTiles(const std::vector<std::string>& tiles, const std::string& folder, bool corridor);

  RoadGraph& graph_;
  platform::Bitmap raster_;
  std::vector<uint8_t> black_;  // raster cells, row major, 1 = black
  std::vector<ShapePoint> points_;
  std::vector<std::string> corridor_, county_;
};

RouteCorridor& routeCorridor();

// The corridor archive's name in the data folder.
inline constexpr const char* kCorridorArchive = "mrte.zpx";

}  // namespace mapsearch
