#pragma once
// FON.BIN, the telephone exchange index: a header of 200 area entries (10 bytes: file offset of
// the area's first record u32, area code i16 (0 ends the table), ZIP base u32), then the areas'
// records one after the other: n u8 (bytes that follow), exchange u16 (low 14 bits), west
// longitude and latitude u24 in 1/10000 degree, ZIP delta i16 from the area's base, then n - 10
// bytes of compressed text whose first two characters are the state code and the rest the place
// name (without text the previous record's stands). Within an area exchanges ascend.
//
// Reader: `FindAreaCodeExchange`. Writer: `BuildFonIndex`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"

namespace mapsearch {

inline constexpr int kFonHeaderEntries = 200;
inline constexpr int kFonEntrySize = 10;
inline constexpr int kFonHeaderSize = kFonHeaderEntries * kFonEntrySize;  // 2000
inline constexpr int kFonRecordFixed = 10;

// Telephone look-up of a text AAAEEE, the area code in its first three characters and the exchange
// in the next three, each a number after leading blanks (an empty exchange reads 0): the row of
// that exchange, or the following exchanges of the area in ascending order until their numbers
// fall, so a partial exchange ("916 55") lists the area's exchanges from 55 on. For each row
// Result is set and DoFindPlace fires. A text with anything but digits and blanks gives no row.
void FindAreaCodeExchange(const mapengine::ShortStr& text);

// A place name of the file shown as the row shows it: one ending in a digit reads
// "name (ddd)*" with its last three characters in the brackets.
mapengine::ShortStr FonPlaceText(const mapengine::ShortStr& name);

// A record of FON.BIN as the readers see it: its area code (the area whose records hold it), the
// exchange, the stored position (west longitude and latitude in 1/10000 degree), the ZIP (its
// area's base plus the delta) and the text (state code and place name; a record without text has
// the previous record's).
struct FonRecord {
  int areaCode = 0;
  int exchange = 0;
  uint32_t west = 0, lat = 0;
  int32_t zip = 0;
  mapengine::ShortStr state, name;
};
// Walks the records from the first of area `areaCode` to the end of the file (into the following
// areas) until `each` returns false. False when the file cannot be read or has no such area.
// (The area code dialog lists from this.)
bool WalkAreaRecords(int areaCode, const std::function<bool(const FonRecord& record)>& each);

struct FonExchange {
  int exchange = 0;  // 0..16383
  int32_t zip = 0;
  std::string state;  // two letters
  std::string name;
  double lon = 0, lat = 0;
};

struct FonArea {
  int areaCode = 0;  // 1..999
  std::vector<FonExchange> exchanges;
};

// The file's bytes; refused when more than 199 areas, an area code repeats or is not 1..999, an
// area's ZIP codes span more than 16 bits, or a record does not fit its fields.
platform::Result<std::string> BuildFonIndex(std::vector<FonArea> areas);

}  // namespace mapsearch
