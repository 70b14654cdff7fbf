/*
 * Turns map data sets into a folder of map archives, a configuration file, name tables and a
 * manifest. writeDataFolder merges the sets into layers and hands them to resourceArchive,
 * streetArchive and layerArchive, which gather features into Member buckets. buildStream encodes a
 * bucket, and writeArchive packs the results and adds their lines to the shared manifest once the
 * file is on disc. The steps run in a fixed order and the first failure ends the run, leaving the
 * files already written in place. Streets skip the merge, because their archives are made state by
 * state from the sets themselves.
 */
#include "syntheticwriter.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/nametables.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkwriter.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapbuild {
namespace {

using mapengine::VjkAddress;
using mapengine::VjkWriter;

// Starts inside out, with the low sides at the maximum and the high sides at the minimum, so the
// first point added sets all four sides. Testing x alone is enough for empty(), since a point
// always widens x and y together.
struct Box {
  int32_t w = INT32_MAX, s = INT32_MAX, e = INT32_MIN, n = INT32_MIN;
  bool empty() const { return w > e; }
  void add(const MapPoint& p) {
    w = std::min(w, p.x);
    e = std::max(e, p.x);
    s = std::min(s, p.y);
    n = std::max(n, p.y);
  }
  // An empty box must be skipped here: its corners are the extreme 32-bit values and would stretch
  // this box over the whole range.
  void add(const Box& b) {
    if (b.empty()) return;
    add(MapPoint{b.w, b.s});
    add(MapPoint{b.e, b.n});
  }
};

// An empty point list gives an empty box, which tilesOf answers with no tiles, so a feature
// without points drops out of the layers.
Box boxOf(const std::vector<MapPoint>& pts) {
  Box b;
  for (const MapPoint& p : pts) b.add(p);
  return b;
}

// The content of one map stream.
struct Member {
  std::string county, place;  // header labels (x = 0)
  std::vector<MapFeature> lines;
  std::vector<MapLabel> places;    // place texts (kind 4)
  std::vector<MapLabel> labels;    // labels (kind 25)
};

struct Built {
  std::vector<uint8_t> bytes;
  size_t records = 0;
  Box extent;
};

// Takes 64 bits because the difference of two 32-bit coordinates can itself be too large for 32
// bits.
bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }

// Neighbouring pieces share their joining point, so the drawn line has no gap. A line of 4501
// points has 4500 steps and becomes three polylines, starting at points 0, 2000 and 4000. Each
// piece carries the full address range of the line, and a line of fewer than two points writes
// nothing.
void writePolyline(VjkWriter& w, const MapFeature& f, int zipIndex) {
  VjkAddress a;
  // A line whose two house numbers are both 0 keeps the default address, and its ZIP index is then
  // not passed on either. The index fits the 8-bit flags because buildStream cuts its ZIP list at
  // 255 entries.
  if (f.fromAddr || f.toAddr) {
    a.encoding = VjkAddress::Long32;
    a.start = f.fromAddr;
    a.end = f.toAddr;
    a.flags = uint8_t(zipIndex);
  }
  // Pieces of at most 2000 steps; a step too long for 16 bits makes the piece 32-bit.
  size_t first = 0;
  while (first + 1 < f.points.size()) {
    const size_t last = std::min(f.points.size() - 1, first + 2000);
    std::vector<std::pair<int32_t, int32_t>> steps;
    bool small = true;
    for (size_t i = first + 1; i <= last; ++i) {
      // Widened before subtracting, so that fits16 sees the true difference and not one that has
      // wrapped round.
      const int64_t dx = int64_t(f.points[i].x) - f.points[i - 1].x, dy = int64_t(f.points[i].y) - f.points[i - 1].y;
      small = small && fits16(dx) && fits16(dy);
      steps.emplace_back(int32_t(dx), int32_t(dy));
    }
    w.polyline(small ? 13 : 12, a, true, f.points[first].x, f.points[first].y, steps);
    first = last;
  }
}

// Encodes one member in an order that matters: extent, name texts, county and place labels, ZIP
// list, lines, then place texts and labels. Lines refer back to names and ZIP codes by position,
// so both lists must be complete before the first line is written. The fallback box widens the
// extent; an empty one leaves it to the data.
Built buildStream(const Member& m, int16_t version, const Box& fallback) {
  Built out;
  for (const MapFeature& f : m.lines) out.extent.add(boxOf(f.points));
  for (const MapLabel& l : m.places) out.extent.add(l.at);
  for (const MapLabel& l : m.labels) out.extent.add(l.at);
  // A tile's extent covers its cell, so that the view loader keeps a tile as long as its cell is in view.
  out.extent.add(fallback);
  VjkWriter w(0, version, 1);
  // A stream without data has no extent (the file then counts as always in view).
  if (out.extent.empty()) out.extent = Box{0, 0, 0, 0};
  else w.blockExtent(out.extent.w, out.extent.e, out.extent.s, out.extent.n);
  // The names first, so that a name reference is its name's position.
  std::vector<std::string> names;
  // Maps a name to its position counted from 1, taken as the list's size just after the name is
  // added. Names A, B, A give A = 1 and B = 2; the repeat is skipped, so a text is written once
  // however many lines bear it.
  std::map<std::string, int> nameIndex;
  for (const MapFeature& f : m.lines) {
    if (f.name.empty() || nameIndex.count(f.name)) continue;
    names.push_back(f.name);
    nameIndex[f.name] = int(names.size());
  }
  for (const std::string& n : names) w.text(n);
  // Both header labels sit at 0, 0 and differ by feature code, 5 for the county and 6 for the
  // place. The index tool's readDataFolder recognises them by x = 0 and these codes, and relies on
  // meeting them before the lines they describe.
  if (!m.county.empty()) {
    w.featureCode(5);
    w.label(87, 0, 0, m.county);
  }
  if (!m.place.empty()) {
    w.featureCode(6);
    w.label(87, 0, 0, m.place);
  }
  // Holds the distinct ZIP codes in order of first appearance. A ZIP of 0 means the line has none
  // and is not listed.
  std::vector<int32_t> zips;
  for (const MapFeature& f : m.lines)
    if (f.zip && std::find(zips.begin(), zips.end(), f.zip) == zips.end()) zips.push_back(f.zip);
  // An index into this list has to fit one byte, with 0 kept for no ZIP. Lines whose ZIP falls
  // beyond the first 255 are still written, but with index 0.
  if (zips.size() > 255) zips.resize(255);
  if (!zips.empty()) w.values(zips);
  // Unnamed lines first, then one group per name ended by a separator.
  std::vector<const MapFeature*> order;
  // The pointers refer to the caller's line list, which does not change while they are in use.
  // Within the unnamed group and within each name the lines keep their given order, which the base
  // map uses to put its areas before its outlines.
  for (const MapFeature& f : m.lines)
    if (f.name.empty()) order.push_back(&f);
  for (const std::string& n : names)
    for (const MapFeature& f : m.lines)
      if (f.name == n) order.push_back(&f);
  int code = -1;
  std::string current;
  bool open = false;
  for (const MapFeature* f : order) {
    // The second test covers a first line without a name: it equals the initial empty name, so a
    // plain comparison would not mark the group as open. One unnamed line, two of A and one of B
    // come out as line, ref A, line, line, separator, ref B, line, separator.
    if (f->name != current || (f->name.empty() && !open)) {
      if (open && !current.empty()) w.separator();
      current = f->name;
      open = true;
      if (!current.empty()) w.nameRef(nameIndex[current]);
    }
    // The feature code carries over from one name group to the next and is written again just
    // where it changes.
    if (f->code != code) {
      code = f->code;
      w.featureCode(uint8_t(code));
    }
    // The position is passed on counted from 1, so the second ZIP in the list gives 2. A ZIP cut
    // from the list is not found and gives 0.
    const auto z = std::find(zips.begin(), zips.end(), f->zip);
    writePolyline(w, *f, f->zip && z != zips.end() ? int(z - zips.begin()) + 1 : 0);
  }
  // Inside the loop a named group is closed by the line that starts the next one; the last group
  // has no such line and is closed here.
  if (open && !current.empty()) w.separator();
  for (const MapLabel& l : m.places) {
    w.featureCode(uint8_t(l.code));
    w.place(l.at.x, l.at.y, 0, 0, 0, l.name);
  }
  for (const MapLabel& l : m.labels) {
    w.featureCode(uint8_t(l.code));
    w.label(87, l.at.x, l.at.y, l.name);
  }
  // The count is the writer's own record of what a load should produce, and it goes into the
  // manifest beside the extent.
  out.records = w.expected().size();
  out.bytes = w.bytes();
  return out;
}

struct ArchiveOut {
  std::vector<mapengine::ArchiveMemberInput> members;
  std::vector<std::string> manifest;
};

// The manifest line gives archive, member, record count and then the extent as west, south, east,
// north. That is a different order from blockExtent, which takes west, east, south, north.
void addMember(ArchiveOut& a, const std::string& archive, const std::string& name, const Built& b, int method) {
  a.members.push_back({name, b.bytes, method});
  a.manifest.push_back(archive + " " + name + " " + std::to_string(b.records) + " " + std::to_string(b.extent.w) + " " +
                       std::to_string(b.extent.s) + " " + std::to_string(b.extent.e) + " " + std::to_string(b.extent.n));
}

// The folder must end with a slash, since the file name is simply appended to it. The members are
// moved out of the argument, so it can't be written a second time.
platform::Status writeArchive(const std::string& folder, const std::string& name, ArchiveOut& a,
                              mapengine::ArchiveForm form, std::vector<std::string>& manifest) {
  // An archive without members is a success that writes no file, so a layer with no features is
  // simply absent from the folder.
  if (a.members.empty()) return {};
  auto bytes = mapengine::buildArchive(std::move(a.members), form);
  if (!bytes) return bytes.status();
  if (auto s = platform::writeFileAtomic(folder + name, std::span<const uint8_t>(*bytes)); !s) return s;
  // Copied over after the write has succeeded, so the manifest lists no member of an archive that
  // failed.
  manifest.insert(manifest.end(), a.manifest.begin(), a.manifest.end());
  return {};
}

// The tiles of a grid that a box meets (all of them, no cap).
std::vector<std::pair<int32_t, int32_t>> tilesOf(const Box& b, int32_t size, bool shifted) {
  // With a cell size of 100 and no shift, a box from y = 150 to y = 200 meets rows 1 and 2: the
  // loop starts at 150 / 100 = 1 and still accepts row 2, whose south edge of 200 lies on the
  // box's north side. Columns are counted from the grid origin in the same way. Cells outside 0 to
  // 1295 are dropped.
  std::vector<std::pair<int32_t, int32_t>> out;
  if (b.empty()) return out;
  const int64_t shift = shifted ? mapengine::kHighwayGridShiftY : 0;
  for (int64_t c = (int64_t(b.w) + mapengine::kGridOriginX) / size; c * size - mapengine::kGridOriginX <= b.e; ++c)
    for (int64_t r = (int64_t(b.s) + shift) / size; r * size - shift <= b.n; ++r)
      if (c >= 0 && c <= 1295 && r >= 0 && r <= 1295) out.emplace_back(int32_t(c), int32_t(r));
  return out;
}

std::string tileName(char letter, int32_t c, int32_t r) { return mapengine::TileCodeOf(letter, c, r).str(); }

// The reverse of tilesOf: gives the ground a cell covers. Size and shift must be those the tile
// was chosen with, or the extent written for the tile would lie beside its data. With size 100 and
// no shift, row 2 runs from 200 to 300.
Box cellBox(int32_t c, int32_t r, int32_t size, bool shifted) {
  const int32_t shift = shifted ? mapengine::kHighwayGridShiftY : 0;
  Box b;
  b.add(MapPoint{c * size - mapengine::kGridOriginX, r * size - shift});
  b.add(MapPoint{(c + 1) * size - mapengine::kGridOriginX, (r + 1) * size - shift});
  return b;
}

// A layer archive: every feature goes to each tile its box meets.
platform::Status layerArchive(const std::string& folder, const std::string& archive, char letter, int32_t size,
                              bool shifted, const std::string& suffix, const std::vector<MapFeature>& lines,
                              const std::vector<MapLabel>& places, const std::vector<MapLabel>& labels, int method,
                              std::vector<std::string>& manifest) {
  // A tile comes into being when the first feature lands in it, and the ordered key puts the
  // members in column order, then row order. Lines are copied whole into each tile their box
  // meets, without clipping, so a tile may hold a line that only its box touches.
  std::map<std::pair<int32_t, int32_t>, Member> tiles;
  for (const MapFeature& f : lines)
    for (const auto& t : tilesOf(boxOf(f.points), size, shifted)) tiles[t].lines.push_back(f);
  // A text's box is a single point, so it lands in one tile at most, even on a cell border.
  for (const MapLabel& l : places)
    for (const auto& t : tilesOf(boxOf({l.at}), size, shifted)) tiles[t].places.push_back(l);
  for (const MapLabel& l : labels)
    for (const auto& t : tilesOf(boxOf({l.at}), size, shifted)) tiles[t].labels.push_back(l);
  ArchiveOut a;
  for (const auto& [t, m] : tiles)
    addMember(a, archive, tileName(letter, t.first, t.second) + suffix,
              buildStream(m, 131, cellBox(t.first, t.second, size, shifted)), method);
  return writeArchive(folder, archive, a, mapengine::ArchiveForm::MapArchive, manifest);
}

// Splits a line into two-point pieces, sharing its address range out along them.
std::vector<MapFeature> pieces(const MapFeature& f) {
  // A line with fewer than two points gives no pieces. A range of 100 to 200 over four pieces
  // becomes 100 to 125, 125 to 150, 150 to 175 and 175 to 200; a piece starts at the number where
  // the one before it ended.
  std::vector<MapFeature> out;
  const size_t k = f.points.size() < 2 ? 0 : f.points.size() - 1;
  for (size_t i = 0; i < k; ++i) {
    MapFeature p = f;
    p.points = {f.points[i], f.points[i + 1]};
    if (k > 1 && (f.fromAddr || f.toAddr)) {
      // The span is negative when the numbers fall along the line, and the same formula then
      // counts downwards. Shares are cut to whole numbers towards zero.
      const double span = double(f.toAddr) - f.fromAddr;
      p.fromAddr = f.fromAddr + int32_t(span * double(i) / double(k));
      p.toAddr = f.fromAddr + int32_t(span * double(i + 1) / double(k));
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Streets and highways are split into two-point pieces, and a piece goes to a single member,
// chosen by its midpoint. Water, parks and airports are not split: they go whole into member 0 of
// each tile their box meets. The member key is column, row and quarter, with 0 for those areas.
platform::Status streetArchive(const std::vector<const MapDataSet*>& sets, const std::string& folder, int method,
                               std::vector<std::string>& manifest) {
  // One archive a state; the data sets of one state share it, each tile labelled with the county
  // and place of the set whose data it holds first.
  std::map<int, std::map<std::tuple<int32_t, int32_t, int>, Member>> states;
  for (const MapDataSet* d : sets) {
    auto& members = states[d->fips];
    // Returns the member for a key, creating it if needed. The labels are set only while the
    // member has neither lines nor labels, so a later set of the same state adds its lines without
    // relabelling the tile.
    auto into = [&](std::tuple<int32_t, int32_t, int> key) -> Member& {
      Member& m = members[key];
      if (m.lines.empty() && m.county.empty() && m.place.empty()) {
        m.county = d->county;
        m.place = d->place;
      }
      return m;
    };
    auto place = [&](const MapFeature& f) {
      for (const MapFeature& p : pieces(f)) {
        // The two coordinates are added in 64 bits, as their sum can pass the 32-bit range before
        // it is halved.
        const int64_t mx = (int64_t(p.points[0].x) + p.points[1].x) / 2, my = (int64_t(p.points[0].y) + p.points[1].y) / 2;
        const int32_t c = int32_t((mx + mapengine::kGridOriginX) / mapengine::kCellY), r = int32_t(my / mapengine::kCellY);
        // Quarters count 1 south-west, 2 south-east, 3 north-west and 4 north-east: the east half
        // adds 1 and the north half adds 2. A midpoint exactly on a middle line stays in the west
        // or south half.
        int q = 1;
        if (mx - (int64_t(c) * mapengine::kCellY - mapengine::kGridOriginX) > mapengine::kCellY / 2) q += 1;
        if (my - int64_t(r) * mapengine::kCellY > mapengine::kCellY / 2) q += 2;
        into({c, r, q}).lines.push_back(p);
      }
    };
    for (const MapFeature& f : d->streets) place(f);
    for (const MapFeature& f : d->highways) place(f);
    for (const auto* group : {&d->water, &d->parks, &d->airports})
      for (const MapFeature& f : *group)
        for (const auto& t : tilesOf(boxOf(f.points), mapengine::kCellY, false)) into({t.first, t.second, 0}).lines.push_back(f);
  }
  for (auto& [state, members] : states) {
    ArchiveOut a;
    // State 6 gives the archive 06.AEF. A member name is the tile code, one quarter digit from 0
    // to 4 and the same two state digits.
    const std::string fips = platform::cformat("%02d", state);
    const std::string archive = fips + ".AEF";
    for (auto& [key, m] : members) {
      const auto [c, r, q] = key;
      addMember(a, archive, tileName('Y', c, r) + char('0' + q) + fips,
                buildStream(m, 401, cellBox(c, r, mapengine::kCellY, false)), method);
    }
    if (auto s = writeArchive(folder, archive, a, mapengine::ArchiveForm::MapArchive, manifest); !s) return s;
  }
  return {};
}

// Packs one stream into a plain zip of its own. The empty fallback box makes the extent that of
// the data alone, and since the member is added in any case, the archive is written even without
// data, with an extent of four zeros.
platform::Status resourceArchive(const std::string& folder, const std::string& type, const Member& m, int method,
                                 std::vector<std::string>& manifest) {
  ArchiveOut a;
  const Built b = buildStream(m, 131, Box{});
  a.members.push_back({type + ".VJK", b.bytes, method});
  a.manifest.push_back(type + ".ZIP " + type + ".VJK " + std::to_string(b.records) + " " + std::to_string(b.extent.w) +
                       " " + std::to_string(b.extent.s) + " " + std::to_string(b.extent.e) + " " +
                       std::to_string(b.extent.n));
  return writeArchive(folder, type + ".ZIP", a, mapengine::ArchiveForm::PlainZip, manifest);
}

// The configuration is written from the engine's global settings and current view, so these are
// filled in first and put back afterwards. The engine must be started before the settings are
// touched.
platform::Status writeConfig(const MapDataSet& d, const std::string& folder) {
  using namespace mapengine;
  engine().start();
  ResetConfigSettings();
  MapSettings& s = mapSettings();
  s.Path_states = folder;
  s.Path_data1 = folder;
  s.Path_data2 = folder;
  s.Path_data3 = folder;
  s.SaveView = true;
  TViewRec& v = CurView();
  const TViewRec saved = v;
  v.Left = d.viewMin.x;
  v.Bottom = d.viewMin.y;
  v.Right = d.viewMax.x;
  v.Top = d.viewMax.y;
  auto st = WriteConfigFile(folder + "Geodrel40.cfg");
  // The view and settings are put back before the result is returned, so a failed write leaves
  // them restored as well.
  v = saved;
  ResetConfigSettings();
  // The writer keeps the previous file as a backup; a fresh data folder has none.
  std::error_code ec;
  // The error code is ignored on purpose, because a backup that does not exist is no failure.
  std::filesystem::remove(folder + "Geodrel40.cfb", ec);
  return st;
}

}  // namespace

// Upper case comes first, so that a lower-case prefix matches too: i-80 becomes I-80 and then one
// code byte followed by 80. The cast to unsigned char is needed because toupper is undefined for
// negative values.
std::string storedName(const std::string& plain) {
  std::string s;
  for (char c : plain) s += char(std::toupper(static_cast<unsigned char>(c)));
  // The route-type words "I-", "US " and "SR " go in as their word codes of the engine's tables.
  static const mapengine::NameTables tables = mapengine::NameTables::builtIn();
  // A name that consists of the prefix alone stays as text, since the size test asks for something
  // after it.
  for (int code : {15, 16, 17}) {
    const std::string_view t = tables.NameWordTable[size_t(code)].view();
    if (s.starts_with(t) && s.size() > t.size()) return std::string(1, char(code)) + s.substr(t.size());
  }
  return s;
}

platform::Status writeDataFolder(const MapDataSet& d, const std::string& folder, const FolderOptions& options) {
  return writeDataFolder(std::vector<const MapDataSet*>{&d}, folder, options);
}

// The arguments are checked before the folder is created, so an empty list or an unknown method
// changes nothing on disc.
platform::Status writeDataFolder(const std::vector<const MapDataSet*>& sets, const std::string& folderIn,
                                 const FolderOptions& options) {
  if (sets.empty()) return platform::Status::failure("no map data to write");
  const int method = mapengine::methodCodeByName(options.method);
  if (!method) return platform::Status::failure("unknown member method " + options.method);
  std::error_code ec;
  std::filesystem::create_directories(folderIn, ec);
  if (ec) return platform::Status::failure("cannot create the folder " + folderIn + ": " + ec.message());
  // The path also goes into the configuration's path settings, so it is made absolute and does not
  // depend on the directory the tool ran in. The closing slash is needed because file names are
  // appended directly.
  std::string folder = std::filesystem::absolute(folderIn).lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::vector<std::string> manifest;
  for (const MapDataSet* d : sets) manifest.push_back("# " + d->title);

  // What the layers hold, the sets one after the other.
  MapDataSet all;
  // The choice between a set's highway network and its plain highways is made set by set, so one
  // set without a network does not affect the others.
  std::vector<MapFeature> network;
  for (const MapDataSet* d : sets) {
    auto append = [](auto& into, const auto& from) { into.insert(into.end(), from.begin(), from.end()); };
    append(all.highways, d->highways);
    append(all.water, d->water);
    append(all.parks, d->parks);
    append(all.airports, d->airports);
    append(all.counties, d->counties);
    append(all.states, d->states);
    append(all.cities, d->cities);
    append(all.landmarks, d->landmarks);
    append(network, d->highwayNetwork.empty() ? d->highways : d->highwayNetwork);
  }
  // With a base map made from boundary data, its borders are the state outlines, and the data
  // sets' county outlines (boxes around their data, shaded where the county layer shows) are left
  // out: they would hide the base map's coast and water.
  if (options.baseMap) {
    all.states = options.baseMap->lines;
    all.counties.clear();
  }

  // The base map: outlines, city names and the highways as plain lines; made from boundary data,
  // its areas (sea, land, lakes, states) first and its states' names.
  Member base;
  if (options.baseMap) base.lines = options.baseMap->areas;
  base.lines.insert(base.lines.end(), all.states.begin(), all.states.end());
  base.lines.insert(base.lines.end(), all.counties.begin(), all.counties.end());
  // The loop works on copies, so the merged highways keep their names. Without a name they join
  // buildStream's unnamed group, and the base map holds no name texts or references for them.
  for (MapFeature h : all.highways) {
    h.name.clear();
    base.lines.push_back(std::move(h));
  }
  if (options.baseMap) base.places = options.baseMap->names;
  base.places.insert(base.places.end(), all.cities.begin(), all.cities.end());
  Member highways;
  highways.lines = network;
  // A step runs only if the one before it succeeded, so the first failing status is still in s at
  // the check after the chain.
  platform::Status s = resourceArchive(folder, "VEXEL", base, method, manifest);
  if (s) s = resourceArchive(folder, "HMAP", highways, method, manifest);
  if (s) s = streetArchive(sets, folder, method, manifest);
  using mapengine::kCellG, mapengine::kCellM, mapengine::kCellQ, mapengine::kCellU;
  // This is the one layer on the shifted grid, and the flag reaches both tilesOf and cellBox. The
  // suffix after the tile code is what tells the members of the different layers on the M grid
  // apart.
  if (s) s = layerArchive(folder, "mrte.zpx", 'G', kCellG, true, "", network, {}, {}, method, manifest);
  if (s) s = layerArchive(folder, "mhydro.zpx", 'M', kCellM, false, "94", all.water, {}, {}, method, manifest);
  if (s) s = layerArchive(folder, "mstate.zpx", 'M', kCellM, false, "95", all.states, {}, {}, method, manifest);
  if (s) s = layerArchive(folder, "Mcity.zpx", 'M', kCellM, false, "98", {}, all.cities, {}, method, manifest);
  if (s) s = layerArchive(folder, "Mair.zpx", 'M', kCellM, false, "97", all.airports, {}, {}, method, manifest);
  // With a base map the counties have been cleared, so this call writes no archive.
  if (s) s = layerArchive(folder, "Mcnty.zpx", 'M', kCellM, false, "93", all.counties, {}, {}, method, manifest);
  if (s) s = layerArchive(folder, "MXtra.zpx", 'Q', kCellQ, false, "00", all.parks, {}, {}, method, manifest);
  if (s) s = layerArchive(folder, "Mland.zpx", 'U', kCellU, false, "96", {}, {}, all.landmarks, method, manifest);
  if (!s) return s;
  for (const char* table : {"names", "lnames", "Ldesc"}) {
    if (auto w = platform::writeFileAtomic(folder + table, mapengine::NameTableResource(table)); !w) return w;
  }
  // The view the configuration remembers: the first set's.
  if (auto w = writeConfig(*sets.front(), folder); !w) return w;
  // The manifest is written last, so a run that fails earlier does not write one.
  std::string text;
  for (const std::string& l : manifest) text += l + "\n";
  return platform::writeFileAtomic(folder + "manifest.txt", text);
}

}  // namespace mapbuild
