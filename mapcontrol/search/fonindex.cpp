#include "mapcontrol/search/fonindex.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/searchstate.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

using mapengine::ShortStr;

// One three-character group of the query (characters `from` to from + 2, fewer at the end of the
// text) as a number: leading blanks skipped, then the digits; an empty group reads 0. nullopt
// when the group holds anything but blanks and digits or a digit after the number's end ("5 5").
std::optional<int> groupNumber(std::string_view text, size_t from) {
  const std::string_view g = from < text.size() ? text.substr(from, 3) : std::string_view();
  size_t i = 0;
  while (i < g.size() && g[i] == ' ') ++i;
  int v = 0;
  for (; i < g.size() && g[i] >= '0' && g[i] <= '9'; ++i) v = v * 10 + (g[i] - '0');
  for (; i < g.size(); ++i)
    if (g[i] != ' ') return std::nullopt;
  return v;
}

// The area code and the exchange of a telephone text AAAEEE. The exchange may be partial or left
// out ("916 55", "91655", "916": the area's exchanges from 55, from 55, from its first). A text
// with anything but digits and blanks, or without an area code, names none: "31x555" must not
// look up area 31.
std::optional<std::pair<int, int>> areaAndExchange(const ShortStr& text) {
  const std::string_view t = text.view();
  for (char c : t)
    if (c != ' ' && (c < '0' || c > '9')) return std::nullopt;
  const std::optional<int> area = groupNumber(t, 0), exchange = groupNumber(t, 3);
  if (!area || !exchange || *area == 0) return std::nullopt;
  return std::make_pair(*area, *exchange);
}

// An area entry of the header: its code, the file offset of its first record, its ZIP base.
struct AreaEntry {
  int code;
  uint64_t start;
  uint32_t zipBase;
};

// The header's areas up to the entry with code 0 (all of them when none has it); nullopt when the
// file is missing or shorter than the header.
std::optional<std::vector<AreaEntry>> readHeader(IndexFile& f) {
  uint8_t header[kFonHeaderSize];
  if (!f.isOpen() || !f.readAt(0, header, sizeof header)) return std::nullopt;
  std::vector<AreaEntry> areas;
  for (int i = 0; i < kFonHeaderEntries; ++i) {
    const uint8_t* e = header + i * kFonEntrySize;
    const int16_t code = les16(e + 4);
    if (code == 0) break;
    areas.push_back({code, le32(e), le32(e + 6)});
  }
  return areas;
}

// Reads the records from the first of areas[first] until `each` returns false, a record does not
// fit its fields or the file ends; with `ownAreaOnly` also where the next area's records begin, so
// that a scan for a missing exchange never runs into another area's exchanges. Each record takes
// the code and ZIP base of the area whose records it lies in. False when the area's records
// cannot start where the entry says.
bool walkRecords(IndexFile& f, const std::vector<AreaEntry>& areas, size_t first, bool ownAreaOnly,
                 const std::function<bool(const FonRecord& record)>& each) {
  if (areas[first].start < kFonHeaderSize) return false;
  size_t area = first;
  ShortStr stored;
  uint64_t pos = areas[area].start;
  while (pos < f.size()) {
    while (area + 1 < areas.size() && areas[area + 1].start > areas[area].start && pos >= areas[area + 1].start) ++area;
    if (ownAreaOnly && area != first) break;
    uint8_t n = 0;
    uint8_t body[255];
    if (!f.readAt(pos, &n, 1) || n < kFonRecordFixed || !f.readAt(pos + 1, body, n)) break;
    pos += 1u + n;
    if (n > kFonRecordFixed)
      stored = mapengine::ExpandName(ShortStr(std::string_view(reinterpret_cast<char*>(body + 10), n - 10u)));
    FonRecord r;
    r.areaCode = areas[area].code;
    r.exchange = le16(body) & 0x3FFF;
    r.west = le24(body + 2);
    r.lat = le24(body + 5);
    r.zip = int32_t(areas[area].zipBase) + les16(body + 8);
    r.state = ShortStr(stored.view().substr(0, std::min(2, stored.size())));
    r.name = ShortStr(stored.view().substr(std::min(2, stored.size())));
    if (!each(r)) break;
  }
  return true;
}

// The index of the first area with `code`, or nullopt.
std::optional<size_t> areaIndex(const std::vector<AreaEntry>& areas, int code) {
  const auto it = std::find_if(areas.begin(), areas.end(), [&](const AreaEntry& a) { return a.code == code; });
  if (it == areas.end()) return std::nullopt;
  return size_t(it - areas.begin());
}

}  // namespace

ShortStr FonPlaceText(const ShortStr& name) {
  const int n = name.size();
  if (n < 3 || name[n - 1] < '0' || name[n - 1] > '9') return name;
  ShortStr s(name.view().substr(0, size_t(n - 3)));
  s += " (";
  s += name.view().substr(size_t(n - 3));
  s += ")*";
  return s;
}

void FindAreaCodeExchange(const ShortStr& text) {
  const std::optional<std::pair<int, int>> query = areaAndExchange(text);
  if (!query) return;
  IndexFile f(IndexFilePath("FON.BIN"));
  const std::optional<std::vector<AreaEntry>> areas = readHeader(f);
  if (!areas) return;
  const int area = query->first, wanted = query->second;
  const std::optional<size_t> entry = areaIndex(*areas, area);
  if (!entry) return;
  int last = 0;
  walkRecords(f, *areas, *entry, true, [&](const FonRecord& r) {
    if (r.exchange < wanted) return true;
    if (r.exchange < last) return false;
    last = r.exchange;
    ShortStr row(platform::cformat("%03d%03d", area, r.exchange));
    row += '\t';
    row += FonPlaceText(r.name);
    row += '\t';
    row += r.state;
    row += '\t';
    row += mapengine::ZeroPad5(r.zip);
    row += '\t';
    row += mapengine::RealToDecStr(lonOfStored(r.west));
    row += '\t';
    row += mapengine::RealToDecStr(latOfStored(r.lat));
    SetResult(row);
    ReportPlace(row);
    return r.exchange != wanted;
  });
}

bool WalkAreaRecords(int areaCode, const std::function<bool(const FonRecord& record)>& each) {
  IndexFile f(IndexFilePath("FON.BIN"));
  const std::optional<std::vector<AreaEntry>> areas = readHeader(f);
  if (!areas) return false;
  const std::optional<size_t> entry = areaIndex(*areas, areaCode);
  return entry && walkRecords(f, *areas, *entry, false, each);
}

platform::Result<std::string> BuildFonIndex(std::vector<FonArea> areas) {
  if (areas.size() > size_t(kFonHeaderEntries - 1))
    return platform::Error{std::to_string(areas.size()) + " area codes; FON.BIN holds " +
                           std::to_string(kFonHeaderEntries - 1)};
  std::sort(areas.begin(), areas.end(), [](const FonArea& a, const FonArea& b) { return a.areaCode < b.areaCode; });
  const mapengine::NameTables tables = mapengine::NameTables::builtIn();
  std::string header, body;
  for (size_t a = 0; a < areas.size(); ++a) {
    FonArea& area = areas[a];
    const std::string code = std::to_string(area.areaCode);
    if (area.areaCode < 1 || area.areaCode > 999) return platform::Error{"area code " + code + " is not 1..999"};
    if (a > 0 && areas[a - 1].areaCode == area.areaCode) return platform::Error{"area code " + code + " is listed twice"};
    if (area.exchanges.empty()) return platform::Error{"area code " + code + " has no exchanges"};
    std::stable_sort(area.exchanges.begin(), area.exchanges.end(),
                     [](const FonExchange& x, const FonExchange& y) { return x.exchange < y.exchange; });
    int32_t lo = area.exchanges.front().zip, hi = lo;
    for (const FonExchange& x : area.exchanges) lo = std::min(lo, x.zip), hi = std::max(hi, x.zip);
    if (hi - lo > 32767) return platform::Error{"the ZIP codes of area code " + code + " span more than 16 bits"};
    put32(header, uint32_t(kFonHeaderSize + body.size()));
    put16(header, uint32_t(area.areaCode));
    put32(header, uint32_t(lo));
    std::string lastText;
    bool first = true;
    for (const FonExchange& x : area.exchanges) {
      const double west = std::round(-x.lon * 10000), lat = std::round(x.lat * 10000);
      if (x.exchange < 0 || x.exchange > 0x3FFF || x.zip < 0 || x.state.size() != 2 || !(west >= 0 && west <= kMaxU24) ||
          !(lat >= 0 && lat <= kMaxU24))
        return platform::Error{"exchange " + std::to_string(x.exchange) + " of area code " + code + " does not fit"};
      std::string rec;
      put16(rec, uint32_t(x.exchange));
      put24(rec, uint32_t(west));
      put24(rec, uint32_t(lat));
      put16(rec, uint32_t(uint16_t(int16_t(x.zip - lo))));
      const std::string text = x.state + x.name;
      if (first || text != lastText) {
        const std::string packed = mapengine::CompressName(text, tables);
        if (text.size() > 128 || packed.size() > size_t(255 - kFonRecordFixed))
          return platform::Error{"the place of exchange " + std::to_string(x.exchange) + " of area code " + code + " is too long"};
        rec += packed;
      }
      lastText = text;
      first = false;
      body += char(rec.size());
      body += rec;
    }
  }
  header.resize(kFonHeaderSize, '\0');
  return header + body;
}

}  // namespace mapsearch
