/*
 * Reads and builds ZIP.BIN, an index of ZIP codes with place name, state, area code and position.
 * A fixed header lists blocks by first ZIP, each for one state, and the records of a block store
 * their ZIP as a difference from it. The lookups read the header, let chooseBlock pick a block and
 * step through it with walkBlock; ListZipCodes instead tries every block that its pattern could
 * fall in. BuildZipIndex writes the same layout, so the two sides must change together.
 */
#include "mapcontrol/search/zipindex.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/searchstate.h"

namespace mapsearch {
namespace {

using mapengine::ShortStr;

struct BlockEntry {
  uint32_t offset = 0;
  uint8_t state = 0;
  uint32_t firstZip = 0;
};

struct Header {
  std::array<BlockEntry, kZipHeaderEntries> e{};
};

// Each entry is nine packed bytes: a 4-byte offset, the state byte and a 4-byte first ZIP. They
// are decoded one by one, because the struct in memory may have padding.
bool readHeader(IndexFile& f, Header& h) {
  uint8_t raw[kZipHeaderSize];
  if (!f.readAt(0, raw, sizeof raw)) return false;
  for (int i = 0; i < kZipHeaderEntries; ++i) {
    const uint8_t* p = raw + i * kZipEntrySize;
    h.e[size_t(i)] = {le32(p), p[4], le32(p + 5)};
  }
  return true;
}

struct ZipRecord {
  int32_t zip = 0;
  uint16_t areaCode = 0;
  uint32_t west = 0, lat = 0;
  ShortStr name;  // expanded
};

// Walks the records of block i from its offset while the position is below the next entry's
// offset and inside the file. `each` returns false to stop.
template <typename F>
void walkBlock(IndexFile& f, const Header& h, int i, F&& each) {
  const BlockEntry& b = h.e[size_t(i)];
  uint64_t end = i + 1 < kZipHeaderEntries ? h.e[size_t(i + 1)].offset : f.size();
  end = std::min<uint64_t>(end, f.size());
  uint64_t pos = b.offset;
  if (pos < kZipHeaderSize) return;  // an offset into the header is damage
  // Kept across the loop on purpose: a record without name bytes has the same place name as the
  // one before it, and r.name still holds that.
  ZipRecord r;
  while (pos < end) {
    uint8_t n = 0;
    uint8_t body[255];
    if (!f.readAt(pos, &n, 1)) return;
    // The length byte does not count itself, which is why the position moves on by 1 + n. A length
    // below the fixed part ends the walk.
    if (n < kZipRecordFixed || !f.readAt(pos + 1, body, n)) return;
    pos += 1u + n;
    // The difference is a signed 16-bit number; BuildZipIndex starts a new block before it would
    // pass 32767.
    r.zip = int32_t(b.firstZip) + les16(body);
    r.areaCode = le16(body + 4);
    r.west = le24(body + 6);
    r.lat = le24(body + 9);
    if (n > kZipRecordFixed)
      r.name = mapengine::ExpandName(ShortStr(std::string_view(reinterpret_cast<char*>(body + 12), n - 12u)));
    if (!each(r)) return;
  }
}

// The block FindZipCode and ZipCentre read: the last one whose first ZIP is not above zip (the
// first block when zip lies below all); -1 when that entry is empty. A ZIP below 1 is none (as an
// unsigned number a negative one would lie beyond every block and name the last).
int chooseBlock(const Header& h, int32_t zip) {
  if (zip < 1) return -1;
  int i = 0;
  // Stops at the first entry that is not below zip, or at the end mark. With first ZIPs 1001, 6001
  // and 10001, ZIP 7000 stops at 10001 and steps back to 6001, while ZIP 6001 stops on its own
  // entry and stays.
  while (i < kZipHeaderEntries - 1 && h.e[size_t(i)].firstZip <= uint32_t(kZipLastBlockStart) &&
         h.e[size_t(i)].firstZip < uint32_t(zip))
    ++i;
  // The end mark is no block: a ZIP at or beyond it belongs to the block before it.
  if (h.e[size_t(i)].firstZip > uint32_t(zip) || h.e[size_t(i)].firstZip > uint32_t(kZipLastBlockStart)) --i;
  if (i < 0) i = 0;
  return h.e[size_t(i)].firstZip == 0 ? -1 : i;
}

ShortStr stateCode(int index) {
  return index >= 1 && index <= 56 ? mapengine::StateCodeTable()[size_t(index)] : ShortStr();
}

ShortStr zipRow(const ZipRecord& r, int state) {
  ShortStr row = mapengine::ZeroPad5(r.zip);
  row += '\t';
  row += r.name.cutTo(20);
  row += '\t';
  row += stateCode(state);
  row += '\t';
  row += mapengine::IntToShortStr(r.areaCode);
  row += '\t';
  row += DecText(lonOfStored(r.west), 4);
  row += '\t';
  row += DecText(latOfStored(r.lat), 4);
  return row;
}

}  // namespace

// Gives the first record of the block that is not below zip, or the block's last one: with 6001,
// 6005 and 6010, asking for 6003 gives 6005 and asking for 6500 gives 6010. The result is cleared
// first, so a failure leaves it empty.
void FindZipCode(int32_t zip) {
  SetResult("");
  if (zip <= 0) return;
  IndexFile f(IndexFilePath("ZIP.BIN"));
  Header h;
  if (!f.isOpen() || !readHeader(f, h)) return;
  const int i = chooseBlock(h, zip);
  if (i < 0) return;
  bool any = false, found = false;
  ZipRecord last;
  walkBlock(f, h, i, [&](const ZipRecord& r) {
    any = true;
    last = r;
    if (r.zip >= zip) found = true;
    return !found;
  });
  if (any) SetResult(zipRow(last, h.e[size_t(i)].state));
}

// True means that a block was chosen, even if it held no records or `each` stopped the walk early.
bool WalkZipBlock(int32_t zip, const std::function<bool(const ZipIndexRecord& record, int state)>& each) {
  IndexFile f(IndexFilePath("ZIP.BIN"));
  Header h;
  if (!f.isOpen() || !readHeader(f, h)) return false;
  const int i = chooseBlock(h, zip);
  if (i < 0) return false;
  const int state = h.e[size_t(i)].state;
  walkBlock(f, h, i, [&](const ZipRecord& r) {
    return each(ZipIndexRecord{r.zip, r.areaCode, r.west, r.lat, r.name}, state);
  });
  return true;
}

void ListZipCodes(const ShortStr& pattern) {
  SetResult("");
  IndexFile f(IndexFilePath("ZIP.BIN"));
  Header h;
  if (!f.isOpen() || !readHeader(f, h)) return;
  for (int i = 0; i < kZipHeaderEntries - 1 && h.e[size_t(i)].firstZip < 99500; ++i) {
    if (h.e[size_t(i)].firstZip == 0) continue;
    // The block's first ZIP and the next block's are masked with the pattern and compared as text,
    // which follows number order because both are padded to five digits. The block is read unless
    // the pattern lies outside the two.
    const ShortStr a = mapengine::MaskName(mapengine::ZeroPad5(int32_t(h.e[size_t(i)].firstZip)), pattern);
    const ShortStr b = mapengine::MaskName(mapengine::ZeroPad5(int32_t(h.e[size_t(i + 1)].firstZip)), pattern);
    if (a.view() > pattern.view() || b.view() < pattern.view()) continue;
    const int state = h.e[size_t(i)].state;
    walkBlock(f, h, i, [&](const ZipRecord& r) {
      if (mapengine::MaskName(mapengine::ZeroPad5(r.zip), pattern) == pattern) ReportPlace(zipRow(r, state));
      return true;
    });
  }
}

// The state comes from the block, so it is set even when no record reaches zip; x and y then stay
// 0.
void ZipCentre(int32_t zip, int32_t& x, int32_t& y, uint8_t& state) {
  x = y = 0;
  state = 0;
  IndexFile f(IndexFilePath("ZIP.BIN"));
  Header h;
  if (!f.isOpen() || !readHeader(f, h)) return;
  const int i = chooseBlock(h, zip);
  if (i < 0) return;
  state = h.e[size_t(i)].state;
  walkBlock(f, h, i, [&](const ZipRecord& r) {
    if (r.zip < zip) return true;
    x = unitsOfStored(r.west);
    y = unitsOfStored(r.lat);
    return false;
  });
}

// ---------------------------------------------------------------- writer

std::string ZipEntryProblem(const ZipEntry& e) {
  const std::string z = std::to_string(e.zip);
  if (e.zip < 1 || e.zip > kZipEndMark - 1) return "ZIP code " + z + " is outside 00001..99998";
  if (e.state < 1 || e.state > 56 || mapengine::StateCodeTable()[size_t(e.state)].empty())
    return "ZIP code " + z + " has no state of the 50 states and DC";
  // Longitude is stored as positive degrees west times 10000: -72.5 becomes 725000. Written as a
  // negated range test, the check also refuses a NaN.
  const double west = std::round(-e.lon * 10000), lat = std::round(e.lat * 10000);
  if (!(west >= 0 && west <= kMaxU24)) return "ZIP code " + z + " lies east of Greenwich or beyond 24 bits";
  if (!(lat >= 0 && lat <= kMaxU24)) return "ZIP code " + z + " lies south of the equator or beyond 24 bits";
  if (e.name.empty()) return "ZIP code " + z + " has no place name";
  // A record's length is one byte, so the compressed name may take only what the fixed fields
  // leave of 255.
  if (e.name.size() > 128 || mapengine::CompressName(e.name, mapengine::NameTables::builtIn()).size() > 255 - kZipRecordFixed)
    return "ZIP code " + z + " has a place name too long for a record";
  return {};
}

platform::Result<std::string> BuildZipIndex(std::vector<ZipEntry> entries, int* blockCount) {
  for (const ZipEntry& e : entries)
    if (std::string p = ZipEntryProblem(e); !p.empty()) return platform::Error{p};
  std::sort(entries.begin(), entries.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.zip < b.zip; });
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].zip == entries[i - 1].zip)
      return platform::Error{"ZIP code " + std::to_string(entries[i].zip) + " is listed twice"};
  const mapengine::NameTables tables = mapengine::NameTables::builtIn();
  std::vector<BlockEntry> blocks;
  std::string body;
  std::string lastName;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    // A block has one state and a limited reach: 1001 and 40000 in the same state are 38999 apart,
    // more than a signed 16-bit difference holds, so the second opens a new block.
    const bool newBlock = blocks.empty() || blocks.back().state != e.state ||
                          e.zip - int32_t(blocks.back().firstZip) > 32767;
    if (newBlock) {
      // A block never starts at 99500 or beyond, where the end marks lie.
      const uint32_t first = uint32_t(std::min(e.zip, kZipLastBlockStart));
      // The ZIPs are sorted, so this happens only when the previous block already starts at the
      // highest permitted start; two blocks with equal starts could not be told apart.
      if (!blocks.empty() && first <= blocks.back().firstZip)
        return platform::Error{"the ZIP codes from " + std::to_string(e.zip) + " on do not fit in one block"};
      if (e.zip - int32_t(first) > 32767)
        return platform::Error{"ZIP code " + std::to_string(e.zip) + " is too far from its block's start"};
      blocks.push_back({uint32_t(kZipHeaderSize + body.size()), uint8_t(e.state), first});
      lastName.clear();
    }
    std::string rec;
    put16(rec, uint32_t(uint16_t(int16_t(e.zip - int32_t(blocks.back().firstZip)))));
    put16(rec, 0);
    put16(rec, e.areaCode);
    put24(rec, uint32_t(std::lround(-e.lon * 10000)));
    put24(rec, uint32_t(std::lround(e.lat * 10000)));
    // The name is left out when it repeats the previous record's. The first record of a block must
    // carry it, because walkBlock starts each block with an empty name.
    if (e.name != lastName || newBlock) rec += mapengine::CompressName(e.name, tables);
    lastName = e.name;
    body += char(rec.size());
    body += rec;
  }
  if (blocks.size() > size_t(kZipHeaderEntries - 1))
    return platform::Error{"the ZIP codes need " + std::to_string(blocks.size()) + " blocks; the header holds " +
                           std::to_string(kZipHeaderEntries - 1)};
  if (blockCount) *blockCount = int(blocks.size());
  // The end mark's offset is where the last block's records stop, and its ZIP lies above any block
  // start, which is how chooseBlock knows it. The limit above keeps one header entry free for it.
  blocks.push_back({uint32_t(kZipHeaderSize + body.size()), 0, uint32_t(kZipEndMark)});
  std::string out;
  for (int i = 0; i < kZipHeaderEntries; ++i) {
    const BlockEntry b = size_t(i) < blocks.size() ? blocks[size_t(i)] : BlockEntry{};
    put32(out, b.offset);
    out += char(b.state);
    put32(out, b.firstZip);
  }
  return out + body;
}

}  // namespace mapsearch
