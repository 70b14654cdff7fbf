// The tagged page pool: carving, first fit, freeing by tag, compaction and a full pool. Runs
// under AddressSanitizer, which also catches a block used after its tag was freed.
#include <cstring>
#include <vector>

#include "enginefixture.h"

namespace mapengine::test {
namespace {

class PoolTest : public EngineTest {
 protected:
  EmsPool& pool() { return eng().pool; }
  uint8_t* alloc(uint16_t n) { return static_cast<uint8_t*>(pool().EmsAlloc(n)); }
};

TEST_F(PoolTest, BlocksAreCarvedFromTheFrontOfAZeroedPage) {
  uint8_t* a = alloc(10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, pool().slot(0).page.get());
  EXPECT_EQ(pool().slot(0).tag, 1);
  uint8_t* b = alloc(10);
  EXPECT_EQ(b, a + 10);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a[i], 0);
  EXPECT_EQ(pool().freeBytes(), 1500 * 20480 - 20);
  EXPECT_EQ(pool().EmsPageOf(b), 0);
  EXPECT_EQ(pool().EmsPageOf(&b), -1);
}

TEST_F(PoolTest, TheLargestBlockFitsAndOneMoreByteTakesNoPage) {
  EXPECT_EQ(alloc(20379), nullptr);
  EXPECT_EQ(pool().livePages(), 0);
  EXPECT_EQ(pool().highest(), -1);
  uint8_t* big = alloc(20378);
  ASSERT_NE(big, nullptr);
  std::memset(big, 0xAB, 20378);  // the whole block is usable
  EXPECT_EQ(pool().slot(0).fill, 20378);
  // The next block needs a new page.
  uint8_t* next = alloc(1);
  EXPECT_EQ(pool().EmsPageOf(next), 1);
}

TEST_F(PoolTest, FirstFitFillsGapsAtPageEndsOfTheCurrentTag) {
  ASSERT_NE(alloc(20000), nullptr);  // page 0: 20000 used
  ASSERT_NE(alloc(5000), nullptr);   // page 1
  uint8_t* small = alloc(300);       // does not fit page 1? it does: 5300
  EXPECT_EQ(pool().EmsPageOf(small), 1);
  ASSERT_NE(alloc(15000), nullptr);  // page 1 now 20300
  uint8_t* gap = alloc(300);         // fits only the end of page 0 (20300 < 20379)
  EXPECT_EQ(pool().EmsPageOf(gap), 0);
  EXPECT_EQ(pool().highest(), 1);
}

TEST_F(PoolTest, BlocksAreNeverCarvedFromAPageOfAnotherTag) {
  ASSERT_NE(alloc(100), nullptr);  // tag 1 on page 0
  const int32_t t = pool().EmsNewTag();
  EXPECT_EQ(t, 1);  // the first tag handed out is 1 (the base map)
  const int32_t file = pool().EmsNewTag();
  ASSERT_EQ(file, 2);
  // The cursor still points at page 0, which belongs to tag 1.
  uint8_t* p = alloc(100);
  ASSERT_NE(p, nullptr);
  const int32_t page = pool().EmsPageOf(p);
  EXPECT_EQ(pool().slot(page).tag, file);
  EXPECT_NE(page, 0);
  // After freeing the file's tag, the base map's block is still there and usable.
  pool().EmsFreeTag(file);
  EXPECT_EQ(pool().EmsCountTagPages(1), 1);
  pool().CurrentTag = 1;
  uint8_t* base = alloc(8);
  EXPECT_EQ(pool().EmsPageOf(base), 0);
}

TEST_F(PoolTest, ACursorLeftOnAForeignPageAfterFreeingIsNotUsed) {
  const int32_t a = pool().EmsNewTag();  // 1
  ASSERT_NE(alloc(100), nullptr);        // page 0 of tag 1
  const int32_t b = pool().EmsNewTag();  // 2
  ASSERT_NE(alloc(100), nullptr);        // page 1 of tag 2
  const int32_t c = pool().EmsNewTag();  // 3
  ASSERT_NE(alloc(100), nullptr);        // page 2 of tag 3
  pool().EmsFreeTag(b);                  // cursor back to 0, the current slot is page 2
  std::vector<uint8_t*> mine;
  for (int i = 0; i < 5; ++i) mine.push_back(alloc(64));
  for (uint8_t* p : mine) EXPECT_EQ(pool().slot(pool().EmsPageOf(p)).tag, c);
  // Freeing tag 3 frees exactly its blocks; tag 1 keeps its page.
  pool().EmsFreeTag(c);
  EXPECT_EQ(pool().EmsCountTagPages(a), 1);
  EXPECT_EQ(pool().EmsCountTagPages(c), 0);
}

TEST_F(PoolTest, FreeingATagAndCompactingKeepsTheOtherPagesInOrder) {
  // Slots 0..5: tags 1, 2, 3, 1, 2, 4 (one page each, forced by 20000-byte blocks).
  const int16_t tags[] = {1, 2, 3, 1, 2, 4};
  pool().EmsNewTag();
  pool().EmsNewTag();
  pool().EmsNewTag();
  pool().EmsNewTag();
  std::vector<uint8_t*> blocks;
  for (int16_t t : tags) {
    pool().CurrentTag = t;
    pool().PageCursor = static_cast<uint16_t>(pool().highest() + 1);
    blocks.push_back(alloc(20000));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), t, 20000);
  }
  ASSERT_EQ(pool().highest(), 5);
  const int32_t before = pool().freeBytes();
  pool().EmsFreeTag(2);
  EXPECT_EQ(pool().freeBytes(), before + 40000);
  EXPECT_EQ(pool().PageCursor, 0);
  EXPECT_EQ(pool().slot(1).tag, 0);
  EXPECT_EQ(pool().slot(1).page, nullptr);
  pool().EmsCompact();
  EXPECT_EQ(pool().highest(), 3);
  const int16_t after[] = {1, 3, 1, 4};
  const uint8_t* kept[] = {blocks[0], blocks[2], blocks[3], blocks[5]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pool().slot(i).tag, after[i]);
    EXPECT_EQ(pool().slot(i).page.get(), kept[i]) << "pages do not move";
    EXPECT_EQ(kept[i][19999], after[i]);
  }
  EXPECT_EQ(pool().slot(4).page, nullptr);
  EXPECT_EQ(pool().livePages(), 4);
}

TEST_F(PoolTest, TagsZeroAndOneAreNotFreedByTag) {
  ASSERT_NE(alloc(100), nullptr);
  pool().PageCursor = 5;
  pool().EmsFreeTag(1);
  pool().EmsFreeTag(0);
  EXPECT_EQ(pool().EmsCountTagPages(1), 1);
  EXPECT_EQ(pool().PageCursor, 0);
  pool().EmsFreeAll();
  EXPECT_EQ(pool().livePages(), 0);
  EXPECT_EQ(pool().highest(), -1);
  EXPECT_EQ(pool().freeBytes(), pool().capacity());
}

TEST_F(PoolTest, FillingToTheLastPageThenOneMoreBlockFailsAndLeavesThePoolAlone) {
  for (int i = 0; i < EmsPool::kMaxPages; ++i) {
    uint8_t* p = alloc(20000);
    ASSERT_NE(p, nullptr) << "page " << i;
    p[19999] = 1;
  }
  EXPECT_EQ(pool().highest(), 1499);
  EXPECT_EQ(pool().livePages(), 1500);
  const uint16_t cursor = pool().PageCursor;
  const int32_t freeBytes = pool().freeBytes();
  EXPECT_EQ(alloc(1000), nullptr);
  EXPECT_EQ(pool().PageCursor, cursor);
  EXPECT_EQ(pool().freeBytes(), freeBytes);
  EXPECT_EQ(pool().livePages(), 1500);
  // A block that still fits the end of a page is served after the failure.
  uint8_t* tail = alloc(300);
  ASSERT_NE(tail, nullptr);
  tail[299] = 2;
  EXPECT_EQ(pool().EmsSelectPage(1500), false);
}

TEST_F(PoolTest, SeekFreePageAndFindTag) {
  pool().EmsNewTag();
  const int32_t a = pool().EmsNewTag();
  pool().PageCursor = 0;
  ASSERT_NE(alloc(20000), nullptr);  // page 0 of tag 2
  const int32_t b = pool().EmsNewTag();
  ASSERT_NE(alloc(20000), nullptr);  // page 1 of tag 3
  pool().CurrentTag = a;
  ASSERT_NE(alloc(20000), nullptr);  // page 2 of tag 2
  EXPECT_EQ(pool().EmsFindTag(a), 0);
  EXPECT_EQ(pool().EmsFindTag(b), 1);
  EXPECT_EQ(pool().EmsFindTag(99), -1);
  EXPECT_EQ(pool().EmsCountTagPages(a), 2);
  pool().EmsFreeTag(b);
  pool().EmsSeekFreePage();
  EXPECT_EQ(pool().PageCursor, 1);
  pool().CurrentTag = b + 1;
  uint8_t* p = alloc(4);
  EXPECT_EQ(pool().EmsPageOf(p), 1) << "the free slot is taken again";
}

TEST_F(PoolTest, PagesTakenWhileTheCurrentTagIsZeroAreReleased) {
  pool().CurrentTag = 0;  // as after the view reset, before the first file is registered
  ASSERT_NE(alloc(100), nullptr);
  pool().CurrentTag = 1;
  pool().PageCursor = 1;
  ASSERT_NE(alloc(100), nullptr);
  pool().EmsCompact();  // the owned slot moves over the ownerless page
  EXPECT_EQ(pool().livePages(), 1);
  pool().EmsFreeAll();
  EXPECT_EQ(pool().livePages(), 0);
}

}  // namespace
}  // namespace mapengine::test
