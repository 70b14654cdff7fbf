/*
 * Brings the loaded map tiles in line with the current view. LoadViewData recomputes the view's
 * edges, unloads what has left the view or its zoom window, then walks the grid cells under the
 * view, first for streets and then for the other layers. Each tile is a member of an archive and
 * is loaded through loadMember, which skips tiles already registered or known to be missing. A
 * Pass carries the scale, the view rectangle and the table-full mark through these walks. The
 * state tables and tile codes used here also serve the lookups at the end.
 */
#include "mapcontrol/engine/viewload.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"

namespace mapengine {
namespace {

// Each entry is the two-digit state number, which also starts the name of the state's archive,
// followed by four two-digit base-36 numbers: first column, first row, last column and last row in
// kCellY cells. Readers must skip the empty entry.
constexpr std::array<std::string_view, 53> kStateBoxes = {
    "017Y2M8931", "",           "045N2P6537", "057E2V7U36", "064T2T5P3N", "0865376R3K", "09983J9E3N", "10913C943G",
    "118X3D8Y3D", "1280248O2O", "13862M8M31", "15041M262H", "165G3N5Z49", "177O37823O", "187Z3A893M", "19783I7S3R",
    "206R377E3H", "217U368I3E", "227G2I7X2V", "239G3Q9T44", "248Q3A943G", "25983K9J3Q", "267R3M8H46", "27763R7U4A",
    "287O2M7Z31", "297B347W3I", "305J3U6L49", "316L3G7C3Q", "3257315Q3N", "339B3P9H3X", "34923D973L", "35652P6O37",
    "368P3I9E3W", "378A2X9236", "386L3Z7849", "39893C8M3O", "406O2X7F37", "414S3N5I40", "428M3G953O", "439Q1J9Y1M",
    "449D3K9G3N", "458E2S8T32", "466L3O793Z", "477S318J36", "486D287I36", "495Q37653N", "50993P9F3W", "518D36933F",
    "529Y1JA01L", "534S3Y5H49", "548G388V3I", "557K3O8443", "565Z3K6L3W",
};

// Two letters followed by the two-digit state number. The order follows neither part, so lookups
// scan from the start; HI15 stands twice, which does no harm because both entries are the same.
constexpr std::array<std::string_view, 53> kStateCodes = {
    "TN47", "OR41", "ID16", "NC37", "VA51", "RI44", "PA42", "NY36", "SD46", "CO08", "WI55", "KS20", "TX48", "MT30",
    "AL01", "CT09", "DE10", "DC11", "FL12", "GA13", "HI15", "KY21", "IL17", "ME23", "MD24", "MA25", "IN18", "NJ34",
    "WV54", "MS28", "VT50", "MI26", "NH33", "AZ04", "SC45", "NM35", "ND38", "OH39", "AR05", "CA06", "MN27", "IA19",
    "LA22", "HI15", "NE31", "PR43", "NV32", "MO29", "VI52", "WA53", "WY56", "OK40", "UT49",
};

// In map units, with x1, y1 the south-west corner and x2, y2 the north-east one.
struct Rect {
  int32_t x1, y1, x2, y2;
};

// Shared edges count: 0 to 10 and 10 to 20 meet.
bool meets(const Rect& a, const Rect& b) { return a.x2 >= b.x1 && b.x2 >= a.x1 && a.y2 >= b.y1 && b.y2 >= a.y1; }

// An empty path stays empty; a slash added to it would turn it into the root folder.
std::string withSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

bool endsWith(const ShortStr& s, std::string_view tail) {
  const auto v = s.view();
  // The length test must come first, because the subtraction would wrap around for a string
  // shorter than the tail.
  return v.size() >= tail.size() && v.substr(v.size() - tail.size()) == tail;
}

// Upper end for the zoom windows that stay open however far the user zooms in.
double topScale() { return ScaleForMiles(0.0001); }

// One view load. Every walk is bounded by the grid, by kTileListMax tiles, and by the table of
// map files: once it is full, nothing more is walked in this pass.
struct Pass {
  double scale = 0;
  Rect view{};
  // Stays set for the rest of the pass once the table has been found full.
  bool full = false;
};

bool tableFull(Pass& pass) {
  if (mapFiles().count() >= MapFiles::kMaxFiles) pass.full = true;
  return pass.full;
}

// False when the archive is missing, found now or remembered from before: none of its members
// is then tried.
bool archivePresent(const std::string& folder, std::string_view archive) {
  ViewLoadState& st = viewLoadState();
  std::string path = folder;
  path += archive;
  // Archives and members share one set. A member's key has a '|' after the archive path, so it
  // differs from the key of the archive itself.
  if (st.missing.count(path)) {
    ++st.missesSkipped;
    return false;
  }
  std::error_code ec;
  // The error_code form does not throw on a path that cannot be examined; such a path counts as
  // missing.
  if (std::filesystem::is_regular_file(path, ec)) return true;
  st.missing.insert(std::move(path));
  return false;
}

// Loads one member of an archive in `folder` unless it is registered or was missing before;
// false once the table of map files is full.
bool loadMember(Pass& pass, const std::string& folder, std::string_view archive, const ShortStr& member) {
  if (tableFull(pass)) return false;
  MapFiles& files = mapFiles();
  // True means that the walk may go on, not that a tile was loaded: registered and missing members
  // give it too.
  if (files.FindMapFile(member.view())) return true;
  ViewLoadState& st = viewLoadState();
  std::string key = folder;
  key += archive;
  key += '|';
  key += member.view();
  if (st.missing.count(key)) {
    ++st.missesSkipped;
    return true;
  }
  Engine& e = engine();
  // The loader gets its folder through the engine's DataDir, so each load overwrites it;
  // LoadViewData puts the old value back at the end.
  e.DataDir = folder;
  e.IoError = false;
  VjkLoader& loader = vjkLoader();
  ++st.loadAttempts;
  loader.LoadMapFile(9, archive, member.view());
  // Only a member that could not be opened is remembered. After another load error it is tried
  // again in a later pass.
  if (loader.MapLoadError == MleNotOpened) st.missing.insert(std::move(key));
  // Asked again because this very load may have taken the last free entry.
  return !tableFull(pass);
}

void unloadLeft(double scale) {
  MapFiles& files = mapFiles();
  bool any = false;
  // The base map of the start-up load stays; any other entry 1 goes like the rest.
  for (int i = files.BaseMapProtected() ? 2 : 1; i <= files.count(); ++i) {
    TMapFileRec& f = files.entry(i);
    // The stored window is refreshed first, since the settings it is computed from may have
    // changed since the file was loaded. This happens for locked files too, though they are never
    // unloaded here.
    files.MapFileZoomWindow(f.name, f.windowStart, f.windowEnd);
    if (f.flags & MfLocked) continue;
    // The window includes its start and excludes its end: a file with window 2 to 8 stays at scale
    // 2 and goes at scale 8.
    if (!files.MapFileInView(i) || scale >= f.windowEnd || scale < f.windowStart) {
      files.FreeMapFilePages(i);
      // Entries are just marked here and removed after the loop, so the index i stays right while
      // walking.
      files.MarkMapFileUnload(i);
      any = true;
    }
  }
  if (any) {
    files.CompactMapFiles();
    engine().pool.EmsCompact();
  }
}

// The street tiles of one state: the Y cells of the view inside the state's box (its archive
// holds no others), at most kTileListMax cells; each cell's quarters that meet the view, then its
// main member.
bool loadStateCells(Pass& pass, const std::string& folder, std::string_view box, const Rect& stateBox) {
  const std::string fips(box.substr(0, 2));
  const std::string archive = fips + viewLoadState().DataFileExt.str();
  if (tableFull(pass)) return false;
  // A missing archive ends this state alone; the true result lets the caller go on to the next
  // one.
  if (!archivePresent(folder, archive)) return true;
  const Rect& view = pass.view;
  const Rect w{std::max(view.x1, stateBox.x1), std::max(view.y1, stateBox.y1), std::min(view.x2, stateBox.x2),
               std::min(view.y2, stateBox.y2)};
  // 64-bit arithmetic keeps the shifted coordinate from overflowing near the int32 limits.
  const int64_t c0 = (int64_t(w.x1) + kGridOriginX) / kCellY;
  const int64_t r0 = int64_t(w.y1) / kCellY;
  size_t cells = 0;
  // 1295 is 36 * 36 - 1, the largest number two base-36 digits can hold. A cell whose west edge
  // lies exactly on the right border is not walked.
  for (int64_t c = std::max<int64_t>(c0, 0); c <= 1295 && c * kCellY - kGridOriginX < w.x2; ++c) {
    for (int64_t r = std::max<int64_t>(r0, 0); r <= 1295 && r * kCellY < w.y2; ++r) {
      // The count is kept per state, and reaching the limit still returns true, so one large state
      // does not stop the others.
      if (++cells > kTileListMax) return true;
      const ShortStr tile = TileCodeOf('Y', int32_t(c), int32_t(r));
      const int32_t west = int32_t(c * kCellY - kGridOriginX), south = int32_t(r * kCellY);
      const int32_t half = kCellY / 2;
      // In the order of the member digits 1 to 4: south-west, south-east, north-west, north-east.
      const Rect quarters[4] = {{west, south, west + half, south + half},
                                {west + half, south, west + kCellY, south + half},
                                {west, south + half, west + half, south + kCellY},
                                {west + half, south + half, west + kCellY, south + kCellY}};
      for (int q = 0; q < 4; ++q) {
        if (!meets(quarters[q], view)) continue;
        // Column 10, row 37, first quarter, state 06 gives "Y0A11106": letter, column 0A, row 11,
        // quarter 1, state.
        ShortStr m = tile;
        m += char('1' + q);
        m += fips;
        if (!loadMember(pass, folder, archive, m)) return false;
      }
      // The digit 0 marks the main member, which is loaded for each walked cell whichever quarters
      // were needed.
      ShortStr main = tile;
      main += '0';
      main += fips;
      if (!loadMember(pass, folder, archive, main)) return false;
    }
  }
  return true;
}

void loadStreetTiles(Pass& pass) {
  const MapSettings& s = mapSettings();
  if (s.Path_states.empty()) return;
  const std::string folder = withSlash(s.Path_states);
  const std::string ext = viewLoadState().DataFileExt.str();
  const double scale = pass.scale;
  const Rect& view = pass.view;
  if (tableFull(pass)) return;
  // The Z tiles lie in the archive numbered 02. No entry of kStateBoxes has that number, so the
  // state walk below does not use it.
  if (scale > ScaleForMiles(16) && archivePresent(folder, "02" + ext)) {
    for (const ShortStr& t : ListTiles('Z', kCellZ, false, view.x1, view.y1, view.x2, view.y2))
      if (!loadMember(pass, folder, "02" + ext, t)) return;
  }
  const double detail = mapFiles().StreetDetailScale;
  // The first test is strict: at exactly the 2-mile scale no state cells are loaded.
  if (!(scale > ScaleForMiles(2) && scale >= detail)) return;
  for (std::string_view box : kStateBoxes) {
    if (box.empty()) continue;
    const int fips = (box[0] - '0') * 10 + (box[1] - '0');
    Rect b{};
    // State boxes may overlap, so a cell near a border can be tried in several archives; the state
    // number at the end of the member name keeps the tiles apart.
    if (!StateBox(fips, b.x1, b.y1, b.x2, b.y2) || !meets(b, view)) continue;
    if (!loadStateCells(pass, folder, box, b)) return;
  }
}

void loadLayers(Pass& pass) {
  const MapSettings& s = mapSettings();
  MapFiles& files = mapFiles();
  const double scale = pass.scale;
  const Rect& view = pass.view;
  auto window = [&](std::string_view name, double& start, double& end) {
    // These wide limits stand when the zoom rule has nothing for the name, as it then leaves both
    // values alone.
    start = 0;
    end = std::numeric_limits<double>::max();
    files.MapFileZoomWindow(ShortStr(name), start, end);
  };
  // Loads every tile of a list as the member tile + suffix of an archive; false once the table
  // is full.
  auto loadList = [&](const std::string& folder, std::string_view archive, const std::vector<ShortStr>& tiles,
                      std::string_view suffix) {
    if (tableFull(pass)) return false;
    if (!archivePresent(folder, archive)) return true;
    for (const ShortStr& t : tiles)
      if (!loadMember(pass, folder, archive, t + suffix)) return false;
    return true;
  };
  double start, end;
  if (!s.Path_data1.empty()) {
    const std::string folder = withSlash(s.Path_data1);
    // The zoom rule looks at the letter and, for M, the last two digits, so a made-up name such as
    // Q00 can stand for the whole layer.
    window("Q00", start, end);
    if (scale >= start &&
        !loadList(folder, "MXtra.zpx", ListTiles('Q', kCellQ, false, view.x1, view.y1, view.x2, view.y2), "00"))
      return;
    window("G99", start, end);
    // The highway grid is the one with shifted rows. A false result from loadList means the table
    // is full, so the remaining layers are given up as well.
    if (files.layers.highways && scale >= start && scale < end &&
        !loadList(folder, "mrte.zpx", ListTiles('G', kCellG, true, view.x1, view.y1, view.x2, view.y2), ""))
      return;
    const double base = files.StreetDetailScale / viewLoadState().LayerDivisor;
    if (scale >= base / 4) {
      // Listed once for the five archives below, which share the same M cells and differ in the
      // two digits appended to the tile code.
      const auto tiles = ListTiles('M', kCellM, false, view.x1, view.y1, view.x2, view.y2);
      struct Layer {
        const char* archive;
        const char* digits;
        bool on;
        bool bounded;  // start <= scale < end, else scale >= start
      };
      const Layer layers[] = {
          {"mhydro.zpx", "94", files.layers.hydrography, true}, {"mstate.zpx", "95", files.layers.states, false},
          {"Mcity.zpx", "98", files.layers.cities, false},      {"Mair.zpx", "97", files.layers.airports, false},
          {"Mcnty.zpx", "93", files.layers.counties, true},
      };
      for (const Layer& l : layers) {
        window(std::string("M") + l.digits, start, end);
        if (!l.on || scale < start || (l.bounded && scale >= end)) continue;
        if (!loadList(folder, l.archive, tiles, l.digits)) return;
      }
    }
  }
  if (!s.Path_data2.empty()) {
    window("M96", start, end);
    // Landmarks take their zoom window from the M96 rule, but their tiles come from the U grid, so
    // street detail must be reached as well.
    if (files.layers.landmarks && scale >= start && scale >= files.StreetDetailScale) {
      loadList(withSlash(s.Path_data2), "Mland.zpx", ListTiles('U', kCellU, false, view.x1, view.y1, view.x2, view.y2),
               "96");
    }
  }
}

}  // namespace

ViewLoadState& viewLoadState() { return engine().viewLoad(); }

// Column and row must lie in 0..1295 to fit two base-36 digits each; both grid walks in this code
// keep to that.
ShortStr TileCodeOf(char letter, int32_t column, int32_t row) {
  ShortStr s;
  s += letter;
  s += IntToBase36(column);
  s += IntToBase36(row);
  return s;
}

// Goes column by column, each from south to north. With size 100, no shift and y from 250 to 400
// it lists rows 2 and 3; row 4 starts at 400 and is left out. When max is reached, the tiles found
// so far are returned.
std::vector<ShortStr> ListTiles(char letter, int32_t size, bool shiftedRows, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, size_t max) {
  std::vector<ShortStr> out;
  const int64_t shift = shiftedRows ? kHighwayGridShiftY : 0;
  const int64_t c0 = (int64_t(x1) + kGridOriginX) / size;
  const int64_t r0 = (int64_t(y1) + shift) / size;
  // Columns and rows outside 0..1295 have no tile code: they are not walked.
  for (int64_t c = std::max<int64_t>(c0, 0); c <= 1295 && c * size - kGridOriginX < x2; ++c) {
    for (int64_t r = std::max<int64_t>(r0, 0); r <= 1295 && r * size - shift < y2; ++r) {
      if (out.size() >= max) return out;
      out.push_back(TileCodeOf(letter, int32_t(c), int32_t(r)));
    }
  }
  return out;
}

void InstallZoomWindows() {
  // Computed afresh on each call, so a changed detail scale, divisor or TigerMiles takes effect
  // without installing the rule again.
  mapFiles().zoomWindow = [](const ShortStr& name, double& start, double& end) {
    const MapFiles& f = mapFiles();
    const double detail = f.StreetDetailScale;
    const double base = detail / viewLoadState().LayerDivisor;
    const double top = topScale();
    const double tiger = ScaleForMiles(f.TigerMiles);
    switch (name.at1(1)) {
      case 'Z': start = ScaleForMiles(16); end = top; break;
      case 'U':
      case 'X':
      case 'Y': start = detail; end = top; break;
      case 'Q': start = tiger; end = top; break;
      // Ends exactly where the Q window starts, so with half-open windows one layer takes over
      // from the other without a gap.
      case 'G': start = ScaleForMiles(25); end = tiger; break;
      case 'M':
        // The last two digits name the layer. With a detail scale of 8 and a divisor of 4, base is
        // 2: layers 93 to 95 start at 1, and 96 and 97 start at 8.
        if (endsWith(name, "93") || endsWith(name, "94")) {
          start = base / 2;
          end = tiger;
        } else if (endsWith(name, "95")) {
          start = base / 2;
          end = top;
        } else if (endsWith(name, "96") || endsWith(name, "97")) {
          start = base * 4;
          end = top;
        } else if (endsWith(name, "98")) {
          start = ScaleForMiles(30);
          end = top;
        } else {
          start = base;
          end = top;
        }
        break;
      default: break;
    }
  };
}

// Needed when files were added under unchanged paths; without it their tiles would still be
// skipped as missing.
void ForgetMissingTiles() { viewLoadState().missing.clear(); }

void LoadViewData(double scale) {
  ViewLoadState& st = viewLoadState();
  // A call that comes in while a load is running, for instance from one of the callbacks, returns
  // at once instead of changing the table in the middle of a walk.
  if (st.running) return;
  st.running = true;
  if (st.clearLabelQueues) st.clearLabelQueues();
  MapFiles& files = mapFiles();
  // Must happen before unloadLeft and loadLayers, which both ask for zoom windows.
  if (!files.zoomWindow) InstallZoomWindows();

  // Misses are remembered for the data paths they were found under.
  const MapSettings& s = mapSettings();
  // The line breaks keep the parts apart: "a" with "bc" gives another key than "ab" with "c".
  const std::string paths = s.Path_states + '\n' + s.Path_data1 + '\n' + s.Path_data2 + '\n' + st.DataFileExt.str();
  if (paths != st.missingPaths) {
    st.missing.clear();
    st.missingPaths = paths;
  }

  // A view whose scale or aspect is not a finite positive number cannot be recomputed; the walks
  // below stay bounded whatever rectangle it holds.
  TViewRec& v = CurView();
  if (std::isfinite(v.ScaleX) && v.ScaleX > 0 && std::isfinite(v.Aspect) && v.Aspect > 0) {
    v.ScaleY = v.ScaleX / v.Aspect;
    int32_t w = 0, h = 0;
    // Adding 0.5 before the cut rounds to the nearest unit: 800 pixels at 3 pixels per unit are
    // 266.67 units, so the view becomes 267 wide. The sums are tested in 64 bits; if an edge would
    // not fit int32, Right and Top keep their old values.
    if (truncToInt32(v.DrawWidth / v.ScaleX + 0.5, &w) && truncToInt32(v.DrawHeight / v.ScaleY + 0.5, &h) &&
        int64_t(v.Left) + w <= std::numeric_limits<int32_t>::max() &&
        int64_t(v.Bottom) + h <= std::numeric_limits<int32_t>::max()) {
      v.Right = v.Left + w;
      v.Top = v.Bottom + h;
    } else {
      NoteError();
    }
  } else {
    NoteError();
  }

  const std::string dataDir = engine().DataDir;
  if (std::isfinite(scale)) {
    // Unloading first frees entries in the table of map files for the tiles loaded below.
    unloadLeft(scale);
    // Set after unloadLeft, which still worked with the previous value; the loads below use this
    // one.
    files.StreetDetailScale = ScaleForMiles(2);
    Pass pass;
    pass.scale = scale;
    files.ViewTestRect(pass.view.x1, pass.view.y1, pass.view.x2, pass.view.y2);
    // Streets go first, so when entries run short it is the other layers that are left out.
    loadStreetTiles(pass);
    loadLayers(pass);
  } else {
    NoteError();
  }
  if (st.flushLabelQueues) st.flushLabelQueues();
  engine().DataDir = dataDir;
  // Must be reached on each way through, or later calls would return at the guard above.
  st.running = false;
}

const std::array<std::string_view, 53>& StateBoxes() { return kStateBoxes; }
const std::array<std::string_view, 53>& StateCodes() { return kStateCodes; }

// The outputs are written only when the number is found. The stored last column and row belong to
// the box, hence the extra cell on the east and north: columns 5 to 7 span three cells.
bool StateBox(int fips, MapUnit& west, MapUnit& south, MapUnit& east, MapUnit& north) {
  if (fips < 0 || fips > 99) return false;
  const char code[2] = {char('0' + fips / 10), char('0' + fips % 10)};
  for (std::string_view b : kStateBoxes) {
    if (b.size() != 10 || b[0] != code[0] || b[1] != code[1]) continue;
    const int32_t c1 = Base36ToInt(ShortStr(b.substr(2, 2))), r1 = Base36ToInt(ShortStr(b.substr(4, 2)));
    const int32_t c2 = Base36ToInt(ShortStr(b.substr(6, 2))), r2 = Base36ToInt(ShortStr(b.substr(8, 2)));
    west = c1 * kCellY - kGridOriginX;
    south = r1 * kCellY;
    east = c2 * kCellY - kGridOriginX + kCellY;
    north = r2 * kCellY + kCellY;
    return true;
  }
  return false;
}

bool StateBoxNear(int fips, MapUnit x, MapUnit y, double dx, double dy) {
  MapUnit w, s, e, n;
  if (!StateBox(fips, w, s, e, n)) return false;
  // The margins are 64-bit, so widening the box cannot overflow.
  const int64_t mx = SafeRound(dx), my = SafeRound(dy);
  return x >= w - mx && x <= e + mx && y >= s - my && y <= n + my;
}

// Tests the box, not the outline of the state, so a point near a border can be in several states
// at once.
bool StateListHasPoint(int fips, MapUnit x, MapUnit y) { return StateBoxNear(fips, x, y, 0, 0); }

// Skips the letter and uses the kCellY grid whatever the letter is. The outputs come in the order
// west, north, east, south, unlike those of StateBox.
void DecodeTileBox(const ShortStr& code, MapUnit& west, MapUnit& north, MapUnit& east, MapUnit& south) {
  // Clamping the position keeps substr from throwing on a code that is too short.
  const int32_t col = Base36ToInt(ShortStr(code.view().substr(std::min(1, code.size()), 2)));
  const int32_t row = Base36ToInt(ShortStr(code.view().substr(std::min(3, code.size()), 2)));
  west = col * kCellY - kGridOriginX;
  east = west + kCellY;
  south = row * kCellY;
  north = south + kCellY;
}

// Looks at the first two characters only, so "06037" gives "CA". Shorter or unknown input gives an
// empty string.
ShortStr StateAbbrOfFips(const ShortStr& fips) {
  const ShortStr f = fips.cutTo(2);
  if (f.size() != 2) return {};
  for (std::string_view c : kStateCodes)
    if (c.substr(2, 2) == f.view()) return ShortStr(c.substr(0, 2));
  return {};
}

// The match is case-sensitive: "CA" gives 6, while "ca" gives 0, the value for not found.
int FipsOfStateAbbr(std::string_view abbr) {
  for (std::string_view c : kStateCodes)
    if (abbr.size() == 2 && c.substr(0, 2) == abbr) return (c[2] - '0') * 10 + (c[3] - '0');
  return 0;
}

}  // namespace mapengine
