#pragma once
// Display records: the packed little-endian byte records of a loaded map file, carved from the
// page pool under the file's tag. The first byte is the type; bit 7 marks the short segment
// (129) and the scaled polylines (140..143); readers that group kinds use type & 0x9F. Unset
// bytes are 0 because pool pages are zeroed.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

static_assert(std::endian::native == std::endian::little, "display records are little-endian");

enum RecordKind : uint8_t {
  RkPoint = 0,
  RkSegmentAddr = 1,
  RkSegment = 2,
  RkSeparator = 3,
  RkPlace = 4,
  RkText = 5,
  RkNameRef = 6,
  RkBox = 8,
  RkValueList = 9,
  RkPolyline32 = 12,
  RkPolyline16 = 13,
  RkPolyline8 = 14,
  RkPolyline8b = 15,
  RkLabel = 25,
  RkShortSegment = 129,
  RkScaledFlag = 128,
};

#pragma pack(push, 1)

// The first byte of every record.
struct TDisplayRecord {
  uint8_t type;
  uint8_t kindGroup() const { return type & 0x9F; }
};

struct TPointRecord {  // kind 0, 25 bytes
  uint8_t type;
  uint8_t feature;
  int32_t x, y;
  uint8_t data[8];
  int32_t addrStart;
  int16_t span;
  uint8_t addrFlags;
};

struct TSegmentAddrRecord {  // kind 1, 25 bytes
  uint8_t type;
  uint8_t feature;
  int32_t x, y, dx, dy;
  int32_t addrStart;
  int16_t span;
  uint8_t addrFlags;
};

struct TSegmentRecord {  // kind 2, 18 bytes
  uint8_t type;
  uint8_t feature;
  int32_t x, y, dx, dy;
};

struct TShortSegmentRecord {  // kind 129, 21 bytes
  uint8_t type;
  uint8_t feature;
  int32_t x, y;
  int16_t dx, dy;
  int32_t addrStart;
  int16_t span;
  uint8_t addrFlags;
};

struct TSeparatorRecord {  // kind 3, 2 bytes
  uint8_t type;
  uint8_t zero;
};

// Kinds 4 (place) and 25 (label): 30 bytes + text length. For a label `code` holds the label's
// code (route labels: feature code 33 and the route class).
struct TPlaceRecord {
  uint8_t type;
  uint8_t feature;
  int16_t code;
  int32_t valueA, valueB;
  uint8_t zero1;
  int32_t x, y;
  int32_t valueC;
  int32_t zero2;
  uint8_t text[1];  // short string: length byte, then the characters
  ShortStr name() const { return ShortStr::fromBytes(text, 1u + text[0]); }
};

struct TTextRecord {  // kind 5, 3 bytes + text length
  uint8_t type;
  uint8_t zero;
  uint8_t text[1];
  ShortStr value() const { return ShortStr::fromBytes(text, 1u + text[0]); }
};

struct TNameRefRecord {  // kind 6, 6 bytes
  uint8_t type;
  uint8_t zero;
  int32_t textId;
};

struct TBoxRecord {  // kind 8, 37 bytes
  uint8_t type;
  uint8_t style;
  int16_t count;
  uint8_t blockTag[4];
  uint8_t zero1[5];
  int32_t value[4];
  uint8_t zero2[8];
};

struct TValueListRecord {  // kind 9, 3 + 4n bytes
  uint8_t type;
  uint8_t count;
  int32_t value(int i) const {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(this) + 2 + 4 * i, 4);
    return v;
  }
  void setValue(int i, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(this) + 2 + 4 * i, &v, 4); }
};

// Kinds 12..15 (and 140..143 when scaled): a 29-byte header followed by the steps.
struct TPolylineHeader {
  uint8_t type;
  uint8_t feature;
  int16_t count;
  int32_t addrStart;  // or area code
  int32_t span;       // or second area code
  uint8_t addrFlags;
  int32_t anchorX, anchorY;
  int32_t rx, ry;  // largest distances from the anchor, 0 until the renderer fills them
  uint8_t* steps() { return reinterpret_cast<uint8_t*>(this) + sizeof(TPolylineHeader); }
  const uint8_t* steps() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(TPolylineHeader); }
};

#pragma pack(pop)

static_assert(sizeof(TPointRecord) == 25);
static_assert(sizeof(TSegmentAddrRecord) == 25);
static_assert(sizeof(TSegmentRecord) == 18);
static_assert(sizeof(TShortSegmentRecord) == 21);
static_assert(sizeof(TSeparatorRecord) == 2);
static_assert(offsetof(TPlaceRecord, text) == 29);
static_assert(offsetof(TTextRecord, text) == 2);
static_assert(sizeof(TNameRefRecord) == 6);
static_assert(sizeof(TBoxRecord) == 37);
static_assert(sizeof(TPolylineHeader) == 29);

// Record lengths by kind.
inline constexpr int kPointRecordLen = 25;
inline constexpr int kSegmentAddrRecordLen = 25;
inline constexpr int kSegmentRecordLen = 18;
inline constexpr int kShortSegmentRecordLen = 21;
inline constexpr int kSeparatorRecordLen = 2;
inline constexpr int kPlaceRecordBaseLen = 30;  // + text length
inline constexpr int kTextRecordBaseLen = 3;    // + text length
inline constexpr int kNameRefRecordLen = 6;
inline constexpr int kBoxRecordLen = 37;
inline constexpr int kPolylineHeaderLen = 29;
inline constexpr int kPlaceTextMax = 120;

// Typed view of a record pointer (no check of the kind: callers test the type byte first).
template <typename T>
T* recordAs(void* p) {
  return static_cast<T*>(p);
}
template <typename T>
const T* recordAs(const void* p) {
  return static_cast<const T*>(p);
}

}  // namespace mapengine
