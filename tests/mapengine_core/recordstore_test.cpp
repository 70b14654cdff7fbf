// The record store: ids, blocks of 512, constructors, failures at block boundaries, bounds and
// reset. Runs under AddressSanitizer.
#include <cstring>
#include <vector>

#include "enginefixture.h"
#include "mapcontrol/engine/streetnames.h"

namespace mapengine::test {
namespace {

class RecordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng().pool.CurrentTag = eng().pool.EmsNewTag();  // the file being loaded
  }
  RecordStore& rs() { return eng().records; }
};

TEST_F(RecordTest, FirstRecordTakesIdOneAndBlockZeroAndId513TakesBlockOne) {
  TTextRecord* r = rs().NewTextRecord("MAIN");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rs().RecordLastId, 1);
  EXPECT_EQ(rs().RecordBlockCount, 0);
  EXPECT_EQ(rs().RecordById(1), r);
  for (int i = 2; i <= 512; ++i) ASSERT_NE(rs().NewSeparatorRecord(), nullptr);
  EXPECT_EQ(rs().RecordBlockCount, 0);
  ASSERT_NE(rs().NewSeparatorRecord(), nullptr);
  EXPECT_EQ(rs().RecordLastId, 513);
  EXPECT_EQ(rs().RecordBlockCount, 1);
  EXPECT_EQ(static_cast<TDisplayRecord*>(rs().RecordById(513))->type, RkSeparator);
}

TEST_F(RecordTest, IdsOutsideTheStoreAreAbsent) {
  ASSERT_NE(rs().NewTextRecord("A"), nullptr);
  const int32_t ids[] = {0, -5, INT32_MIN, 2, 513, RecordStore::kMaxId, RecordStore::kMaxId + 1, INT32_MAX};
  for (int32_t id : ids) EXPECT_EQ(rs().RecordById(id), nullptr) << id;
  EXPECT_EQ(rs().AllocRecord(RecordStore::kMaxId + 1, 4), nullptr);
  EXPECT_EQ(rs().AllocRecord(INT32_MAX, 4), nullptr);
  EXPECT_EQ(rs().AllocRecord(0, 4), nullptr);
  EXPECT_EQ(rs().AllocRecord(-1, 4), nullptr);
}

TEST_F(RecordTest, TheLastIdOfTheLastBlockWorksAndTheNextIsRefused) {
  rs().RecordLastId = RecordStore::kMaxId - 1;
  TTextRecord* last = rs().NewTextRecord("LAST");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(rs().RecordLastId, RecordStore::kMaxId);
  EXPECT_EQ(rs().RecordBlockCount, RecordStore::kBlocks - 1);
  EXPECT_EQ(rs().RecordText(RecordStore::kMaxId), "LAST");
  EXPECT_EQ(rs().NewTextRecord("ONE MORE"), nullptr);
  EXPECT_TRUE(rs().RecordStoreFull);
  EXPECT_EQ(rs().RecordLastId, RecordStore::kMaxId) << "the id is given back";
  EXPECT_EQ(rs().NewPolylineRecord(4), nullptr);
  EXPECT_EQ(rs().RecordLastId, RecordStore::kMaxId + 1) << "a polyline keeps its id";
  EXPECT_EQ(rs().RecordById(RecordStore::kMaxId + 1), nullptr);
}

// Fills the pool so that only `room` bytes remain on the one page of the file's tag.
void leaveRoom(EmsPool& pool, int room) {
  pool.requestedLimit = 1;
  pool.EmsSetLimit();
  const int used = EmsPool::kFillBound - 1 - room;
  ASSERT_NE(pool.EmsAlloc(static_cast<uint16_t>(used)), nullptr);
}

TEST_F(RecordTest, AFailedBlockAtABoundaryIsTakenLaterInsteadOfWritingThroughNil) {
  // Ids 1..512 on the first block, then a pool that cannot take the block of id 513.
  eng().pool.requestedLimit = 1;
  eng().pool.EmsSetLimit();
  for (int i = 1; i <= 512; ++i) ASSERT_NE(rs().NewSeparatorRecord(), nullptr);
  // Fill what is left of the only page.
  const int fill = eng().pool.slot(0).fill;
  ASSERT_NE(eng().pool.EmsAlloc(static_cast<uint16_t>(EmsPool::kFillBound - 1 - fill)), nullptr);
  // A polyline at the boundary keeps its id without a block.
  EXPECT_EQ(rs().NewPolylineRecord(8), nullptr);
  EXPECT_EQ(rs().RecordLastId, 513);
  EXPECT_EQ(rs().RecordBlockCount, 0);
  // The next id (514) belongs to the same missing block: it fails cleanly, no write.
  EXPECT_EQ(rs().NewSeparatorRecord(), nullptr);
  EXPECT_TRUE(rs().RecordStoreFull);
  EXPECT_EQ(rs().RecordLastId, 513);
  EXPECT_EQ(rs().RecordById(514), nullptr);
  // With room again the block is taken at id 514, and id 513 stays absent.
  eng().pool.requestedLimit = 2;
  eng().pool.EmsSetLimit();
  TSeparatorRecord* r = rs().NewSeparatorRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rs().RecordLastId, 514);
  EXPECT_EQ(rs().RecordBlockCount, 1);
  EXPECT_EQ(rs().RecordById(514), r);
  EXPECT_EQ(rs().RecordById(513), nullptr);
}

TEST_F(RecordTest, ARefusedRecordGivesItsIdBackExceptAPolyline) {
  leaveRoom(eng().pool, 5000);
  ASSERT_NE(rs().NewTextRecord("X"), nullptr);  // takes the 512-pointer block too: ~900 bytes left
  EXPECT_EQ(rs().NewValueListRecord(255), nullptr);  // 1023 bytes
  EXPECT_TRUE(rs().RecordStoreFull);
  EXPECT_EQ(rs().RecordLastId, 1);
  EXPECT_EQ(rs().CurValueList, nullptr);
  rs().RecordStoreFull = false;
  EXPECT_EQ(rs().NewPolylineRecord(2000), nullptr);
  EXPECT_FALSE(rs().RecordStoreFull);
  EXPECT_EQ(rs().RecordLastId, 2);
  // The 32-bit polyline constructor gives its id back like the others.
  EXPECT_EQ(rs().NewPolylineRecord32(2600), nullptr);  // larger than any page
  EXPECT_EQ(rs().RecordLastId, 2);
  EXPECT_TRUE(rs().RecordStoreFull);
  TPointRecord* p = rs().NewPointRecord();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(rs().RecordLastId, 3);
  EXPECT_EQ(rs().RecordById(2), nullptr);
  EXPECT_EQ(rs().RecordById(3), p);
}

TEST_F(RecordTest, ResetForgetsEveryBlock) {
  ASSERT_NE(rs().NewTextRecord("OLD"), nullptr);
  ASSERT_NE(rs().NewValueListRecord(2), nullptr);
  const int32_t tag = eng().pool.CurrentTag;
  eng().pool.EmsFreeTag(tag);  // the file is unloaded: its pages go
  rs().ResetRecordStore();
  EXPECT_EQ(rs().RecordLastId, 0);
  EXPECT_EQ(rs().RecordBlockCount, -1);
  EXPECT_EQ(rs().CurValueList, nullptr);
  // With the old blocks still in the table these would read freed pages.
  EXPECT_EQ(rs().RecordById(1), nullptr);
  EXPECT_EQ(rs().RecordText(1), "");
  EXPECT_EQ(rs().RecordById(2), nullptr);
}

TEST_F(RecordTest, RecordLayoutsAndLengths) {
  rs().CurFeatureCode = 7;
  auto* seg = static_cast<uint8_t*>(rs().NewSegmentRecord(true));
  auto* plain = static_cast<uint8_t*>(rs().NewSegmentRecord(false));
  TTextRecord* empty = rs().NewTextRecord("");
  TTextRecord* text = rs().NewTextRecord("ELM");
  TNameRefRecord* ref = rs().NewNameRefRecord(4);
  const uint8_t tag[4] = {'A', 'B', 'C', 'D'};
  TBoxRecord* box = rs().NewBoxRecord(3, 10, 20, 30, 40, tag);
  TValueListRecord* list = rs().NewValueListRecord(2);
  TPlaceRecord* place = rs().NewPlaceRecord("OAKLAND", 100, -200);
  TPlaceRecord* label = rs().NewLabelRecord("I-880", 5, 300, 400);
  ASSERT_TRUE(seg && plain && empty && text && ref && box && list && place && label);
  EXPECT_EQ(rs().RecordLastId, 9);
  EXPECT_EQ(seg[0], RkSegmentAddr);
  EXPECT_EQ(plain[0], RkSegment);
  EXPECT_EQ(empty->text[0], 0) << "an empty text still takes an id";
  EXPECT_EQ(rs().RecordText(4), "ELM");
  EXPECT_EQ(rs().RecordText(5), "") << "a name reference is no text";
  EXPECT_EQ(rs().RecordText(-1), "");
  EXPECT_EQ(+ref->textId, 4);
  EXPECT_EQ(+box->style, 7);
  EXPECT_EQ(+box->count, 3);
  EXPECT_EQ(std::memcmp(box->blockTag, "ABCD", 4), 0);
  EXPECT_EQ(+box->value[3], 40);
  EXPECT_EQ(rs().CurValueList, list);
  list->setValue(1, -77);
  EXPECT_EQ(+list->value(1), -77);
  EXPECT_EQ(+place->type, RkPlace);
  EXPECT_EQ(+place->feature, 7);
  EXPECT_EQ(+place->x, 100);
  EXPECT_EQ(+place->y, -200);
  EXPECT_EQ(place->name(), "OAKLAND");
  EXPECT_EQ(+label->type, RkLabel);
  EXPECT_EQ(+label->feature, 33);
  EXPECT_EQ(+label->code, 5);
  EXPECT_EQ(label->name(), "I-880");
  // Lengths: consecutive blocks of one page sit back to back.
  auto* base = reinterpret_cast<uint8_t*>(seg);
  EXPECT_EQ(plain - base, 25);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(empty) - plain, 18);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(text) - reinterpret_cast<uint8_t*>(empty), 3);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ref) - reinterpret_cast<uint8_t*>(text), 6);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(box) - reinterpret_cast<uint8_t*>(ref), 6);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(list) - reinterpret_cast<uint8_t*>(box), 37);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(place) - reinterpret_cast<uint8_t*>(list), 11);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(label) - reinterpret_cast<uint8_t*>(place), 37);
}

TEST_F(RecordTest, EmptyPlaceOrLabelCreatesNothing) {
  EXPECT_EQ(rs().NewPlaceRecord("", 1, 2), nullptr);
  EXPECT_EQ(rs().NewLabelRecord("", 1, 2, 3), nullptr);
  EXPECT_EQ(rs().RecordLastId, 0);
  EXPECT_FALSE(rs().RecordStoreFull);
}

TEST_F(RecordTest, PlaceTextsAreCutTo120) {
  const std::string longName(200, 'Q');
  TPlaceRecord* p = rs().NewPlaceRecord(ShortStr(longName), 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name().size(), 120);
}

TEST_F(RecordTest, LoaderHooksAndRouteNames) {
  int separators = 0;
  std::vector<int32_t> refs;
  rs().onSeparator = [&] { ++separators; };
  rs().onNameReference = [&](int32_t id) {
    ShortStr t = ExpandName(rs().RecordText(id));
    ExpandNameCodes(t);
    rs().AddRouteName(t);
    refs.push_back(id);
  };
  ASSERT_NE(rs().NewTextRecord("I-80"), nullptr);
  ASSERT_NE(rs().NewNameRefRecord(1), nullptr);
  ASSERT_NE(rs().NewSeparatorRecord(), nullptr);
  rs().onSeparator = nullptr;
  rs().onNameReference = nullptr;
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(refs, std::vector<int32_t>{1});
  EXPECT_EQ(rs().RouteNameCount, 1);
  EXPECT_EQ(rs().RouteNames[0], "I-80");
  for (int i = 0; i < 5; ++i) rs().AddRouteName(ShortStr(std::string(50, 'R')));
  EXPECT_EQ(rs().RouteNameCount, 4);
  EXPECT_EQ(rs().RouteNames[3].size(), 40);
}

TEST_F(RecordTest, SavedIdTablesRestoreAnotherFile) {
  ASSERT_NE(rs().NewTextRecord("FILE A"), nullptr);
  const RecordStore::IdTable a = rs().saveIds();
  rs().ResetRecordStore();
  eng().pool.CurrentTag = eng().pool.EmsNewTag();
  ASSERT_NE(rs().NewTextRecord("FILE B"), nullptr);
  ASSERT_NE(rs().NewTextRecord("FILE B 2"), nullptr);
  const RecordStore::IdTable b = rs().saveIds();
  rs().restoreIds(a);
  EXPECT_EQ(rs().RecordLastId, 1);
  EXPECT_EQ(rs().RecordText(1), "FILE A");
  rs().restoreIds(b);
  EXPECT_EQ(rs().RecordText(2), "FILE B 2");
}

}  // namespace
}  // namespace mapengine::test
