/*
 * Finds places in a sorted binary index by name and state, and builds that index. A query opens a
 * CityReader, which gets record offsets through a table window shared by all readers; a binary
 * search over the decoded keys then bounds the range to list or picks the entry to report. The
 * window outlives a query, so open() has to run before read() to drop offsets of another file.
 * CityFile reads the same records without the window, and BuildCityIndex writes them in the order
 * the search relies on.
 */
#include "mapcontrol/search/cityindex.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "mapcontrol/engine/archiveindexcache.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/searchstate.h"

namespace mapsearch {
namespace {

using mapengine::ShortStr;

// A run of the offset table kept between calls, so that probes landing close together share one
// table read. It is usable only while start is 0 or more; entry start + k then sits in offsets[k]
// for k below held.
struct Window {
  mapengine::ArchiveIndexKey file;  // the file the offsets were read from
  int start = -1;                   // first table entry held (0-based)
  int held = 0;
  std::array<uint32_t, kCityWindow> offsets{};
};

Window& window() {
  static Window w;
  return w;
}

struct Place {
  int state = 0;
  int32_t x = 0, y = 0;
  ShortStr name;  // expanded, mixed case, at most 40
};

class CityReader {
 public:
  explicit CityReader(const std::string& path) : path_(path), f_(path) {}
  bool open() {
    if (!f_.isOpen()) return false;
    uint8_t c[4];
    if (!f_.readAt(0, c, 4)) return false;
    // A count larger than the offset table the file can hold is damage: only what is there counts.
    count_ = int(std::min<uint64_t>(le32(c), (f_.size() - 4) / 4));
    mapengine::ArchiveIndexKey key;
    // The held offsets are dropped when the key cannot be made or differs from theirs, since they
    // could point into other data.
    if (!mapengine::archiveIndexKey(path_, key) || !(key == window().file)) {
      window() = Window{};
      window().file = key;
    }
    return true;
  }
  int count() const { return count_; }

  bool read(int i, Place& p) {
    uint32_t offset = 0;
    if (i < 1 || i > count_ || !offsetOf(i, offset)) return false;
    uint8_t fixed[10];
    uint8_t name[255];
    if (!f_.readAt(offset, fixed, sizeof fixed)) return false;
    const uint8_t n = fixed[9];
    if (!f_.readAt(offset + 10, name, n)) return false;
    p.state = fixed[0];
    p.x = les32(fixed + 1);
    p.y = les32(fixed + 5);
    ShortStr expanded = mapengine::ExpandName(ShortStr(std::string_view(reinterpret_cast<char*>(name), n)));
    p.name = mapengine::ProperCase(expanded.cut(kCityNameMax)).cut(kCityNameMax);
    return true;
  }

 private:
  bool offsetOf(int i, uint32_t& offset) {
    Window& w = window();
    if (w.start < 0 || i - 1 < w.start || i - 1 >= w.start + w.held) {
      // The new window is centred on the wanted entry, then pushed inside the table: with 1000
      // places, i = 500 gives start 371, and i = 1000 gives 744 instead of 871. With fewer than
      // 256 places the start is 0 and the whole table is held.
      int start = std::min(i - 1 - kCityWindow / 2, count_ - kCityWindow);
      start = std::max(start, 0);
      const int held = std::min(kCityWindow, count_ - start);
      uint8_t raw[kCityWindow * 4];
      if (!f_.readAt(4 + uint64_t(start) * 4, raw, size_t(held) * 4)) {
        w.start = -1;
        return false;
      }
      for (int k = 0; k < held; ++k) w.offsets[size_t(k)] = le32(raw + 4 * k);
      w.start = start;
      w.held = held;
    }
    offset = w.offsets[size_t(i - 1 - w.start)];
    return true;
  }

  std::string path_;
  IndexFile f_;
  int count_ = 0;
};

// The fixed width makes text comparison order the states by number: 5 becomes "05" and sorts
// before "12".
ShortStr twoDigits(int v) {
  ShortStr s;
  s += char('0' + (v / 10) % 10);
  s += char('0' + v % 10);
  return s;
}

ShortStr upper(ShortStr s) {
  mapengine::UpperStr(s);
  return s;
}

// The part from the colon on goes before the padding, so a cut key is as long as an uncut one: 30
// name characters, the comma and two digits.
ShortStr entryKey(const Place& p, bool cutColon) {
  ShortStr n = upper(p.name);
  if (cutColon)
    if (const int c = mapengine::PosOf(n, ":"); c > 0) n.cut(c - 1);
  return mapengine::PadStr(n, kCityKeyName) + "," + twoDigits(p.state);
}

// The binary search over the places: the place whose key equals k, or the one where the search
// ended. -1 when a read failed, 0 when there are no places.
int search(CityReader& r, const ShortStr& k, bool cutColon, Place& last, bool& equal) {
  equal = false;
  int lo = 1, hi = r.count(), mid = 0, cmp = 0;
  if (hi < 1) return 0;
  do {
    // With 10 places, a key before them all probes 6, 4, 3 and 2, and one behind them all probes
    // 6, 8 and 9; hence the two checks after the loop.
    mid = (lo + hi + 1) / 2;
    if (!r.read(mid, last)) return -1;
    const ShortStr key = entryKey(last, cutColon);
    cmp = key.view().compare(k.view());
    if (cmp < 0) lo = mid;
    else if (cmp > 0) hi = mid;
    else {
      equal = true;
      return mid;
    }
  } while (hi - 1 > lo);
  // The midpoints never probe the first and the last place: when every probe was above the key
  // the first place may be the one the search is after, when every probe was below it the last.
  const int count = r.count();
  if (cmp > 0 && mid == 2) {
    Place first;
    if (r.read(1, first) && entryKey(first, cutColon).view() >= k.view()) {
      last = first;
      equal = entryKey(first, cutColon) == k;
      return 1;
    }
  }
  if (cmp < 0 && mid == count - 1) {
    Place final;
    if (r.read(count, final) && entryKey(final, cutColon).view() <= k.view()) {
      last = final;
      equal = entryKey(final, cutColon) == k;
      return count;
    }
  }
  // Without an equal key, mid is either the first place above the key or the last one below it,
  // and callers have to allow for both.
  return mid;
}

// A record's state byte can hold 0 or more than 72; such values give an empty code instead of an
// index outside the table.
ShortStr stateCode(int index) {
  return index >= 1 && index <= 72 ? mapengine::StateCodeTable()[size_t(index)] : ShortStr();
}

ShortStr cityRow(const Place& p) {
  ShortStr row = p.name;
  row += '\t';
  row += stateCode(p.state);
  row += '\t';
  row += mapengine::RealToDecStr(p.x / 15625.0);
  row += '\t';
  row += mapengine::RealToDecStr(p.y / 15625.0);
  return row.cut(100);
}

// "NAME,ST" split at the first comma into the upper-case name and the state without spaces;
// hasState tells whether a state was given. An empty state part ("NAME," as the Point Locator
// sends a city without a state) is no state: as a code it would match the empty slots of the
// state table and sort the search into the wrong state.
void splitQuery(const ShortStr& q, ShortStr& name, ShortStr& state, bool& hasState) {
  const ShortStr u = upper(q);
  const int c = mapengine::PosOf(u, ",");
  name = c > 0 ? ShortStr(u.view().substr(0, size_t(c - 1))) : u;
  state = c > 0 ? mapengine::WithoutSpaces(ShortStr(u.view().substr(size_t(c)))) : ShortStr();
  hasState = !state.empty();
}

}  // namespace

int CityWindowStart() { return window().start; }
void ResetCityWindow() { window() = Window{}; }

void ListCities(const ShortStr& pattern) {
  // User cities are offered before the file is opened, so a missing index does not suppress them.
  if (const auto& hook = searchState().listUserCities) hook(pattern);
  CityReader r(IndexFilePath("Cities.bin"));
  if (!r.open()) return;
  ShortStr name, state;
  bool hasState = false;
  splitQuery(pattern, name, state, hasState);
  const ShortStr n = mapengine::PadStr(name, kCityKeyName);
  const ShortStr s = !hasState || state == "00" ? ShortStr("*") : state;
  int lo = 1, hi = r.count();
  const char first = n[0];
  // A pattern that begins with a wildcard can match a name of any first letter.
  if (first != '?' && first != '*') {
    Place p;
    bool eq = false;
    // One-letter keys bound the range: for "DUL*" the searches for "D" and "E" give its ends. Each
    // may land one place outside the letter's run, which costs a wasted test but loses no match,
    // as the masks below decide.
    lo = search(r, ShortStr(std::string_view(&first, 1)), false, p, eq);
    const char next = char(static_cast<unsigned char>(first) + 1);
    // Character 255 has no successor, since adding 1 wraps to 0, so the range then runs to the
    // last place.
    hi = static_cast<unsigned char>(first) == 255 ? r.count() : search(r, ShortStr(std::string_view(&next, 1)), false, p, eq);
    if (lo < 0 || hi < 0) return;
    lo = std::max(lo, 1);
  }
  for (int i = lo; i <= hi; ++i) {
    Place p;
    if (!r.read(i, p)) return;
    if (mapengine::MaskName(stateCode(p.state), s) != s) continue;
    if (mapengine::MaskName(mapengine::PadStr(upper(p.name), kCityKeyName), n) != n) continue;
    ReportPlace(cityRow(p));
  }
}

void FindCityEntry(const ShortStr& query) {
  SearchRun run(searchState().cityEntryRunning);
  if (run.refused()) return;
  CityReader r(IndexFilePath("Cities.bin"));
  if (!r.open()) return;
  ShortStr name, state;
  bool hasState = false;
  splitQuery(query, name, state, hasState);
  ShortStr key = mapengine::PadStr(name, kCityKeyName);
  // Without a state the key ends after the 30 name characters. It then equals no entry and sorts
  // before the same name with any state, so the walk below stops at that name's lowest state
  // number.
  if (hasState) key += "," + twoDigits(mapengine::StateCodeIndex(state.cutTo(2)));
  Place p;
  bool equal = false;
  int i = search(r, key, true, p, equal);
  if (i <= 0) return;
  if (!equal) {
    // The search may have ended on the last place below the key, so this steps on to the first one
    // not below it. If there is none, the last place of the index is reported.
    while (entryKey(p, true).view() < key.view() && i < r.count()) {
      Place next;
      if (!r.read(i + 1, next)) return;
      p = next;
      ++i;
    }
  }
  ReportPlace(cityRow(p));
}

struct CityFile::File {
  IndexFile f;
};

CityFile::CityFile(const std::string& path) : file_(std::make_unique<File>()) {
  uint8_t c[4];
  // On failure count_ stays 0, which makes read() refuse every number, even if the file itself
  // opened but was shorter than four bytes.
  if (!file_->f.open(path) || !file_->f.readAt(0, c, 4)) return;
  count_ = int(std::min<uint64_t>(le32(c), (file_->f.size() - 4) / 4));
}

CityFile::~CityFile() = default;

bool CityFile::isOpen() const { return file_->f.isOpen(); }

bool CityFile::read(int i, int& state, mapengine::MapUnit& x, mapengine::MapUnit& y, ShortStr& name) {
  if (i < 1 || i > count_) return false;
  uint8_t raw[4], fixed[10], text[255];
  if (!file_->f.readAt(4 + uint64_t(i - 1) * 4, raw, 4)) return false;
  const uint32_t offset = le32(raw);
  // The name length in fixed[9] is valid only after the first read succeeds, so the order of the
  // two reads matters.
  if (!file_->f.readAt(offset, fixed, sizeof fixed) || !file_->f.readAt(offset + 10, text, fixed[9])) return false;
  state = fixed[0];
  x = les32(fixed + 1);
  y = les32(fixed + 5);
  name = mapengine::ExpandName(ShortStr(std::string_view(reinterpret_cast<char*>(text), fixed[9]))).cut(kCityNameMax);
  return true;
}

// ---------------------------------------------------------------- writer

std::string CityEntryKey(const std::string& nameIn, int state) {
  ShortStr n(nameIn);
  // The text has to agree with entryKey without the colon cut, or the binary search would run over
  // a file sorted by another rule.
  return (mapengine::PadStr(upper(n), kCityKeyName) + "," + twoDigits(state)).str();
}

std::string CityEntryProblem(const CityEntry& e) {
  if (e.state < 1 || e.state > 72 || mapengine::StateCodeTable()[size_t(e.state)].empty())
    return "place " + e.name + " has no state code";
  if (e.name.empty()) return "a place has no name";
  if (e.name.size() > size_t(kCityNameMax)) return "place " + e.name + " has a name longer than 40 characters";
  if (mapengine::CompressName(e.name, mapengine::NameTables::builtIn()).size() > 255)
    return "place " + e.name + " has a name too long to store";
  return {};
}

platform::Result<std::string> BuildCityIndex(std::vector<CityEntry> entries) {
  for (const CityEntry& e : entries)
    if (std::string p = CityEntryProblem(e); !p.empty()) return platform::Error{p};
  if (entries.size() > (0xFFFFFFFFull - 4) / 64)
    return platform::Error{"too many places for a 32-bit file"};
  std::stable_sort(entries.begin(), entries.end(), [](const CityEntry& a, const CityEntry& b) {
    return CityEntryKey(a.name, a.state) < CityEntryKey(b.name, b.state);
  });
  const mapengine::NameTables tables = mapengine::NameTables::builtIn();
  std::string table, body;
  const uint64_t base = 4 + 4 * uint64_t(entries.size());
  for (const CityEntry& e : entries) {
    // The offset is taken before the record is appended: with two places base is 12, and a first
    // name of 5 stored bytes makes a 15-byte record, so the second offset is 27.
    put32(table, uint32_t(base + body.size()));
    const std::string name = mapengine::CompressName(e.name, tables);
    body += char(e.state);
    put32(body, uint32_t(e.x));
    put32(body, uint32_t(e.y));
    body += char(name.size());
    body += name;
  }
  // Offsets past 32 bits would have wrapped in the loop, so a file that large is refused as a
  // whole.
  if (base + body.size() > 0xFFFFFFFFull) return platform::Error{"the place index would pass 4 GB"};
  std::string out;
  put32(out, uint32_t(entries.size()));
  return out + table + body;
}

}  // namespace mapsearch
