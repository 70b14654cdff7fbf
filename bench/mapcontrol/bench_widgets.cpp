// What the control's widgets cost: one paint of each busy widget (the about box, a button grid
// with pictures and labels, the big colour box, one frame of the animation) and the processor
// time of a form of idle widgets over two seconds, which should be next to nothing.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>

#include "mapcontrol/control/tdefaultabout.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tbmpavi.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tpedit.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"

using namespace mapcontrol;

namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_mapcontrol";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

void paintLoop(benchmark::State& state, platform::Window& w) {
  for (auto _ : state) {
    repaintNow(w);
    benchmark::DoNotOptimize(w.surfaceImage().constBits());
  }
  state.counters["paints_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaintAboutBox(benchmark::State& state) {
  ensureApplication();
  TDefaultAbout box;
  paintLoop(state, box);
}
BENCHMARK(BM_PaintAboutBox);

void BM_PaintButtonGrid(benchmark::State& state) {
  ensureApplication();
  TBmpBut grid;
  grid.setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
  grid.setBcols(3);
  grid.setItems({"10", "25", "50", "100", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "&L"});
  grid.setCols(4);
  grid.setRows(4);
  grid.setItemindex(5);
  paintLoop(state, grid);
}
BENCHMARK(BM_PaintButtonGrid);

void BM_PaintColourBox(benchmark::State& state) {
  ensureApplication();
  Tclrbox box;
  box.setValue(0x00FFFF);
  paintLoop(state, box);
}
BENCHMARK(BM_PaintColourBox);

void BM_AnimationFrame(benchmark::State& state) {
  ensureApplication();
  TBmpAVI avi;
  avi.setAVI(globeAnimationStrip());
  avi.setFrames(kGlobeFrames);
  avi.setBorder(TBstyle::BsRaised);
  int frame = 1;
  for (auto _ : state) {
    frame = frame % kGlobeFrames + 1;
    avi.setCurframe(frame);
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationFrame);

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A shown form of every widget, none of them busy, for two seconds of the event loop.
void BM_IdleWidgets(benchmark::State& state) {
  ensureApplication();
  QWidget form;
  form.resize(700, 300);
  auto* edit = new TPEdit(&form);
  edit->setButton(true);
  edit->setUpdn(true);
  auto* grid = new TBmpBut(&form);
  grid->move(0, 40);
  grid->setItems({"10", "25", "50", "100"});
  grid->setCols(4);
  (new Tclrbox(&form))->move(200, 40);
  (new tsizer(&form))->setGeometry(450, 0, 150, 150);
  (new Tspdbtn(&form))->move(0, 200);
  auto* avi = new TBmpAVI(&form);
  avi->move(50, 200);
  avi->setAVI(globeAnimationStrip());
  avi->setFrames(kGlobeFrames);
  form.show();
  QCoreApplication::processEvents();
  double cpuMs = 0;
  for (auto _ : state) {
    const double before = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    cpuMs = processCpuMs() - before;
  }
  state.counters["idle_cpu_ms_per_2s"] = cpuMs;
}
BENCHMARK(BM_IdleWidgets)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
