#pragma once
// The tagged page pool. Display records of loaded map files and the road graph of the route
// search live in 20480-byte pages; every page belongs to an owner tag and memory is released by
// freeing a whole tag, never block by block. Blocks are carved from the front of a page while
// fill + size < 20379; pages are zero-filled when first taken. Tag 0 marks a free slot; tags 0
// and 1 (the base map) are never freed by tag, only by EmsFreeAll.
#include <array>
#include <cstdint>
#include <memory>

namespace mapengine {

class EmsPool {
 public:
  static constexpr int kPageSize = 20480;
  static constexpr int kFillBound = 20379;  // fill + size must stay below this
  static constexpr int kMaxBlock = kFillBound - 1;
  static constexpr int kMaxPages = 1500;
  static constexpr int kSlots = kMaxPages + 1;

  struct Slot {
    int16_t tag = 0;   // owner, 0 = free slot
    int16_t fill = 0;  // bytes used
    std::unique_ptr<uint8_t[]> page;
  };

  EmsPool() = default;
  ~EmsPool() = default;
  EmsPool(const EmsPool&) = delete;
  EmsPool& operator=(const EmsPool&) = delete;

  void EmsInit();
  void EmsDone();
  void EmsSetLimit();
  void EmsResetCounters();
  int32_t EmsNewTag();
  bool EmsSelectPage(uint16_t n);
  // A zeroed block of `size` bytes under CurrentTag, or nullptr (pool full, block too large).
  void* EmsAlloc(uint16_t size);
  void EmsFreeTag(int32_t tag);
  void EmsFreeAll();
  void EmsCompact();
  void EmsReselect();
  void EmsSeekFreePage();
  int32_t EmsFindTag(int32_t tag) const;
  int32_t EmsCountTagPages(int32_t tag) const;
  int32_t EmsPageOf(const void* p) const;

  // State the route search and the loaded-file table steer directly.
  uint16_t PageCursor = 0;
  int32_t CurrentTag = 1;
  uint16_t requestedLimit = 0;

  int32_t pageLimit() const { return pageLimit_; }
  int32_t highest() const { return highest_; }
  int32_t tagCounter() const { return tagCounter_; }
  int32_t capacity() const { return capacity_; }
  int32_t freeBytes() const { return freeBytes_; }
  uint16_t currentIndex() const { return currentIndex_; }
  const Slot& slot(int i) const { return slots_[static_cast<size_t>(i)]; }
  // Pages that hold memory (for leak checks and the diagnostics dialog).
  int32_t livePages() const;

 private:
  bool carve(uint16_t size, void** out);
  Slot* currentSlot();

  int32_t pageLimit_ = 0;
  std::array<Slot, kSlots> slots_{};
  int32_t highest_ = -1;
  uint16_t currentIndex_ = 255;
  int32_t tagCounter_ = 0;
  int32_t capacity_ = 0;
  int32_t freeBytes_ = 0;
};

}  // namespace mapengine
