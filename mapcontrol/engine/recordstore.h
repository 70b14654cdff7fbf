#pragma once
// The record store: display records of the selected map file found by 1-based id. Ids are kept
// in blocks of 512 record pointers (879 blocks, 450048 ids at most); blocks and records are
// page-pool blocks under the file's tag, so they go when the tag is freed. The loaded-file table
// saves and restores the id table (`IdTable`) when another file is selected.
#include <array>
#include <cstdint>
#include <functional>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

class EmsPool;

class RecordStore {
 public:
  static constexpr int kBlockIds = 512;
  static constexpr int kBlocks = 879;
  static constexpr int32_t kMaxId = kBlocks * kBlockIds;  // 450048
  static constexpr int kRouteNamesMax = 4;
  static constexpr int kRouteNameLen = 40;

  // What the loaded-file table saves per file and restores on selection.
  struct IdTable {
    std::array<uint8_t*, kBlocks> blocks{};  // 512 record pointers each, unaligned in their page
    int32_t blockCount = -1;
    int32_t lastId = 0;
  };

  explicit RecordStore(EmsPool& pool) : pool_(pool) {}

  void ResetRecordStore();
  // Back to the state of a new engine: the id table, the loader state and the hooks.
  void reset();
  void* AllocRecord(int32_t id, int32_t size);  // nullptr for ids outside 1..kMaxId
  void* RecordById(int32_t id) const;
  ShortStr RecordText(int32_t id) const;  // at most 80 characters

  // Constructors; each takes id RecordLastId + 1. On failure they give the id back and set
  // RecordStoreFull, except NewPolylineRecord, which keeps the id and returns nullptr.
  TPointRecord* NewPointRecord();
  void* NewSegmentRecord(bool withAddress);
  TShortSegmentRecord* NewShortSegmentRecord();
  TSeparatorRecord* NewSeparatorRecord();
  TTextRecord* NewTextRecord(const ShortStr& s);
  TNameRefRecord* NewNameRefRecord(int32_t textId);
  TBoxRecord* NewBoxRecord(int16_t n, int32_t v1, int32_t v2, int32_t v3, int32_t v4, const uint8_t tag[4]);
  TValueListRecord* NewValueListRecord(uint8_t n);
  TPolylineHeader* NewPolylineRecord32(int n);
  TPolylineHeader* NewPolylineRecord(int bytes);
  TPlaceRecord* NewPlaceRecord(const ShortStr& text, int32_t x, int32_t y);
  TPlaceRecord* NewLabelRecord(const ShortStr& text, int16_t code, int32_t x, int32_t y);

  // Appends s cut to 40 characters to RouteNames; a fifth entry is dropped.
  void AddRouteName(const ShortStr& s);
  void ClearRouteNames() { RouteNameCount = 0; }

  // True when the current id table lies in pages of `tag` (the selected file's pages).
  bool heldInTag(int32_t tag) const;

  IdTable saveIds() const { return {blocks_, RecordBlockCount, RecordLastId}; }
  void restoreIds(const IdTable& t);

  int32_t RecordBlockCount = -1;
  int32_t RecordLastId = 0;
  bool RecordStoreFull = false;
  TValueListRecord* CurValueList = nullptr;

  // Loader state the constructors read or write (the map stream loader owns their meaning).
  uint8_t CurFeatureCode = 0;
  std::array<ShortStr, kRouteNamesMax> RouteNames{};
  int32_t RouteNameCount = 0;
  // Called by NewSeparatorRecord (clears the loader's pending route-name flag) and by
  // NewNameRefRecord with the referenced text id (the loader's route-name scan).
  std::function<void()> onSeparator;
  std::function<void(int32_t textId)> onNameReference;

 private:
  void* allocNext(int size, bool giveBackOnFailure);

  EmsPool& pool_;
  std::array<uint8_t*, kBlocks> blocks_{};
};

}  // namespace mapengine
