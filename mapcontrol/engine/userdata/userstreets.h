#pragma once
// What the user adds on top of the map data: user streets (polylines of at most 50 points with a
// name and a road type, drawn like map streets) and user city labels (named points with a state
// and a population, drawn like place labels). The tables live for the process and are shared by
// every control; loading adds to what is there.
//
// Streets are drawn with the mouse through the edit buffer (streetedit.h) or read from ".str"
// files, city labels from "Autoload.cty" (streetfiles.h). User streets join the street search,
// user cities the city list and the closest-place search (the search rows below).
#include <array>
#include <cstdint>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

struct MapPoint {
  MapUnit x = 0, y = 0;
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// Road type of a one-point entry: a label read from a "CTY " line of a street file.
inline constexpr uint8_t kLabelRoadType = 15;

struct TUserStreet {
  uint8_t roadType = 0;  // the feature code it is drawn with
  ShortStr name;         // at most 40 characters
  MapUnit minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::vector<MapPoint> points;  // 1..50
};

struct TUserCity {
  uint8_t type = 0;  // the road type current when it was added (15 from a city file)
  ShortStr name;     // at most 40 characters
  ShortStr state;    // at most 2 characters
  int32_t population = 0;
  int32_t second = 0;  // the entry's second number, kept
  MapUnit x = 0, y = 0;
};

struct StreetEditBuffer {
  static constexpr int kMaxPoints = 50;
  std::array<MapPoint, kMaxPoints> points{};
  int count = 0;
  ShortStr name;  // at most 40 characters
  int32_t NewStreetType = 50;  // the road type of new streets
};

struct UserStreetState {
  static constexpr int kMaxStreets = 50000;
  static constexpr int kMaxCities = 1000;
  static constexpr int kNameMax = 40;

  std::vector<TUserStreet> streets;  // UserStreets, 1-based in the operations
  std::vector<TUserCity> cities;     // UserCities
  StreetEditBuffer edit;

  // Set by every change to the streets (add, delete, rename, a moved vertex); cleared by loading,
  // saving and clearing.
  bool UserStreetsModified = false;
  bool SnapToStreets = true;
  bool OrthoMode = false;
  int32_t SelectedUserStreet = 0;    // 0: none
  int32_t SelectedStreetVertex = 0;  // 1-based vertex of the selected street, 0: none
  ShortStr HitName;                  // the name of the street the last hit test found

  // Editing state: the rubber band's last pointer position, the snap circle's (-1, -1: none),
  // and the blink.
  int32_t bandX = 0, bandY = 0;
  int32_t snapX = -1, snapY = -1;
  bool blinking = false;
  bool blinkShown = false;  // the street is drawn inverted right now
};

UserStreetState& userStreetState();

class Engine;
// Unit "MkStreet": empty tables and buffer; installs the start-up load's readers of
// "Autoload.cty" and "Autoload.str". Its stop ends the blink and clears the tables.
void UserStreetsUnitStart(Engine& e);
void UserStreetsUnitStop(Engine& e);

// Table operations (street and city indexes are 1-based).
int UserStreetCount();
int32_t GetStreetType();
void SetStreetType(int32_t type);
// Appends the edit buffer as a street and empties its points; the new count, or 0 when 50000
// streets exist or the buffer holds no point.
int AddUserStreet();
void DeleteUserStreet(int i);
// Deletes the last street when there is one.
void DeleteLastUserStreet();
void ClearUserStreets();
void EditUserStreet(int i);
void SetUserStreetAttr(int i, const ShortStr& name, int32_t type);
// Appends a label (state cut to 2 characters, type = the current road type) and empties the edit
// buffer's points; the new count, or 0 when 1000 exist.
int AddUserCity(const ShortStr& name, const ShortStr& state, int32_t population, int32_t second, MapUnit x,
                MapUnit y);
void ClearStreetPoints();
// The bounding box of all user street points; false when there is none.
bool UserStreetsBox(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2);
// Fits the view to that box (factor 1); nothing without points.
void ZoomUserStreets();

// Asked when the control goes away: with streets changed since they were last loaded or saved,
// "Save User Street Mods?" and, on Yes, a file to save them to. A failed save is shown.
void AskSaveUserStreets();

// Search rows. Street hits (DoFind): name, "User Defined", four empty fields, lon, lat of the
// first point and distance 0. City rows (DoFindPlace): name, state, lon, lat.
void FindUserStreets(const ShortStr& text);
void ListUserCities(const ShortStr& pattern);
// The nearest label within maxMiles passing the population test (1: above pop, -1: below, 0: any):
// true with its row "name TAB 0 TAB population TAB miles TAB lon,lat" and its distance.
bool NearestUserCity(MapUnit x, MapUnit y, double maxMiles, int popTest, int32_t pop, ShortStr& row, double& miles);

}  // namespace mapengine
