#pragma once
// ZIP.BIN, the ZIP code index: a header of 200 block entries (9 bytes: file offset u32, state
// index u8, first ZIP u32), then per block its records (n u8 = bytes that follow, ZIP delta i16
// from the block's first ZIP, two spare bytes, area code u16, west longitude and latitude u24 in
// 1/10000 degree, then n - 12 bytes of compressed place name; without a name the previous
// record's stands). The entry after the last block is an end mark (first ZIP 99500 or more).
//
// Readers: `FindZipCode`, `ListZipCodes` and `ZipCentre`; results go to the current map object.
// A damaged file gives no row or the rows read before the damage, never a read past its end.
// Writer: `BuildZipIndex` lays out the blocks from a list of ZIP codes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"

namespace mapsearch {

inline constexpr int kZipHeaderEntries = 200;
inline constexpr int kZipEntrySize = 9;
inline constexpr int kZipHeaderSize = kZipHeaderEntries * kZipEntrySize;  // 1800
inline constexpr int kZipRecordFixed = 12;  // n of a record without a name
inline constexpr int32_t kZipEndMark = 99999;
inline constexpr int32_t kZipLastBlockStart = 99499;  // blocks start below the end marks

// Sets the map object's Result to the row of the ZIP code (or of the next one in its block, or the
// block's last), or to "" when there is none. Fires no event.
void FindZipCode(int32_t zip);
// Result "" first, then one DoFindPlace per ZIP code matching the pattern (digits, "?", "*").
void ListZipCodes(const mapengine::ShortStr& pattern);
// The position of a ZIP code in map units with the longitude still positive (west), and its
// block's state index; all 0 when the file cannot be opened, x and y 0 when no record reaches it.
void ZipCentre(int32_t zip, int32_t& x, int32_t& y, uint8_t& state);

// A record of ZIP.BIN as the readers see it: the place name expanded (a record without a name has
// the previous record's), the position as stored (west longitude and latitude in 1/10000 degree).
struct ZipIndexRecord {
  int32_t zip = 0;
  uint16_t areaCode = 0;
  uint32_t west = 0, lat = 0;
  mapengine::ShortStr name;
};
// Walks the records of the block that FindZipCode reads for `zip`, in file order, until `each`
// returns false; `state` is the block's state index. False when the file cannot be read or no
// block holds the ZIP. (The ZIP code dialog builds its list from this.)
bool WalkZipBlock(int32_t zip, const std::function<bool(const ZipIndexRecord& record, int state)>& each);

// One ZIP code for the writer. The name is single-byte text (stored case).
struct ZipEntry {
  int32_t zip = 0;
  std::string name;
  int state = 0;          // StateCodeTable index 1..56
  uint16_t areaCode = 0;
  double lon = 0, lat = 0;  // degrees, west negative
};

// Why an entry cannot be written ("" when it can): a ZIP outside 1..99998, a state without a code,
// a position east of Greenwich, south of the equator or beyond 24 bits, a name too long.
std::string ZipEntryProblem(const ZipEntry& e);
// The file's bytes; refused when an entry has a problem, a ZIP code repeats, or the blocks (one per
// run of a state in ZIP order, split where a delta leaves 16 bits) exceed 199.
platform::Result<std::string> BuildZipIndex(std::vector<ZipEntry> entries, int* blockCount = nullptr);

}  // namespace mapsearch
