// What the widgets cost in time: a held stepper or spin button repeats by the clock, and idle
// widgets run no timer and use no processor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <functional>
#include <memory>

#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tbmpavi.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tdcpanel.h"
#include "mapcontrol/widgets/tdpanel.h"
#include "mapcontrol/widgets/tpedit.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/core/clock.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// Holds the left button at `at` for `heldMs` of program time (released no earlier and, with
// the slow clock below, well before the next repeat would come due).
void hold(QWidget* w, QPoint at, int64_t heldMs) {
  const int64_t start = platform::Clock::nowMs();
  press(w, at);
  pumpUntil([&] { return platform::Clock::nowMs() - start >= heldMs; }, 60000);
  release(w, at);
}

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Counts the ticks of the widgets' own timers (each window's timers are its children) inside
// `root`; Qt's own, such as a line edit's blinking cursor, do not count.
class TimerEventCounter : public QObject {
 public:
  explicit TimerEventCounter(QObject* root) : root_(root) { qApp->installEventFilter(this); }
  ~TimerEventCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Timer || !qobject_cast<QTimer*>(watched)) return false;
    if (!dynamic_cast<platform::Window*>(watched->parent())) return false;
    for (QObject* o = watched; o; o = o->parent()) {
      if (o == root_) {
        ++count;
        break;
      }
    }
    return false;
  }

 private:
  QObject* root_;
};

// Sleeps in the event loop (blocking in the window system's wait) for `realMs`.
void idleFor(int realMs) {
  QEventLoop loop;
  QTimer::singleShot(realMs, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

TEST(HeldButtons, A950MillisecondHoldFiresThePressAndSixRepeats) {
  // Program time runs at half speed, so a busy machine has 150 real ms between the release
  // point (925 ms after the press) and the eighth step's moment (1000 ms).
  platform::ScopedTimeScale slow(2.0);

  Tspdbtn spin;
  spin.resize(16, 18);
  spin.setMode(Tspmode::Vert);
  spin.setRep(true);
  int ups = 0;
  spin.OnUpclick = [&](QWidget*) { ++ups; };
  hold(&spin, QPoint(8, 3), 925);
  EXPECT_EQ(ups, 7);
  EXPECT_TRUE(spin.activeTimers().empty());

  TPEdit edit;
  edit.resize(120, 22);
  edit.setButton(true);
  edit.setUpdn(true);
  edit.setInt(true);
  edit.setInc(1);
  edit.setVali(0);
  const platform::Rect r = edit.buttonRect();
  hold(&edit, QPoint(r.left + 5, r.top + 3), 925);
  EXPECT_EQ(edit.Vali(), 7);
  EXPECT_TRUE(edit.activeTimers().empty());
}

TEST(HeldButtons, RepeatsAreDueByTheirTimeFromThePress) {
  struct Case {
    int64_t held;
    int repeats;
  } cases[] = {{0, 0}, {399, 0}, {400, 1}, {499, 1}, {500, 2}, {950, 6}, {1000, 7}, {10000, 97}};
  for (const Case& c : cases) EXPECT_EQ(HoldRepeat::dueAfter(c.held), c.repeats) << c.held;
}

TEST(IdleWidgets, RunNoTimerAndUseNoProcessor) {
  QWidget form;
  form.resize(800, 400);
  auto* edit = new TPEdit(&form);
  edit->setButton(true);
  edit->setUpdn(true);
  auto* grid = new TBmpBut(&form);
  grid->setItems({"10", "25", "50", "100"});
  grid->setCols(4);
  grid->move(0, 40);
  auto* box = new Tclrbox(&form);
  box->move(200, 40);
  auto* sizer = new tsizer(&form);
  sizer->setGeometry(450, 0, 150, 150);
  sizer->setCaption("Routing");
  sizer->setAedge(6);
  new TDPanel(&form);
  auto* group = new TDcPanel(&form);
  group->move(0, 200);
  auto* spin = new Tspdbtn(&form);
  spin->move(50, 200);
  spin->setMode(Tspmode::Vert);
  spin->setRep(true);
  auto* still = new TBmpAVI(&form);
  still->move(100, 200);
  still->setAVI(globeAnimationStrip());
  still->setFrames(kGlobeFrames);
  auto* stopped = new TBmpAVI(&form);
  stopped->move(200, 200);
  stopped->setAVI(globeAnimationStrip());
  stopped->setFrames(kGlobeFrames);
  form.show();
  ASSERT_TRUE(pumpUntil([&] { return stopped->isVisible(); }));

  // Use them first: a held and released spin, a started and stopped animation, a resize.
  {
    platform::ScopedTimeScale fast(0.05);
    press(spin, QPoint(8, 3));
    pumpFor(50);
    release(spin, QPoint(8, 3));
    stopped->StartFrameThread();
    ASSERT_TRUE(pumpUntil([&] { return stopped->Curframe() > 2; }));
    TBmpAVI::StopFrameThread();
    stopped->setEnabled(true);
    pumpFor(20);
    stopped->setEnabled(false);
  }
  press(sizer, QPoint(147, 60));
  move(sizer, QPoint(160, 60));
  release(sizer, QPoint(160, 60));
  pumpFor(100);

  // The counter itself sees a running animation.
  {
    TimerEventCounter counter(&form);
    still->setSpeed(20);
    still->setEnabled(true);
    pumpFor(200);
    still->setEnabled(false);
    EXPECT_GT(counter.count, 0);
  }
  pumpFor(100);

  TimerEventCounter counter(&form);
  const double cpuBefore = processCpuMs();
  idleFor(3000);
  const double cpuMs = processCpuMs() - cpuBefore;
  EXPECT_EQ(counter.count, 0) << "an idle widget runs no timer";
  EXPECT_LT(cpuMs, 150.0) << "processor time over 3 s of idle widgets";
  std::printf("idle widgets: %.1f ms of processor time in 3 s, %d timer events\n", cpuMs, counter.count);
}
