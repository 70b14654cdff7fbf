#include "mapcontrol/search/fonindex.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/searchstate.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

using mapengine::ShortStr;

bool sixDigits(const ShortStr& t) {
  if (t.size() != 6) return false;
  for (char c : t.view())
    if (c < '0' || c > '9') return false;
  return true;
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
  // Only six digits name an area code and an exchange; "31x555" must not look up area 31.
  if (!sixDigits(text)) return;
  IndexFile f(IndexFilePath("FON.BIN"));
  uint8_t header[kFonHeaderSize];
  if (!f.isOpen() || !f.readAt(0, header, sizeof header)) return;
  const int area = std::stoi(text.str().substr(0, 3));
  const int wanted = std::stoi(text.str().substr(3, 3));
  int entry = -1;
  for (int i = 0; i < kFonHeaderEntries; ++i) {
    const int16_t code = les16(header + i * kFonEntrySize + 4);
    if (code == 0) return;
    if (code == area) {
      entry = i;
      break;
    }
  }
  if (entry < 0) return;
  const uint8_t* e = header + entry * kFonEntrySize;
  const uint64_t start = le32(e);
  const uint32_t zipBase = le32(e + 6);
  // The area's records end where the next area's begin (or at the end of the file), so that a
  // scan for a missing exchange never runs into another area's exchanges.
  uint64_t end = f.size();
  if (entry + 1 < kFonHeaderEntries) {
    const uint8_t* next = e + kFonEntrySize;
    if (les16(next + 4) != 0 && le32(next) > start) end = std::min<uint64_t>(end, le32(next));
  }
  if (start < kFonHeaderSize) return;
  ShortStr stored;
  int last = 0;
  uint64_t pos = start;
  while (pos < end) {
    uint8_t n = 0;
    uint8_t body[255];
    if (!f.readAt(pos, &n, 1) || n < kFonRecordFixed || !f.readAt(pos + 1, body, n)) return;
    pos += 1u + n;
    if (n > kFonRecordFixed)
      stored = mapengine::ExpandName(ShortStr(std::string_view(reinterpret_cast<char*>(body + 10), n - 10u)));
    const int exchange = le16(body) & 0x3FFF;
    if (exchange < wanted) continue;
    if (exchange < last) return;
    last = exchange;
    const int32_t zip = int32_t(zipBase) + les16(body + 8);
    ShortStr row(platform::cformat("%03d%03d", area, exchange));
    row += '\t';
    row += FonPlaceText(ShortStr(stored.view().substr(std::min(2, stored.size()))));
    row += '\t';
    row += stored.view().substr(0, 2);
    row += '\t';
    row += mapengine::ZeroPad5(zip);
    row += '\t';
    row += mapengine::RealToDecStr(lonOfStored(le24(body + 2)));
    row += '\t';
    row += mapengine::RealToDecStr(latOfStored(le24(body + 5)));
    SetResult(row);
    ReportPlace(row);
    if (exchange == wanted) return;
  }
}

bool WalkAreaRecords(int areaCode, const std::function<bool(const FonRecord& record)>& each) {
  IndexFile f(IndexFilePath("FON.BIN"));
  uint8_t header[kFonHeaderSize];
  if (!f.isOpen() || !f.readAt(0, header, sizeof header)) return false;
  struct Area {
    int code;
    uint64_t start;
    uint32_t zipBase;
  };
  std::vector<Area> areas;
  int entry = -1;
  for (int i = 0; i < kFonHeaderEntries; ++i) {
    const uint8_t* e = header + i * kFonEntrySize;
    const int16_t code = les16(e + 4);
    if (code == 0) break;
    if (code == areaCode && entry < 0) entry = int(areas.size());
    areas.push_back({code, le32(e), le32(e + 6)});
  }
  if (entry < 0 || areas[size_t(entry)].start < kFonHeaderSize) return false;
  // Each record takes the ZIP base of the area whose records it lies in, also past the first area.
  size_t area = size_t(entry);
  ShortStr stored;
  uint64_t pos = areas[area].start;
  while (pos < f.size()) {
    while (area + 1 < areas.size() && areas[area + 1].start > areas[area].start && pos >= areas[area + 1].start) ++area;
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
