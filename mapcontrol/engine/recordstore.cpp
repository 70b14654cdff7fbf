#include "mapcontrol/engine/recordstore.h"

#include <algorithm>
#include <cstring>

#include "mapcontrol/engine/emspool.h"

namespace mapengine {
namespace {

// Blocks sit wherever the page fill put them, so their pointers are read and written bytewise.
void* entryAt(const uint8_t* block, int i) {
  void* p;
  std::memcpy(&p, block + sizeof(void*) * static_cast<size_t>(i), sizeof p);
  return p;
}

void setEntry(uint8_t* block, int i, void* p) {
  std::memcpy(block + sizeof(void*) * static_cast<size_t>(i), &p, sizeof p);
}

}  // namespace

void RecordStore::ResetRecordStore() {
  RecordLastId = 0;
  RecordBlockCount = -1;
  // The blocks live in pages of the file's tag; once the tag is freed they are gone, so no
  // pointer to them may survive a reset.
  blocks_.fill(nullptr);
  CurValueList = nullptr;
}

void RecordStore::reset() {
  ResetRecordStore();
  RecordStoreFull = false;
  CurFeatureCode = 0;
  RouteNames = {};
  RouteNameCount = 0;
  onSeparator = nullptr;
  onNameReference = nullptr;
}

void RecordStore::restoreIds(const IdTable& t) {
  blocks_ = t.blocks;
  RecordBlockCount = t.blockCount;
  RecordLastId = t.lastId;
  CurValueList = nullptr;
}

bool RecordStore::heldInTag(int32_t tag) const {
  for (const uint8_t* block : blocks_) {
    if (!block) continue;
    const int32_t page = pool_.EmsPageOf(block);
    return page >= 0 && pool_.slot(page).tag == tag;
  }
  return false;
}

void* RecordStore::AllocRecord(int32_t id, int32_t size) {
  // Ids come from file data: anything outside the 879 blocks is refused.
  if (id < 1 || id > kMaxId || size < 0 || size > 0xFFFF) return nullptr;
  const int32_t a = id - 1;
  const int32_t b = a / kBlockIds;
  uint8_t*& block = blocks_[static_cast<size_t>(b)];
  // A block is taken whenever it is missing, not only at its first id: after a failed
  // allocation at a block boundary the next id of that block must not write through nil.
  if (!block) {
    block = static_cast<uint8_t*>(pool_.EmsAlloc(static_cast<uint16_t>(kBlockIds * sizeof(void*))));
    if (!block) return nullptr;
    RecordBlockCount = std::max(RecordBlockCount, b);
  }
  void* p = pool_.EmsAlloc(static_cast<uint16_t>(size));
  setEntry(block, a % kBlockIds, p);
  return p;
}

void* RecordStore::RecordById(int32_t id) const {
  if (id <= 0 || id > kMaxId) return nullptr;
  const uint8_t* block = blocks_[static_cast<size_t>((id - 1) / kBlockIds)];
  if (!block) return nullptr;
  return entryAt(block, (id - 1) % kBlockIds);
}

ShortStr RecordStore::RecordText(int32_t id) const {
  const auto* r = static_cast<const TTextRecord*>(RecordById(id));
  if (!r || r->type != RkText) return {};
  return r->value().cutTo(80);
}

void* RecordStore::allocNext(int size, bool giveBackOnFailure) {
  const int32_t id = RecordLastId + 1;
  RecordLastId = id;
  void* p = AllocRecord(id, size);
  if (!p && giveBackOnFailure) {
    RecordLastId = id - 1;
    RecordStoreFull = true;
  }
  return p;
}

TPointRecord* RecordStore::NewPointRecord() {
  return static_cast<TPointRecord*>(allocNext(kPointRecordLen, true));
}

void* RecordStore::NewSegmentRecord(bool withAddress) {
  auto* p = static_cast<uint8_t*>(allocNext(withAddress ? kSegmentAddrRecordLen : kSegmentRecordLen, true));
  if (p) p[0] = withAddress ? RkSegmentAddr : RkSegment;
  return p;
}

TShortSegmentRecord* RecordStore::NewShortSegmentRecord() {
  return static_cast<TShortSegmentRecord*>(allocNext(kShortSegmentRecordLen, true));
}

TSeparatorRecord* RecordStore::NewSeparatorRecord() {
  auto* r = static_cast<TSeparatorRecord*>(allocNext(kSeparatorRecordLen, true));
  if (r) r->type = RkSeparator;
  if (onSeparator) onSeparator();
  return r;
}

TTextRecord* RecordStore::NewTextRecord(const ShortStr& s) {
  auto* r = static_cast<TTextRecord*>(allocNext(kTextRecordBaseLen + s.size(), true));
  if (!r) return nullptr;
  r->type = RkText;
  s.toBytes(r->text);
  return r;
}

TNameRefRecord* RecordStore::NewNameRefRecord(int32_t textId) {
  auto* r = static_cast<TNameRefRecord*>(allocNext(kNameRefRecordLen, true));
  if (!r) return nullptr;
  r->type = RkNameRef;
  r->textId = textId;
  if (onNameReference) onNameReference(textId);
  return r;
}

TBoxRecord* RecordStore::NewBoxRecord(int16_t n, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                                      const uint8_t tag[4]) {
  auto* r = static_cast<TBoxRecord*>(allocNext(kBoxRecordLen, true));
  if (!r) return nullptr;
  r->type = RkBox;
  r->style = CurFeatureCode;
  r->count = n;
  std::memcpy(r->blockTag, tag, 4);
  r->value[0] = v1;
  r->value[1] = v2;
  r->value[2] = v3;
  r->value[3] = v4;
  return r;
}

TValueListRecord* RecordStore::NewValueListRecord(uint8_t n) {
  auto* r = static_cast<TValueListRecord*>(allocNext(3 + 4 * n, true));
  if (!r) return nullptr;
  r->type = RkValueList;
  r->count = n;
  CurValueList = r;
  return r;
}

TPolylineHeader* RecordStore::NewPolylineRecord32(int n) {
  if (n < 0) n = 0;
  return static_cast<TPolylineHeader*>(allocNext(kPolylineHeaderLen + 8 * std::min(n, 0x2000), true));
}

TPolylineHeader* RecordStore::NewPolylineRecord(int bytes) {
  if (bytes < 0) bytes = 0;
  return static_cast<TPolylineHeader*>(allocNext(kPolylineHeaderLen + std::min(bytes, 0x10000), false));
}

TPlaceRecord* RecordStore::NewPlaceRecord(const ShortStr& text, int32_t x, int32_t y) {
  if (text.empty()) return nullptr;
  const ShortStr t = text.cutTo(kPlaceTextMax);
  auto* r = static_cast<TPlaceRecord*>(allocNext(kPlaceRecordBaseLen + t.size(), true));
  if (!r) return nullptr;
  r->type = RkPlace;
  r->feature = CurFeatureCode;
  r->x = x;
  r->y = y;
  t.toBytes(r->text);
  return r;
}

TPlaceRecord* RecordStore::NewLabelRecord(const ShortStr& text, int16_t code, int32_t x, int32_t y) {
  if (text.empty()) return nullptr;
  const ShortStr t = text.cutTo(kPlaceTextMax);
  auto* r = static_cast<TPlaceRecord*>(allocNext(kPlaceRecordBaseLen + t.size(), true));
  if (!r) return nullptr;
  r->type = RkLabel;
  r->feature = 33;
  r->code = code;
  r->x = x;
  r->y = y;
  t.toBytes(r->text);
  return r;
}

void RecordStore::AddRouteName(const ShortStr& s) {
  if (RouteNameCount >= kRouteNamesMax) return;
  RouteNames[static_cast<size_t>(RouteNameCount++)] = s.cutTo(kRouteNameLen);
}

}  // namespace mapengine
