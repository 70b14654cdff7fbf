/*
 * Keeps the shared tables of user streets and user city labels and answers searches over them. A
 * new street is collected in the edit buffer, then copied into the table with its bounding box,
 * which later feeds the zoom to the streets. Street changes raise a modified flag that decides
 * whether the user is asked to save. The start routine hooks file readers and drawing routines
 * into other parts of the engine, and the host object receives the search rows. Street numbers
 * count from 1, so street i sits at vector position i - 1.
 */
#include "mapcontrol/engine/userdata/userstreets.h"

#include <algorithm>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/userdata/streetedit.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

// Works on its own copy, so the stored name keeps its case.
ShortStr upper(ShortStr s) {
  UpperStr(s);
  return s;
}

// Refuses 0, the value for no street. DeleteLastUserStreet relies on this: with an empty table it
// passes the count 0 as the number.
bool validStreet(int i) { return i >= 1 && i <= UserStreetCount(); }

}  // namespace

UserStreetState& userStreetState() { return engine().userStreets(); }

void UserStreetsUnitStart(Engine&) {
  userStreetState() = UserStreetState{};
  StartupState& s = startupState();
  s.loadCityFile = [](const std::string& path) { LoadCityFile(path); };
  s.loadStreetFile = [](const std::string& path) { LoadStreetFile(path); };
  RenderHooks& hooks = renderer().hooks;
  hooks.drawUserCities = [](platform::Dc& dc, int32_t mode) { DrawUserCities(dc, mode); };
  hooks.drawUserStreets = [](platform::Dc& dc, int32_t mode) { DrawUserStreets(dc, mode); };
}

void UserStreetsUnitStop(Engine&) {
  // The blink ends while its flags and the selected street still exist; the steps below wipe both.
  StopBlink();
  ClearUserStreets();
  userStreetState() = UserStreetState{};
}

int UserStreetCount() { return int(userStreetState().streets.size()); }
int32_t GetStreetType() { return userStreetState().edit.NewStreetType; }
void SetStreetType(int32_t type) { userStreetState().edit.NewStreetType = type; }

int AddUserStreet() {
  UserStreetState& st = userStreetState();
  StreetEditBuffer& b = st.edit;
  // A refusal leaves the buffer untouched, so points collected against a full table are kept.
  if (int(st.streets.size()) >= UserStreetState::kMaxStreets || b.count <= 0) return 0;
  const int n = std::min(b.count, StreetEditBuffer::kMaxPoints);
  TUserStreet s;
  s.name = b.name.cutTo(UserStreetState::kNameMax);
  // The cast keeps the low eight bits: a type of 300 would be stored as 44.
  s.roadType = uint8_t(b.NewStreetType);
  s.points.assign(b.points.begin(), b.points.begin() + n);
  // The box starts at the first point, which exists because an empty buffer was refused above.
  // Points (3, 9) and (7, 2) give x 3 to 7 and y 2 to 9.
  s.minX = s.maxX = s.points[0].x;
  s.minY = s.maxY = s.points[0].y;
  for (const MapPoint& p : s.points) {
    s.minX = std::min(s.minX, p.x);
    s.maxX = std::max(s.maxX, p.x);
    s.minY = std::min(s.minY, p.y);
    s.maxY = std::max(s.maxY, p.y);
  }
  st.streets.push_back(std::move(s));
  st.UserStreetsModified = true;
  // Resetting the count is enough to empty the buffer; name and type stay for the next street.
  b.count = 0;
  return int(st.streets.size());
}

void DeleteUserStreet(int i) {
  UserStreetState& st = userStreetState();
  if (!validStreet(i)) return;
  st.streets.erase(st.streets.begin() + (i - 1));
  st.UserStreetsModified = true;
  // The selection follows its street, or goes with it.
  if (st.SelectedUserStreet == i) {
    st.SelectedUserStreet = 0;
    st.SelectedStreetVertex = 0;
  } else if (st.SelectedUserStreet > i) {
    // Deleting street 3 while 5 is selected moves the selected street to number 4. Its vertex
    // number still fits, since the street itself did not change.
    --st.SelectedUserStreet;
  }
}

void DeleteLastUserStreet() { DeleteUserStreet(UserStreetCount()); }

// Leaves the city labels and the edit buffer alone. With the flag cleared, AskSaveUserStreets has
// nothing to ask about.
void ClearUserStreets() {
  UserStreetState& st = userStreetState();
  st.streets.clear();
  st.SelectedUserStreet = 0;
  st.SelectedStreetVertex = 0;
  st.UserStreetsModified = false;
}

// Copies the street into the buffer and leaves the original in the table, so a following
// AddUserStreet appends a second street unless the original is deleted.
void EditUserStreet(int i) {
  UserStreetState& st = userStreetState();
  if (!validStreet(i)) return;
  const TUserStreet& s = st.streets[size_t(i - 1)];
  StreetEditBuffer& b = st.edit;
  b.count = int(std::min<size_t>(s.points.size(), StreetEditBuffer::kMaxPoints));
  std::copy_n(s.points.begin(), b.count, b.points.begin());
  b.name = s.name;
  b.NewStreetType = s.roadType;
}

void SetUserStreetAttr(int i, const ShortStr& name, int32_t type) {
  UserStreetState& st = userStreetState();
  if (!validStreet(i)) return;
  TUserStreet& s = st.streets[size_t(i - 1)];
  s.name = name.cutTo(UserStreetState::kNameMax);
  s.roadType = uint8_t(type);
  st.UserStreetsModified = true;
}

int AddUserCity(const ShortStr& name, const ShortStr& state, int32_t population, int32_t second, MapUnit x,
                MapUnit y) {
  UserStreetState& st = userStreetState();
  if (int(st.cities.size()) >= UserStreetState::kMaxCities) return 0;
  TUserCity c;
  c.type = uint8_t(st.edit.NewStreetType);
  c.name = name.cutTo(UserStreetState::kNameMax);
  c.state = state.cutTo(2);
  c.population = population;
  c.second = second;
  c.x = x;
  c.y = y;
  st.cities.push_back(c);
  // Labels do not raise the modified flag, so adding one does not lead to the save question.
  st.edit.count = 0;
  return int(st.cities.size());
}

void ClearStreetPoints() { userStreetState().edit.count = 0; }

// The four outputs are written only when a street with points exists; on false they keep the
// caller's values.
bool UserStreetsBox(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  const auto& streets = userStreetState().streets;
  bool any = false;
  for (const TUserStreet& s : streets) {
    if (s.points.empty()) continue;
    if (!any) {
      x1 = s.minX, y1 = s.minY, x2 = s.maxX, y2 = s.maxY;
      any = true;
      continue;
    }
    x1 = std::min(x1, s.minX);
    y1 = std::min(y1, s.minY);
    x2 = std::max(x2, s.maxX);
    y2 = std::max(y2, s.maxY);
  }
  return any;
}

void ZoomUserStreets() {
  MapUnit x1, y1, x2, y2;
  // The corners are uninitialised until UserStreetsBox returns true, so the view must not be set
  // without that test.
  if (UserStreetsBox(x1, y1, x2, y2)) SetViewExtent(x1, y1, x2, y2, 1.0);
}

void AskSaveUserStreets() {
  UserStreetState& st = userStreetState();
  MapHost* host = engine().MapObject();
  if (!host || st.streets.empty() || !st.UserStreetsModified) return;
  if (!host->askYesNo("Save User Street Mods?", " Warning!")) return;
  const std::optional<std::string> path = host->askSaveFileName("Streets (*.str)|*.str");
  // No file name means nothing is written, and the modified flag stays set.
  if (!path) return;
  if (const platform::Status saved = SaveStreetFile(*path); !saved)
    host->showMessage(ShortStr("User streets not saved: ") + saved.message());
}

void FindUserStreets(const ShortStr& text) {
  MapHost* host = engine().MapObject();
  if (!host) return;
  const ShortStr want = upper(text);
  for (const TUserStreet& s : userStreetState().streets) {
    // Matches the text anywhere in the name, ignoring case. An empty text is found in every name,
    // so it lists each street that has points.
    if (s.points.empty() || upper(s.name).view().find(want.view()) == std::string_view::npos) continue;
    host->doFind(s.name + "\tUser Defined\t\t\t\t" + RealToDecStr(s.points[0].x * kDegPerUnit) + "\t" +
                 RealToDecStr(s.points[0].y * kDegPerUnit) + "\t0");
  }
}

void ListUserCities(const ShortStr& pattern) {
  MapHost* host = engine().MapObject();
  if (!host) return;
  const ShortStr p = upper(pattern);
  // PosOf counts from 1 and gives 0 for no comma. "MAIN,IL" gives 5: the name part is the first 4
  // characters, the state part starts at offset 5, just after the comma. A space there would stay
  // in the state part.
  const int comma = PosOf(p, ",");
  const ShortStr namePart = comma ? ShortStr(p.view().substr(0, size_t(comma - 1))) : p;
  const ShortStr statePart = comma ? ShortStr(p.view().substr(size_t(comma))) : ShortStr("*");
  for (const TUserCity& c : userStreetState().cities) {
    if (!(MaskName(upper(c.state), statePart) == statePart) || !(MaskName(upper(c.name), namePart) == namePart))
      continue;
    host->doFindPlace(c.name + "\t" + c.state + "\t" + RealToStr(c.x * kDegPerUnit) + "\t" +
                      RealToStr(c.y * kDegPerUnit));
  }
}

bool NearestUserCity(MapUnit x, MapUnit y, double maxMiles, int popTest, int32_t pop, ShortStr& row, double& miles) {
  const TUserCity* best = nullptr;
  double bestMiles = maxMiles;
  for (const TUserCity& c : userStreetState().cities) {
    const double d = SphereDistance(c.x, c.y, x, y);
    const bool popOk = popTest == 1 ? c.population > pop : popTest == -1 ? c.population < pop : true;
    // Both limits are strict: a label exactly maxMiles away is refused, and of two equally near
    // labels the earlier one wins. With a limit of 10 and labels at 6, 4 and 4 miles, the best
    // distance goes from 10 to 6 to 4 and the second label is kept.
    if (d < maxMiles && popOk && d < bestMiles) {
      best = &c;
      bestMiles = d;
    }
  }
  // Without a hit, row and miles keep the caller's values.
  if (!best) return false;
  row = best->name + "\t0\t" + IntToShortStr(best->population) + "\t" + RealToDecStr(bestMiles) + "\t" +
        RealToStr(best->x * kDegPerUnit) + "," + RealToStr(best->y * kDegPerUnit);
  miles = bestMiles;
  return true;
}

}  // namespace mapengine
