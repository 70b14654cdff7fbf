#include "platform/comlite/connectionpoint.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "platform/comlite/membertable.h"
#include "tests/comlite/recordingsink.h"
#include "tests/comlite/testapp.h"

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

// A host's sink declared by a member table, as a view declares the control's events: the table
// converts what the control passes to the types the host declared.
class ViewSink final : public DispatchObject<ViewSink> {
 public:
  static const DispatchTable<ViewSink>& table() {
    static const DispatchTable<ViewSink> t = [] {
      DispatchTable<ViewSink> t("ViewEvents", kEvents, InterfaceDesc::Kind::DispatchOnly);
      t.method(-607, "MouseUp",
               {param("button", VarType::I4), param("shift", VarType::I4), param("x", VarType::I4),
                param("y", VarType::I4)},
               [](ViewSink& s, Args& a, Variant&) {
                 s.mouseUp = {a.i4(0), a.i4(1), a.i4(2), a.i4(3)};
                 s.mouseUpThread = std::this_thread::get_id();
                 ++s.count;
                 return hresult::ok;
               });
      return t;
    }();
    return t;
  }
  std::array<int32_t, 4> mouseUp{};
  std::thread::id mouseUpThread;
  int count = 0;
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

TEST(ConnectionPoint, TypedSinkTakesTheArgumentsAsItDeclaredThem) {
  ConnectionPoint point(kEvents, ConnectionPoint::Kind::SingleEventSink);
  auto sink = makeObject<ViewSink>();
  uint32_t cookie = 0;
  ASSERT_EQ(point.advise(sink.get(), &cookie), hresult::ok);
  // Button and shift come as 16-bit integers; the sink declared 32-bit ones.
  point.fire(-607, {Variant::i2(2), Variant::i2(2), Variant::i4(120), Variant::i4(-5)});
  EXPECT_EQ(sink->mouseUp, (std::array<int32_t, 4>{2, 2, 120, -5}));
  // Events the sink does not handle are ignored.
  point.fire(10, {});
  EXPECT_EQ(sink->count, 1);
}

TEST(ConnectionPoint, FiringFromAWorkerRunsTheSinkOnTheUserInterfaceThread) {
  ensureApplication();
  ConnectionPoint point(kEvents, ConnectionPoint::Kind::SingleEventSink);
  auto sink = makeObject<ViewSink>();
  uint32_t cookie = 0;
  ASSERT_EQ(point.advise(sink.get(), &cookie), hresult::ok);
  std::atomic<bool> done{false};
  int countSeenByWorker = -1;
  std::thread worker([&] {
    point.fire(-607, {Variant::i2(1), Variant::i2(0), Variant::i4(3), Variant::i4(4)});
    countSeenByWorker = sink->count;  // the call waited for the sink
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(countSeenByWorker, 1);
  EXPECT_EQ(sink->mouseUpThread, std::this_thread::get_id());
  EXPECT_EQ(sink->mouseUp, (std::array<int32_t, 4>{1, 0, 3, 4}));
}

TEST(MemberTableDeathTest, ATableWithTwoMembersUnderOneDispIdIsRefused) {
  struct Twice final : DispatchObject<Twice> {
    static const DispatchTable<Twice>& table();
  };
  EXPECT_DEATH(
      {
        DispatchTable<Twice> t("ITwice", kEvents);
        t.method(1, "One", {}, [](Twice&, Args&, Variant&) { return hresult::ok; });
        t.method(1, "Other", {}, [](Twice&, Args&, Variant&) { return hresult::ok; });
      },
      "DISPID 1");
}
