#pragma once
// Earth-centred, earth-fixed X, Y, Z (metres, WGS 84) to latitude, longitude (degrees) and the
// height above the ellipsoid (metres), by Bowring's closed form.
namespace recorder {

struct Geodetic {
  double latitude = 0;
  double longitude = 0;
  double height = 0;
};

Geodetic EcefToGeodetic(double x, double y, double z);

}  // namespace recorder
