// How fast messages reach a window: a worker's blocking send to a window on the user-interface
// thread (the hand-over of every frame and line a reader cuts), a worker's post, and a post from
// the window's own thread followed by dispatch, with Qt's blocking queued call as the yardstick
// for the send. Each figure is messages per second of wall time.
#include "platform/gui/window.h"

#include <QApplication>
#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace platform;

namespace {

constexpr unsigned kCountMessage = kUserMessage + 1;
constexpr int kBatch = 2000;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_platform_gui";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

// A window that counts what it handles and answers each message with its wParam plus one.
struct CountingWindow {
  Window window;
  int64_t received = 0;
  CountingWindow() {
    window.setHandler(kCountMessage, [this](Window&, WParam w, LParam) {
      ++received;
      return static_cast<LResult>(w + 1);
    });
  }
  // Runs the event loop, sleeping between events, until `target` messages have been handled.
  void pumpUntil(int64_t target) {
    while (received < target) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
};

void report(benchmark::State& state, int64_t messages) {
  state.SetItemsProcessed(messages);
  state.counters["messages_per_second"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
  state.counters["us_per_message"] =
      benchmark::Counter(double(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

// The worker waits for each answer before it sends the next: one full round trip per message.
void BM_CrossThreadSend(benchmark::State& state) {
  ensureApplication();
  CountingWindow target;
  const WindowRef ref = target.window.ref();
  std::atomic<bool> wrong{false};
  for (auto _ : state) {
    const int64_t start = target.received;
    std::thread worker([&] {
      for (int i = 0; i < kBatch; ++i) {
        const auto answer = ref.send(kCountMessage, WParam(i));
        if (!answer || *answer != i + 1) wrong = true;
      }
    });
    target.pumpUntil(start + kBatch);
    worker.join();
  }
  if (wrong) state.SkipWithError("a send came back without its answer");
  report(state, target.received);
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime()->Unit(benchmark::kMillisecond);

// For comparison: Qt's own blocking queued call from a worker, the same round trip without
// windows, message numbers or release on close.
void BM_QtBlockingQueuedCall(benchmark::State& state) {
  ensureApplication();
  QObject target;
  int64_t received = 0;
  for (auto _ : state) {
    const int64_t start = received;
    std::thread worker([&] {
      for (int i = 0; i < kBatch; ++i) {
        QMetaObject::invokeMethod(&target, [&received] { ++received; }, Qt::BlockingQueuedConnection);
      }
    });
    while (received < start + kBatch) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
  }
  report(state, received);
}
BENCHMARK(BM_QtBlockingQueuedCall)->UseRealTime()->Unit(benchmark::kMillisecond);

// The worker queues without waiting; the user-interface thread hands the queue over.
void BM_CrossThreadPost(benchmark::State& state) {
  ensureApplication();
  CountingWindow target;
  const WindowRef ref = target.window.ref();
  for (auto _ : state) {
    const int64_t start = target.received;
    std::thread worker([&] {
      for (int i = 0; i < kBatch; ++i) ref.post(kCountMessage, WParam(i));
    });
    target.pumpUntil(start + kBatch);
    worker.join();
  }
  report(state, target.received);
}
BENCHMARK(BM_CrossThreadPost)->UseRealTime()->Unit(benchmark::kMillisecond);

// Posted on the window's own thread, then dispatched.
void BM_PostAndDispatch(benchmark::State& state) {
  ensureApplication();
  CountingWindow target;
  for (auto _ : state) {
    const int64_t start = target.received;
    for (int i = 0; i < kBatch; ++i) target.window.post(kCountMessage, WParam(i));
    while (target.received < start + kBatch) Window::dispatchPending();
  }
  report(state, target.received);
}
BENCHMARK(BM_PostAndDispatch)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
