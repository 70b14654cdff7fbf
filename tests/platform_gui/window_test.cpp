#include "platform/gui/window.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

#include "guitestapp.h"
#include "platform/core/clock.h"
#include "platform/gui/workerthread.h"

using namespace platform;

namespace {

constexpr unsigned kNumbered = kUserMessage + 1011;
constexpr unsigned kPosted = kUserMessage + 1012;

class Probe : public Window {
 public:
  std::vector<WParam> seen;
  bool offThread = false;
  int timerTicks = 0;

  LResult onNumbered(WParam w, LParam l) {
    if (QThread::currentThread() != qApp->thread()) offThread = true;
    seen.push_back(w);
    return static_cast<LResult>(w) * 2 + l;
  }

 protected:
  const MessageMap* messageMap() const override {
    static const MessageMap map = MessageMap::of<Probe>({{kNumbered, &Probe::onNumbered}, {kPosted, &Probe::onNumbered}});
    return &map;
  }
  void onTimer(int) override { ++timerTicks; }
};

}  // namespace

TEST(WindowMessages, WorkerStreamArrivesInOrderOnTheUserInterfaceThreadWhileTimersRun) {
  guiApp();
  ScopedTimeScale fast(0.01);
  Probe probe;
  probe.setTimer(2001, 100);
  probe.setTimer(2003, 300);
  constexpr int kCount = 10000;
  std::atomic<int> wrongResults{0};
  std::atomic<bool> finished{false};
  WindowRef ref = probe.ref();
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) {
      if (i % 3 == 2) {
        if (!ref.post(kPosted, i, 0)) ++wrongResults;
      } else {
        auto r = ref.send(kNumbered, i, 1);
        if (!r || *r != i * 2 + 1) ++wrongResults;
      }
    }
    finished = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return finished.load() && probe.seen.size() == kCount; }, 60000));
  worker.join();
  EXPECT_EQ(wrongResults.load(), 0);
  EXPECT_FALSE(probe.offThread);
  ASSERT_EQ(probe.seen.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(probe.seen[i], static_cast<WParam>(i)) << "at " << i;
  EXPECT_GT(probe.timerTicks, 0);
}

TEST(WindowMessages, ClosingTheWindowDuringAStreamReleasesTheSender) {
  guiApp();
  for (bool destroyOnly : {false, true}) {
    auto* probe = new Probe;
    WindowRef ref = probe->ref();
    std::atomic<int> refused{0};
    std::atomic<int> delivered{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      for (int i = 0; i < 5000; ++i) {
        auto r = ref.send(kNumbered, i, 0);
        r ? ++delivered : ++refused;
        ref.post(kPosted, i, 0);
      }
      finished = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return probe->seen.size() >= 200 || finished.load(); }));
    if (destroyOnly) {
      probe->destroyWindow();
      EXPECT_FALSE(probe->post(kPosted));
      EXPECT_FALSE(probe->send(kNumbered).has_value());
    } else {
      delete probe;
      probe = nullptr;
    }
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_GT(delivered.load(), 0);
    EXPECT_GT(refused.load(), 0);
    EXPECT_FALSE(ref.alive());
    EXPECT_FALSE(ref.post(kPosted));
    EXPECT_FALSE(ref.send(kNumbered).has_value());
    delete probe;
  }
}

TEST(WindowMessages, ClosingTheWindowInsideAHandlerOfASentMessage) {
  guiApp();
  auto* probe = new Probe;
  probe->setHandler(kNumbered, [&probe](Window& w, WParam, LParam) -> LResult {
    delete &w;
    probe = nullptr;
    return 7;
  });
  WindowRef ref = probe->ref();
  std::optional<LResult> first, second;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    first = ref.send(kNumbered, 1, 0);
    second = ref.send(kNumbered, 2, 0);
    finished = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(first, std::optional<LResult>(7));  // the handler ran to its end
  EXPECT_FALSE(second.has_value());
}

TEST(WindowMessages, SendOnTheOwnThreadRunsAtOnceAndPostWaitsForDispatch) {
  guiApp();
  Probe probe;
  EXPECT_EQ(probe.send(kNumbered, 5, 3), std::optional<LResult>(13));
  EXPECT_TRUE(probe.post(kPosted, 6, 0));
  EXPECT_EQ(probe.seen.size(), 1u);
  Window::dispatchPending();
  EXPECT_EQ(probe.seen, (std::vector<WParam>{5, 6}));
  EXPECT_EQ(probe.send(0x9999, 0, 0), std::optional<LResult>(0));  // no handler: default result
}

// A stop asked for inside the handler of a message the worker itself sent returns at once; the
// worker ends when the handler returns, and a later run is not stopped by the earlier request.
TEST(WorkerThreadStop, StopInsideOwnHandOverReturnsAtOnce) {
  guiApp();
  Probe probe;
  WorkerThread worker;
  std::atomic<int> sentAfterStop{0};
  bool stopWaited = true;
  int64_t stopRealMs = -1;
  bool stillRunningInHandler = false;
  probe.setHandler(kNumbered, [&](Window&, WParam w, LParam) -> LResult {
    if (w == 3) {
      const auto t0 = std::chrono::steady_clock::now();
      stopWaited = worker.stop();
      stopRealMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      stillRunningInHandler = true;
      // The worker waits for this handler, so it cannot have ended yet.
      EXPECT_FALSE(worker.allEnded());
    }
    return 0;
  });
  WindowRef ref = probe.ref();
  worker.start([&](WorkerThread::Run& run) {
    for (WParam i = 0; !run.stopRequested(); ++i) {
      if (!run.send(ref, kNumbered, i, 0)) break;
      if (i > 3) ++sentAfterStop;
    }
  });
  ASSERT_TRUE(pumpUntil([&] { return stillRunningInHandler; }));
  EXPECT_FALSE(stopWaited);
  EXPECT_LT(stopRealMs, 100);
  EXPECT_FALSE(worker.running());
  EXPECT_TRUE(pumpUntil([&] { return worker.allEnded(); }, 2000));  // ends once the handler returned
  EXPECT_EQ(sentAfterStop.load(), 0);

  // A new run inside the same kind of hand-over would be a fresh one; here, simply a new start.
  std::atomic<int> secondRunSends{0};
  probe.setHandler(kNumbered, [&](Window&, WParam, LParam) -> LResult { return 0; });
  worker.start([&](WorkerThread::Run& run) {
    while (!run.stopRequested() && secondRunSends < 50) {
      if (run.send(ref, kNumbered, 0, 0)) ++secondRunSends;
    }
  });
  ASSERT_TRUE(pumpUntil([&] { return secondRunSends.load() >= 50; }));
  worker.stop();
}

// A stop from outside any hand-over waits for the worker, handing over the send it is blocked in.
TEST(WorkerThreadStop, StopOutsideAHandOverLetsThePendingSendComplete) {
  guiApp();
  Probe probe;
  WorkerThread worker;
  std::atomic<bool> sending{false};
  std::optional<LResult> answer;
  WindowRef ref = probe.ref();
  worker.start([&](WorkerThread::Run& run) {
    sending = true;
    answer = ref.send(kNumbered, 20, 1);
    while (!run.stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!sending) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(worker.stop());  // would deadlock if the pending send were not handed over
  EXPECT_EQ(answer, std::optional<LResult>(41));
  EXPECT_FALSE(worker.running());
}

TEST(WindowTimers, IdsAndPeriodsAtATimeScaleOfOneHundredth) {
  guiApp();
  ScopedTimeScale fast(0.01);
  Probe probe;
  std::map<int, int> ticks;
  probe.setHandler(kTimerMessage, [&](Window&, WParam id, LParam) -> LResult {
    ++ticks[static_cast<int>(id)];
    return 0;
  });
  const int64_t start = Clock::nowMs();
  probe.setTimer(2001, 1500);
  probe.setTimer(2003, 3000);
  probe.setTimer(2004, 1000);
  probe.setTimer(2004, 1500);  // restart with a new period
  EXPECT_EQ(probe.activeTimers(), (std::map<int, int64_t>{{2001, 1500}, {2003, 3000}, {2004, 1500}}));
  ASSERT_TRUE(pumpUntil([&] { return ticks[2003] >= 2; }, 5000));
  const int64_t elapsed = Clock::nowMs() - start;
  EXPECT_GE(elapsed, 6000);  // two 3000 ms periods of program time
  EXPECT_LT(elapsed, 60000);  // well under real time
  EXPECT_GE(ticks[2001], 3);
  EXPECT_TRUE(probe.stopTimer(2001));
  EXPECT_FALSE(probe.stopTimer(2001));
  EXPECT_FALSE(probe.hasTimer(2001));
  const int before = ticks[2001];
  pumpUntil([&] { return ticks[2003] >= 4; }, 5000);
  EXPECT_EQ(ticks[2001], before);
  EXPECT_EQ(probe.timerLog(), (std::vector<TimerSetting>{{2001, 1500}, {2003, 3000}, {2004, 1000}, {2004, 1500}}));
  probe.destroyWindow();
  EXPECT_TRUE(probe.activeTimers().empty());
  probe.setTimer(2005, 100);  // refused on a window that no longer exists
  EXPECT_FALSE(probe.hasTimer(2005));
}

TEST(WindowTimers, ATimerMayStopItselfInsideItsHandler) {
  guiApp();
  ScopedTimeScale fast(0.01);
  Probe probe;
  int ticks = 0;
  probe.setHandler(kTimerMessage, [&](Window& w, WParam id, LParam) -> LResult {
    ++ticks;
    static_cast<Probe&>(w).stopTimer(static_cast<int>(id));
    static_cast<Probe&>(w).setTimer(static_cast<int>(id), 200);
    if (ticks == 3) static_cast<Probe&>(w).stopTimer(static_cast<int>(id));
    return 0;
  });
  probe.setTimer(2001, 200);
  pumpUntil([&] { return ticks >= 3; }, 5000);
  pumpUntil([] { return false; }, 50);
  EXPECT_EQ(ticks, 3);
}

// A window that owns its worker may be deleted inside the handler of that worker's message: the
// worker is neither waited for (that would never end) nor left touching freed memory.
TEST(WorkerThreadStop, AWindowOwningItsWorkerDeletedInsideTheWorkersHandOver) {
  guiApp();
  struct LinkWindow : Window {
    WorkerThread worker;
  };
  auto* w = new LinkWindow;
  std::atomic<bool> bodyEnded{false};
  std::atomic<int> sendsAfterDelete{0};
  bool deleted = false;
  w->setHandler(kNumbered, [&](Window& self, WParam n, LParam) -> LResult {
    if (n == 5) {
      delete &self;
      deleted = true;
    }
    return 0;
  });
  WindowRef ref = w->ref();
  w->worker.start([ref, &bodyEnded, &sendsAfterDelete](WorkerThread::Run& run) {
    for (WParam n = 0; !run.stopRequested(); ++n) {
      if (!run.send(ref, kNumbered, n, 0)) break;
      if (n >= 5) ++sendsAfterDelete;
    }
    bodyEnded = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return deleted && bodyEnded.load(); }, 5000));
  EXPECT_EQ(sendsAfterDelete.load(), 0);
}
