#include "platform/comlite/connectionpoint.h"

#include <gtest/gtest.h>

#include "tests/comlite/recordingsink.h"

using namespace comlite;

namespace {
const Guid kEvents = Guid::literal("{11111111-2222-3333-4444-555555555555}");

class NotifySink final : public ComObject<PropertyNotifySink> {
 public:
  HResult onChanged(DispId id) noexcept override {
    changed.push_back(id);
    return hresult::ok;
  }
  HResult onRequestEdit(DispId) noexcept override { return allow ? hresult::ok : hresult::falseOk; }
  std::vector<DispId> changed;
  bool allow = true;
};
}  // namespace

TEST(ConnectionPoint, EventPointTakesOneSinkAndFiresSynchronously) {
  ConnectionPoint point(kEvents, ConnectionPoint::Kind::SingleEventSink);
  point.fire(1, {Variant(5)});  // no sink: nothing happens

  auto first = makeObject<RecordingSink>(kEvents);
  auto second = makeObject<RecordingSink>(kEvents);
  uint32_t cookie = 0, cookie2 = 0;
  ASSERT_EQ(point.advise(first.get(), &cookie), hresult::ok);
  EXPECT_EQ(point.advise(second.get(), &cookie2), hresult::cannotConnect);
  EXPECT_EQ(cookie2, 0u);

  point.fire(7, {Variant(42), Variant("text")});
  ASSERT_EQ(first->calls.size(), 1u);
  EXPECT_EQ(first->calls[0].id, 7);
  EXPECT_EQ(first->calls[0].args, (std::vector<Variant>{Variant(42), Variant("text")}));
  EXPECT_TRUE(second->calls.empty());

  // A failing sink is ignored; the point keeps working.
  first->answer = hresult::fail;
  point.fire(8, {});
  EXPECT_EQ(first->calls.size(), 2u);

  EXPECT_EQ(point.unadvise(cookie), hresult::ok);
  EXPECT_EQ(point.unadvise(cookie), hresult::noConnection);
  EXPECT_EQ(point.advise(second.get(), &cookie2), hresult::ok);
  point.fire(9, {});
  EXPECT_EQ(second->calls.size(), 1u);
}

TEST(ConnectionPoint, SinkWithoutTheEventInterfaceIsRefused) {
  ConnectionPoint point(kEvents, ConnectionPoint::Kind::SingleEventSink);
  auto other = makeObject<RecordingSink>(Guid::literal("{99999999-2222-3333-4444-555555555555}"));
  uint32_t cookie = 0;
  EXPECT_EQ(point.advise(other.get(), &cookie), hresult::cannotConnect);
  EXPECT_EQ(point.sinkCount(), 0u);
}

TEST(ConnectionPoint, PropertyPointTakesManySinks) {
  ConnectionPoint point(PropertyNotifySink::iid(), ConnectionPoint::Kind::PropertyNotify);
  auto a = makeObject<NotifySink>();
  auto b = makeObject<NotifySink>();
  uint32_t ca = 0, cb = 0;
  ASSERT_EQ(point.advise(a.get(), &ca), hresult::ok);
  ASSERT_EQ(point.advise(b.get(), &cb), hresult::ok);
  point.notifyChanged(10);
  EXPECT_EQ(a->changed, std::vector<DispId>{10});
  EXPECT_EQ(b->changed, std::vector<DispId>{10});
  EXPECT_TRUE(point.requestEdit(10));
  b->allow = false;
  EXPECT_FALSE(point.requestEdit(10));
}
