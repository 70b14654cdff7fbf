// The companion's download profile against the viewer's: 4,500 UBX records from the simulated
// recorder at 57600 baud, the line throttled to that speed, both through the one download
// sequence (the viewer's 50-record requests, the companion's 200-record requests). The program
// clock runs ten times faster, so the line and every fixed wait take a tenth of their time.
// "vs_viewer" is the companion's time over the viewer's in the same run; the goal is <= 1.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "companion/ctrackingsheet.h"
#include "platform/core/clock.h"
#include "platform/core/serialport.h"
#include "platform/gui/window.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/downloadsequence.h"
#include "tools/recsim/ptyrunner.h"

namespace {

constexpr int kRecords = 4500;

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_companion_download";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A shell that answers every question itself: the save goes to a fixed path.
class BenchShell : public platform::Window, public recorder::DownloadShell {
 public:
  BenchShell(recorder::CTrackApi& api, recorder::DownloadSettings settings, recorder::DownloadTexts texts,
             std::filesystem::path save)
      : sequence(api, *this, std::move(settings), std::move(texts)),
        reader_(api, sequence.shared()),
        save_(std::move(save)) {
    using recorder::ReceiveItem;
    auto item = [](platform::LParam l) { return reinterpret_cast<ReceiveItem*>(l); };
    setHandler(recorder::kWmNmeaLine, [this, item](platform::Window&, platform::WParam, platform::LParam l) {
      const auto& b = item(l)->bytes;
      sequence.onNmeaLine(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      return platform::LResult(0);
    });
    setHandler(recorder::kWmSirfFrame, [this, item](platform::Window&, platform::WParam, platform::LParam l) {
      if (item(l)->type == ReceiveItem::Type::Reject) sequence.onReject(*item(l));
      else sequence.onSirfFrame(item(l)->bytes);
      return platform::LResult(0);
    });
    setHandler(recorder::kWmUbxFrame, [this, item](platform::Window&, platform::WParam w, platform::LParam l) {
      if (w == recorder::kWatchdogSignal && l == 0) sequence.onWatchdog();
      else sequence.onUbxFrame(item(l)->bytes);
      return platform::LResult(0);
    });
    setHandler(recorder::kWmStartSirfLink, [this](platform::Window&, platform::WParam, platform::LParam) {
      sequence.onStartSirfLink();
      return platform::LResult(0);
    });
    setHandler(recorder::kWmDownloadFinished, [this](platform::Window&, platform::WParam w, platform::LParam) {
      sequence.onFinished(static_cast<int>(w));
      return platform::LResult(0);
    });
  }
  ~BenchShell() override {
    sequence.onExit();
    reader_.stop();
  }

  recorder::DownloadSequence sequence;
  bool over = false;

 protected:
  void onTimer(int id) override { sequence.onTimer(id); }

 private:
  void status(std::string_view) override {}
  void progress(int) override {}
  void beep(bool) override {}
  void showPopup(std::string_view, bool) override {}
  void closePopup() override {}
  void notice(std::string_view, std::string_view, int) override {}
  void message(std::string_view, std::string_view, recorder::DownloadIcon) override {}
  bool askYesNo(std::string_view, std::string_view, recorder::DownloadIcon) override { return true; }
  std::optional<std::filesystem::path> askSavePath(std::string_view, std::string_view, std::string_view,
                                                   const std::string&, const std::filesystem::path&) override {
    return save_;
  }
  void enableActions(bool) override {}
  void startTimer(int id, int ms) override { setTimer(id, ms); }
  void stopTimer(int id) override { platform::Window::stopTimer(id); }
  void pause(int ms, bool dispatch) override {
    if (dispatch) platform::Window::dispatchPending();
    if (ms > 0) platform::Clock::sleepMs(ms);
  }
  void beginWait() override {}
  void endWait() override {}
  void postStartSirfLink() override { post(recorder::kWmStartSirfLink); }
  void postFinished(int code) override { post(recorder::kWmDownloadFinished, static_cast<platform::WParam>(code)); }
  void startReceiver() override { reader_.start(ref()); }
  void stopReceiver() override { reader_.stop(); }
  void closeDialog(bool) override {}
  void downloadOver(bool) override { over = true; }

  recorder::LinkReader reader_;
  std::filesystem::path save_;
};

// One download with the given profile; the real seconds it took, or a negative value on failure.
double downloadOnce(recorder::DownloadSettings settings, recorder::DownloadTexts texts, std::string* error) {
  app();
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  config.nmeaBaud = 4800;
  config.faults.throttle = true;
  recsim::TrackShape shape;
  shape.fixes = kRecords;
  recsim::PtyRunner unit(config, recsim::makeTrack(shape));
  if (!unit.start()) {
    *error = unit.errorText();
    return -1;
  }
  ::setenv("PLATFORM_COM_PORTS", ("COM3=" + unit.slavePath()).c_str(), 1);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_companion_download";
  std::filesystem::create_directories(folder);
  settings.serialKind = 0;
  settings.nmeaBaud = 4800;
  settings.downloadSpeed = 3;  // 57600
  settings.dataFolder = folder;
  recorder::CTrackApi api(recorder::TrackApiVariant::Companion);
  BenchShell shell(api, std::move(settings), std::move(texts), folder / "saved.dat");
  shell.sequence.portName = "COM3";
  shell.sequence.onInit();
  const auto start = std::chrono::steady_clock::now();
  shell.sequence.onDownload();
  const auto until = start + std::chrono::minutes(5);
  while (!shell.over && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  const auto size = std::filesystem::file_size(folder / "saved.dat", ec);
  std::filesystem::remove_all(folder, ec);
  if (!shell.over || ec || size != static_cast<uintmax_t>(kRecords) * 64) {
    *error = "the download did not save 4500 points";
    return -1;
  }
  return seconds;
}

double g_viewerSeconds = 0;

void BM_ViewerProfile(benchmark::State& state) {
  platform::ScopedTimeScale scale(0.1);
  double total = 0;
  for (auto _ : state) {
    std::string error;
    const double s = downloadOnce(recorder::DownloadSettings{}, recorder::DownloadTexts{}, &error);
    if (s < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(s);
    total += s;
  }
  g_viewerSeconds = total / static_cast<double>(state.iterations());
  state.counters["records"] = kRecords;
}

void BM_CompanionProfile(benchmark::State& state) {
  platform::ScopedTimeScale scale(0.1);
  companion::CompanionSettings settings;
  double total = 0;
  for (auto _ : state) {
    std::string error;
    const double s =
        downloadOnce(companion::companionDownloadSettings(settings), companion::companionDownloadTexts(), &error);
    if (s < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["records"] = kRecords;
  if (g_viewerSeconds > 0) state.counters["vs_viewer"] = total / static_cast<double>(state.iterations()) / g_viewerSeconds;
}

}  // namespace

BENCHMARK(BM_ViewerProfile)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompanionProfile)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
