#include "mapcontrol/engine/emspool.h"

#include <new>
#include <string>

#include "mapcontrol/engine/engine.h"

namespace mapengine {

void EmsPool::EmsInit() {
  EmsDone();
  requestedLimit = 0;
  pageLimit_ = 0;
  for (Slot& s : slots_) s = Slot{};
  CurrentTag = 1;
  tagCounter_ = 0;
  requestedLimit = kMaxPages;
  EmsSetLimit();
  EmsResetCounters();
}

void EmsPool::EmsDone() {
  TraceLine("F.em pgs=" + std::to_string(highest_));
  for (Slot& s : slots_) s = Slot{};
  highest_ = -1;
}

void EmsPool::EmsSetLimit() {
  if (requestedLimit > kMaxPages) requestedLimit = kMaxPages;
  pageLimit_ = requestedLimit;
}

void EmsPool::EmsResetCounters() {
  PageCursor = 0;
  currentIndex_ = 255;
  capacity_ = pageLimit_ * kPageSize;
  freeBytes_ = capacity_;
}

int32_t EmsPool::EmsNewTag() {
  ++tagCounter_;
  CurrentTag = tagCounter_;
  return tagCounter_;
}

bool EmsPool::EmsSelectPage(uint16_t n) {
  if (n >= pageLimit_) return false;
  Slot& s = slots_[n];
  if (!s.page) {
    s.page.reset(new (std::nothrow) uint8_t[kPageSize]());
    if (!s.page) return false;
    s.tag = static_cast<int16_t>(CurrentTag);
    s.fill = 0;
  }
  currentIndex_ = n;
  if (n > highest_) highest_ = n;
  return true;
}

EmsPool::Slot* EmsPool::currentSlot() {
  return currentIndex_ < kSlots ? &slots_[currentIndex_] : nullptr;
}

// Carves from the current slot only when it is a page of the current tag, so that a block is
// always freed with the owner that asked for it.
bool EmsPool::carve(uint16_t size, void** out) {
  Slot* s = currentSlot();
  if (!s || !s->page || s->tag != static_cast<int16_t>(CurrentTag) || s->fill + size >= kFillBound) return false;
  *out = s->page.get() + s->fill;
  s->fill = static_cast<int16_t>(s->fill + size);
  freeBytes_ -= size;
  return true;
}

void* EmsPool::EmsAlloc(uint16_t size) {
  // A block larger than a page can hold fails before any page is taken.
  if (size > kMaxBlock) return nullptr;
  if (PageCursor != currentIndex_ && !EmsSelectPage(PageCursor)) return nullptr;
  for (;;) {
    void* p = nullptr;
    if (carve(size, &p)) return p;
    // First fit over the pages of the current tag.
    bool moved = false;
    for (int i = 0; i <= highest_; ++i) {
      const Slot& s = slots_[static_cast<size_t>(i)];
      if (s.page && s.tag == static_cast<int16_t>(CurrentTag) && s.fill + size < kFillBound &&
          EmsSelectPage(static_cast<uint16_t>(i))) {
        moved = true;
        break;
      }
    }
    if (moved) continue;
    // A new page after the highest one; a full pool leaves the cursor where it was.
    const uint16_t saved = PageCursor;
    const int next = highest_ + 1;
    if (next >= pageLimit_ || slots_[static_cast<size_t>(next)].tag != 0) return nullptr;
    PageCursor = static_cast<uint16_t>(next);
    Slot& s = slots_[static_cast<size_t>(next)];
    s.tag = static_cast<int16_t>(CurrentTag);
    if (!EmsSelectPage(PageCursor)) {
      s.tag = 0;
      PageCursor = saved;
      return nullptr;
    }
  }
}

void EmsPool::EmsFreeTag(int32_t tag) {
  if (tag > 1) {
    for (int i = 0; i <= highest_; ++i) {
      Slot& s = slots_[static_cast<size_t>(i)];
      if (s.tag != tag) continue;
      freeBytes_ += s.fill;
      s = Slot{};
    }
  }
  PageCursor = 0;
}

void EmsPool::EmsFreeAll() {
  for (int i = 0; i <= highest_; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    if (s.tag != 0) freeBytes_ += s.fill;
    s = Slot{};  // every page goes, also one taken while the current tag was 0
  }
  PageCursor = 0;
  highest_ = -1;
}

void EmsPool::EmsCompact() {
  int j = 0;
  for (int i = 0; i <= highest_; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    if (s.tag == 0) {
      s.page.reset();  // a page without an owner would be lost when an owned slot moves over it
      s.fill = 0;
      continue;
    }
    if (i != j) {
      slots_[static_cast<size_t>(j)] = std::move(s);
      s = Slot{};
    }
    ++j;
  }
  highest_ = j - 1;
  EmsReselect();
}

void EmsPool::EmsReselect() { currentIndex_ = static_cast<uint16_t>(PageCursor + 1); }

void EmsPool::EmsSeekFreePage() {
  int i = 0;
  while (i <= highest_ && slots_[static_cast<size_t>(i)].tag != 0) ++i;
  PageCursor = static_cast<uint16_t>(i);
  currentIndex_ = static_cast<uint16_t>(PageCursor + 1);
}

int32_t EmsPool::EmsFindTag(int32_t tag) const {
  for (int i = 0; i <= highest_; ++i)
    if (slots_[static_cast<size_t>(i)].tag == tag) return i;
  return -1;
}

int32_t EmsPool::EmsCountTagPages(int32_t tag) const {
  int32_t n = 0;
  for (int i = 0; i <= highest_; ++i)
    if (slots_[static_cast<size_t>(i)].tag == tag) ++n;
  return n;
}

int32_t EmsPool::EmsPageOf(const void* p) const {
  const auto b = reinterpret_cast<uintptr_t>(p);
  for (int i = 0; i <= highest_; ++i) {
    const Slot& s = slots_[static_cast<size_t>(i)];
    if (s.tag == 0 || !s.page) continue;
    const auto start = reinterpret_cast<uintptr_t>(s.page.get());
    if (b >= start && b - start < static_cast<uintptr_t>(kPageSize - 1)) return i;
  }
  return -1;
}

int32_t EmsPool::livePages() const {
  int32_t n = 0;
  for (const Slot& s : slots_)
    if (s.page) ++n;
  return n;
}

}  // namespace mapengine
