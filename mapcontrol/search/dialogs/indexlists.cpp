/*
 * Turns the records of the ZIP, area code and city index files into rows the dialogs can show, and
 * picks the row that answers the query. BuildZipList and BuildAreaCodeList are single passes: a
 * walker hands them records and their callback returns false to stop it. PlaceWindow keeps state
 * instead: find reads the region table and the record count, binary-searches the ordinary records
 * and loads a window around the place. Paging and stateText build on what find left behind, so
 * find has to come first.
 */
#include "mapcontrol/search/dialogs/indexlists.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/cityindex.h"
#include "mapcontrol/search/fonindex.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/zipindex.h"
#include "platform/core/numbers.h"

namespace mapsearch {

using mapengine::ShortStr;

// One degree is 15625 map units, so a stored 1/10000 degree is 1.5625 of them, and the minus makes
// west a negative x. 1222711 gives 1910485.94, which is rounded and negated to -1910486.
MapUnit StoredX(uint32_t west) { return -MapUnit(std::lround(west * 1.5625)); }
MapUnit StoredY(uint32_t lat) { return MapUnit(std::lround(lat * 1.5625)); }

ZipList BuildZipList(int32_t zip) {
  ZipList out;
  if (zip == 0) return out;
  std::deque<ZipListEntry> kept;
  int atOrAbove = 0;
  // The walk stops at the 20th code at or above the ZIP. With 30 lower codes in front, 50 entries
  // pass through: the target starts at index 30, nine entries are dropped from the front and it
  // ends at 21.
  WalkZipBlock(zip, [&](const ZipIndexRecord& r, int state) {
    ZipListEntry e{r.zip, r.name.cutTo(20).str(), state, r.areaCode, r.west, r.lat};
    kept.push_back(e);
    if (out.target < 0 && r.zip >= zip) {
      out.target = int(kept.size()) - 1;
      out.exact = r.zip == zip;
    }
    // Only the last 41 are kept; the target moves with the list.
    if (int(kept.size()) > kZipListKept) {
      kept.pop_front();
      if (out.target >= 0) --out.target;
    }
    if (r.zip >= zip) ++atOrAbove;
    return atOrAbove < 20;
  });
  out.entries.assign(kept.begin(), kept.end());
  if (out.target < 0) out.exact = false;
  return out;
}

std::vector<std::string> ZipListCells(const ZipListEntry& e) {
  const std::string state = e.state >= 1 && e.state <= 56 ? mapengine::StateCodeTable()[size_t(e.state)].str() : "??";
  return {mapengine::ZeroPad5(e.zip).str(), mapengine::ProperCase(ShortStr(e.place)).str(), state,
          std::to_string(e.areaCode)};
}

AreaCodeList BuildAreaCodeList(const std::string& query) {
  AreaCodeList out;
  std::string q = query;
  // A query of "510835" gives area 510 and exchange 835. With three characters or fewer, wanted is
  // 0 and any exchange from 0 up can be the target.
  const int area = int(platform::leadingInt(q.substr(0, std::min<size_t>(3, q.size()))));
  const int wanted = q.size() > 3 ? int(platform::leadingInt(q.substr(3, 3))) : 0;
  if (area <= 0) return out;
  std::string previous;
  WalkAreaRecords(area, [&](const FonRecord& r) {
    const std::string state = r.state.str();
    // From the third row on, a change of state ends the list.
    if (out.rows.size() >= 2 && state != previous) return false;
    previous = state;
    AreaCodeRow row;
    row.exchange = r.exchange;
    row.place = mapengine::ProperCase(FonPlaceText(r.name)).str();
    row.state = state;
    row.zip = r.zip;
    row.west = r.west;
    row.lat = r.lat;
    out.rows.push_back(row);
    if (out.target < 0 && r.exchange >= wanted) {
      out.target = int(out.rows.size()) - 1;
      out.exact = r.exchange == wanted;
    }
    return true;
  });
  return out;
}

std::vector<std::string> AreaCodeCells(const AreaCodeRow& r) {
  return {platform::cformat("%03d", r.exchange), r.place, r.state, mapengine::ZeroPad5(r.zip).str()};
}

std::string SpellDirection(const std::string& name) {
  static const std::pair<const char*, const char*> dirs[] = {
      {"N.", "North "}, {"S.", "South "}, {"E.", "East "}, {"W.", "West "}};
  // Only the start of the name counts, and case matters. "N.Bend" and "N. Bend" both become "North
  // Bend", because the word brings its own space and those after the dot are dropped.
  for (const auto& [abbr, word] : dirs)
    if (name.rfind(abbr, 0) == 0) {
      std::string rest = name.substr(2);
      while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      return word + rest;
    }
  return name;
}

namespace {

// The name part of a key is always 30 characters long, so a state number appended to it decides
// only between equal names.
std::string keyOf(const std::string& name) {
  ShortStr n(name);
  mapengine::UpperStr(n);
  return mapengine::PadStr(n, 30).cutTo(30).str();
}

// The fixed width makes text order follow number order: 5 becomes "05" and sorts before "12".
std::string twoDigits(int v) { return platform::cformat("%02d", std::clamp(v, 0, 99)); }

}  // namespace

// Needs count_ and regions_ from find. The start is clamped between the first ordinary record and
// the last full window: with 1000 records, 950 becomes 901. If the file cannot be opened, the old
// rows and first_ stay; a record that cannot be read ends the window early, still with true.
bool PlaceWindow::load(int start) {
  CityFile f(IndexFilePath("Cities.bin"));
  if (!f.isOpen()) return false;
  records_.clear();
  const int lo = firstOrdinary();
  start = std::max(lo, std::min(start, count_ - kWindow + 1));
  start = std::max(start, lo);
  first_ = start;
  for (int i = start; i <= count_ && int(records_.size()) < kWindow; ++i) {
    PlaceRecord r;
    ShortStr name;
    if (!f.read(i, r.state, r.x, r.y, name)) break;
    r.name = SpellDirection(name.str());
    records_.push_back(r);
  }
  return true;
}

bool PlaceWindow::find(const ShortStr& text) {
  records_.clear();
  regions_.clear();
  found_ = -1;
  CityFile f(IndexFilePath("Cities.bin"));
  if (!f.isOpen()) return false;
  count_ = f.count();
  // The region table: the leading records whose names begin with ">".
  for (int i = 1; i <= count_ && int(regions_.size()) < 255; ++i) {
    int state = 0;
    MapUnit x = 0, y = 0;
    ShortStr name;
    if (!f.read(i, state, x, y, name) || name.empty() || name[0] != '>') break;
    regions_.push_back(name.str());
  }
  ShortStr name, state;
  mapengine::ParseCityState(text.cutTo(40), true, name, 30, state, 3);
  // ParseCityState keeps the comma: "NAME," has a state part of its own that names no state, and
  // an empty code would match the empty slots of the state table.
  const bool withState = state.size() > 1;
  std::string query = keyOf(name.str());
  if (withState) query += "," + twoDigits(mapengine::StateCodeIndex(ShortStr(state.view().substr(1))));
  auto keyAt = [&](int i, std::string& key) {
    int st = 0;
    MapUnit x = 0, y = 0;
    ShortStr n;
    if (!f.read(i, st, x, y, n)) return false;
    key = keyOf(n.str());
    if (withState) key += "," + twoDigits(st);
    return true;
  };
  int lo = firstOrdinary(), hi = count_, mid = lo;
  bool equal = false;
  // The search relies on the ordinary records being sorted by this same key. Both bounds move to
  // mid itself, so with hi = lo + 1 mid would be lo again and again; the check at the end of the
  // loop stops there.
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    std::string key;
    if (!keyAt(mid, key)) return false;
    if (key < query) lo = mid;
    else if (key > query) hi = mid;
    else {
      equal = true;
      break;
    }
    if (lo >= hi - 1) break;
  }
  // The midpoints never reach the last record (nor, from above, the first): a place there is
  // found by looking at both ends of the last step.
  if (!equal) {
    // With bounds 3 and 10 and the wanted place at 10, the midpoints are 6, 8 and 9, and 10 is
    // still untested here.
    for (int i : {hi, lo}) {
      std::string key;
      if (i >= firstOrdinary() && i <= count_ && keyAt(i, key) && key == query) {
        mid = i;
        break;
      }
    }
  }
  // Without a match mid is the last record probed, so found_ then marks a neighbour and is no
  // proof of a hit. Record 200 of a long file gives first_ 150 and row 50; near the start the
  // clamp in load makes the row smaller.
  if (!load(mid - 50)) return false;
  found_ = mid - first_;
  if (found_ < 0 || found_ >= int(records_.size())) found_ = -1;
  return true;
}

// load clamps the move in both directions, so near an end it is shorter than 50 records, and at
// the end the same rows come back.
bool PlaceWindow::pageUp() {
  if (records_.empty()) return false;
  found_ = -1;
  return load(first_ - 50);
}

bool PlaceWindow::pageDown() {
  if (records_.empty()) return false;
  found_ = -1;
  return load(first_ + 50);
}

std::string PlaceWindow::stateText(int state) const {
  if (regions_.size() < 2) {
    if (state >= 1 && state <= 72) return mapengine::StateCodeTable()[size_t(state)].str();
    return std::to_string(state);
  }
  if (state < 1 || state > int(regions_.size())) return "?";
  // state counts the regions from 1, so 1 is regions_[0]. The leading ">" is dropped and the first
  // comma becomes a TAB: ">A,B" reads "A", TAB, "B".
  std::string r = regions_[size_t(state - 1)].substr(1);
  if (const size_t c = r.find(','); c != std::string::npos) r[c] = '\t';
  return r;
}

std::string PlaceWindow::rowText(int row) const {
  if (row < 0 || row >= int(records_.size())) return {};
  const PlaceRecord& r = records_[size_t(row)];
  return mapengine::ProperCase(ShortStr(r.name)).str() + "\t" + stateText(r.state);
}

}  // namespace mapsearch
