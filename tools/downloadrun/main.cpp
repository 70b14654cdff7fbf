// downloadrun: runs the viewer's Download command (or, with --companion, the companion's
// Download page) offscreen against a recorder, answering its prompts, and tells what it saved.
//
//   downloadrun [--companion] [--kind sirf|ubx] [--fixes N] [--fast] [--port DEVICE] [--serial 0|1|2]
//               [--nmea-baud 4800|9600] [--speed 0..3] [--erase] [--scale S] [--save PATH] [--seconds S]
//
// Without --port a simulated unit (recsim) is started in the process; with it, COM3 is mapped to
// the given device (for example the link of a recsim command). The save dialog is answered with
// --save (default: download.qrv, or download.dat for the companion, in the current folder); any
// other prompt gets OK, No or Cancel and is reported.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/core/numbers.h"
#include "companion/ccontrolpage3.h"
#include "companion/ctrackingsheet.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "tools/common/optionvalues.h"
#include "tools/recsim/ptyrunner.h"

namespace {

constexpr const char* kUsage =
    "usage: downloadrun [--companion] [--kind sirf|ubx] [--fixes N] [--fast] [--port DEVICE]\n"
    "                   [--serial 0|1|2] [--nmea-baud 4800|9600] [--speed 0..3] [--erase] [--scale S]\n"
    "                   [--save PATH] [--seconds S]\n"
    "Runs the viewer's Download command offscreen against a simulated recorder (or DEVICE, mapped\n"
    "to COM3) and prints the last status and what was saved.\n"
    "  --companion the companion's Download page instead (serial 0 or 1); the saved file is then\n"
    "              loaded for playback and the number of points loaded is printed too\n"
    "  --fast      the simulated track adds legs at 720 and 1023 km/h\n"
    "  --scale S   program time scale (0.1 runs the protocol's waits ten times faster)\n"
    "  --seconds S give up after S seconds (default 300)\n";

constexpr tooloptions::OptionValues kOptions("downloadrun");

// Pumps events until `done` or the deadline (real seconds); false when late.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
  bool late = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
  deadline.start(static_cast<int>(std::min(seconds * 1000.0, 2.0e9)));
  while (!done() && !late) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return !late;
}

// The companion's sheet with its Download page: Download on COM3, the save dialog answered with
// `save`; the sheet then loads the file for playback.
int runCompanion(int serial, int nmeaBaud, int speed, bool erase, const std::string& save, double seconds) {
  platform::PromptService& p = platform::PromptService::instance();
  std::string lastStatus, saved;
  int loaded = 0;
  bool finished = false;
  companion::CTrackingSheet sheet("Meridane");
  sheet.settings.devicePort = "COM3";
  sheet.settings.feedPort = "UNASSIGNED";
  sheet.settings.serial = serial != 0 ? 1 : 0;
  sheet.settings.nmeaBaud = nmeaBaud;
  sheet.settings.downloadSpeed = speed;
  sheet.settings.erase = erase ? 1 : 0;
  p.queue(platform::PromptAnswer::dialogButton(companion::kIdExit, [&](platform::Window& w) {
    auto& s = static_cast<companion::CTrackingSheet&>(w);
    s.setActivePage(3);
    s.downloadPage.command(companion::CControlPage3::kIdDownload);
    recorder::DownloadSequence* link = s.downloadSequence();
    // The download is over once the link is idle and closed and the save answer is taken (or
    // nothing was left to save).
    finished = pumpUntil(
        [&] { return link->mode() == recorder::DownloadSequence::kIdle && !link->portOpen() && p.pendingAnswers() == 0; },
        seconds);
    lastStatus = s.status().toStdString();
    if (!link->savedPath().empty()) saved = link->savedPath().string();
    loaded = s.store().GetPointCount(0);
  }));
  p.queue(platform::PromptAnswer::file(QString::fromStdString(std::filesystem::absolute(save).string())));
  sheet.runModal();
  std::printf("status: %s\n", lastStatus.c_str());
  if (!finished) std::printf("the download did not end within %g seconds\n", seconds);
  if (saved.empty()) {
    std::printf("nothing saved\n");
    return 1;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(saved, ec);
  std::printf("saved: %s (%llu points)\n", saved.c_str(), static_cast<unsigned long long>(ec ? 0 : size / 64));
  std::printf("loaded for playback: %d points\n", loaded);
  return finished ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  std::string kind = "sirf", port, save;
  int fixes = 1000, serial = 0, nmeaBaud = 4800, speed = 2;
  bool erase = false, fast = false, companionPage = false;
  double scale = 1.0, seconds = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "downloadrun: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--companion") companionPage = true;
    else if (a == "--kind") kind = value();
    else if (a == "--fixes") fixes = static_cast<int>(kOptions.whole(a, value(), 1, 10000000));
    else if (a == "--fast") fast = true;
    else if (a == "--port") port = value();
    else if (a == "--serial") serial = static_cast<int>(kOptions.whole(a, value(), 0, 2));
    else if (a == "--nmea-baud") {
      const std::string v = value();
      nmeaBaud = static_cast<int>(kOptions.whole(a, v, 0, 1000000));
      if (nmeaBaud != 4800 && nmeaBaud != 9600) kOptions.refuse(a, v, "not 4800 or 9600");
    } else if (a == "--speed") speed = static_cast<int>(kOptions.whole(a, value(), 0, 3));
    else if (a == "--erase") erase = true;
    else if (a == "--scale") scale = kOptions.positive(a, value());
    else if (a == "--save") save = value();
    else if (a == "--seconds") seconds = kOptions.positive(a, value());
    else {
      std::fprintf(stderr, "downloadrun: unknown argument %s\n", a.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (companionPage && serial > 1) kOptions.refuse("--serial", std::to_string(serial), "the companion knows units 0 and 1");
  if (kind != "sirf" && kind != "ubx") {
    std::fprintf(stderr, "downloadrun: unknown kind %s (sirf or ubx)\n", kind.c_str());
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The command's settings go to a folder of its own, never into the user's.
  const char* tmp = std::getenv("TMPDIR");
  std::string configTemplate = std::string(tmp && *tmp ? tmp : "/tmp") + "/downloadrun-XXXXXX";
  char* configDir = configTemplate.data();
  if (::mkdtemp(configDir)) {
    ::setenv("XDG_CONFIG_HOME", configDir, 1);
    // The companion's temporary download file too.
    ::setenv("MERIDANE_DATA_DIR", (std::string(configDir) + "/Meridane").c_str(), 1);
  }
  QApplication app(argc, argv);
  platform::ScopedTimeScale timeScale(scale);

  std::unique_ptr<recsim::PtyRunner> sim;
  if (port.empty()) {
    recsim::UnitConfig config;
    config.kind = kind == "ubx" ? recsim::UnitKind::Ubx : recsim::UnitKind::Sirf;
    config.nmeaBaud = nmeaBaud;
    recsim::TrackShape shape;
    shape.fixes = fixes;
    shape.speeds = fast ? recsim::kEveryChangeSpeeds : recsim::kPlausibleSpeeds;
    sim = std::make_unique<recsim::PtyRunner>(config, recsim::makeTrack(shape));
    if (!sim->start()) {
      std::fprintf(stderr, "downloadrun: %s\n", sim->errorText().c_str());
      return 1;
    }
    port = sim->slavePath();
  }
  ::setenv("PLATFORM_COM_PORTS", ("COM3=" + port).c_str(), 1);

  if (companionPage) {
    int failures = 0;
    platform::ScopedTestPrompts prompts([&failures](const std::string& text) {
      std::fprintf(stderr, "downloadrun: prompt: %s\n", text.c_str());
      ++failures;
    });
    if (save.empty()) save = "download.dat";
    const int result = runCompanion(serial, nmeaBaud, speed, erase, save, seconds);
    if (sim) sim->stop();
    std::error_code ec;
    std::filesystem::remove_all(configDir, ec);
    return result == 0 && failures == 0 ? 0 : 1;
  }

  recorder::RecorderSettings settings;
  settings.port = "COM3";
  settings.serial = serial;
  settings.nmeaBaud = nmeaBaud;
  settings.downloadSpeed = speed;
  settings.erase = erase ? 1 : 0;
  settings.dataFilePath = std::filesystem::current_path().string();

  int failures = 0;
  platform::ScopedTestPrompts prompts([&failures](const std::string& text) {
    std::fprintf(stderr, "downloadrun: prompt: %s\n", text.c_str());
    ++failures;
  });
  platform::PromptService& p = platform::PromptService::instance();
  std::string lastStatus;
  p.queue(platform::PromptAnswer::dialogButton(platform::kIdCancel, [&](platform::Window& w) {
    auto& dlg = static_cast<recorder::CDownloadDlg&>(w);
    dlg.command(recorder::CDownloadDlg::kIdDownload);
    // Everything that moves the download on comes as an event (a line or frame handed over, a
    // timer, a posted message): sleep until one comes, or until the deadline's timer fires.
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(static_cast<int>(std::min(seconds * 1000.0, 2.0e9)));
    while (!dlg.ended() && !late) {
      const bool idle = dlg.sequence().mode() == recorder::DownloadSequence::kIdle && !dlg.sequence().portOpen();
      if (idle && p.pendingAnswers() <= 1) break;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    lastStatus = dlg.item(recorder::CDownloadDlg::kIdStatus).text().toStdString();
  }));
  if (save.empty()) save = "download.qrv";
  p.queue(platform::PromptAnswer::file(QString::fromStdString(std::filesystem::absolute(save).string())));
  recorder::CTrackApi api;
  // A faster program clock is for the protocol's waits; a write still gets its three seconds of
  // real time to leave, so a loaded machine does not cut a frame short.
  if (scale < 1) api.Link().setWriteWindowMs(static_cast<int>(std::min(3000 / scale, 600000.0)));
  const auto opened = recorder::runDownloadCommand(api, settings);
  std::printf("status: %s\n", lastStatus.c_str());
  std::error_code ec;
  if (!opened) {
    std::printf("nothing saved\n");
    std::filesystem::remove_all(configDir, ec);
    return 1;
  }
  const auto size = std::filesystem::file_size(*opened, ec);
  std::printf("saved: %s (%llu points)\n", opened->c_str(), static_cast<unsigned long long>(ec ? 0 : size / 64));
  if (sim) sim->stop();
  std::filesystem::remove_all(configDir, ec);
  return failures == 0 ? 0 : 1;
}
