#pragma once
// The map extent that the heading marker places points in: the longitudes of the window's left
// and right edges and the latitudes of its bottom and top, in degrees. The viewer's map-control
// wrapper answers them from the control; tests answer them from a fixed extent.

namespace viewer {

class MapExtents {
 public:
  virtual ~MapExtents() = default;
  virtual double LonLeft() = 0;
  virtual double LonRight() = 0;
  virtual double LatBottom() = 0;
  virtual double LatTop() = 0;
};

}  // namespace viewer
