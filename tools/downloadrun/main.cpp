// downloadrun: runs the viewer's Download command offscreen against a recorder, answering its
// prompts, and tells what it saved.
//
//   downloadrun [--kind sirf|ubx] [--fixes N] [--port DEVICE] [--serial 0|1|2] [--nmea-baud B]
//               [--speed 0..3] [--erase] [--scale S] [--save PATH] [--seconds S]
//
// Without --port a simulated unit (recsim) is started in the process; with it, COM3 is mapped to
// the given device (for example the link of a recsim command). The save dialog is answered with
// --save (default: download.qrv in the current folder); any other prompt gets OK, No or Cancel
// and is reported.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "tools/recsim/ptyrunner.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The command's settings go to a folder of its own, never into the user's.
  char configDir[] = "/tmp/downloadrun-XXXXXX";
  if (::mkdtemp(configDir)) ::setenv("XDG_CONFIG_HOME", configDir, 1);
  QApplication app(argc, argv);
  std::string kind = "sirf", port, save;
  int fixes = 1000, serial = 0, nmeaBaud = 4800, speed = 2;
  bool erase = false;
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
    if (a == "--kind") kind = value();
    else if (a == "--fixes") fixes = std::atoi(value().c_str());
    else if (a == "--port") port = value();
    else if (a == "--serial") serial = std::atoi(value().c_str());
    else if (a == "--nmea-baud") nmeaBaud = std::atoi(value().c_str());
    else if (a == "--speed") speed = std::atoi(value().c_str());
    else if (a == "--erase") erase = true;
    else if (a == "--scale") scale = std::atof(value().c_str());
    else if (a == "--save") save = value();
    else if (a == "--seconds") seconds = std::atof(value().c_str());
    else {
      std::fprintf(stderr, "downloadrun: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (kind != "sirf" && kind != "ubx") {
    std::fprintf(stderr, "downloadrun: unknown kind %s (sirf or ubx)\n", kind.c_str());
    return 2;
  }
  if (!(scale > 0)) {
    std::fprintf(stderr, "downloadrun: the time scale must be above 0\n");
    return 2;
  }
  platform::ScopedTimeScale timeScale(scale);

  std::unique_ptr<recsim::PtyRunner> sim;
  if (port.empty()) {
    recsim::UnitConfig config;
    config.kind = kind == "ubx" ? recsim::UnitKind::Ubx : recsim::UnitKind::Sirf;
    config.nmeaBaud = nmeaBaud;
    recsim::TrackShape shape;
    shape.fixes = fixes;
    sim = std::make_unique<recsim::PtyRunner>(config, recsim::makeTrack(shape));
    if (!sim->start()) {
      std::fprintf(stderr, "downloadrun: %s\n", sim->errorText().c_str());
      return 1;
    }
    port = sim->slavePath();
  }
  ::setenv("PLATFORM_COM_PORTS", ("COM3=" + port).c_str(), 1);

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
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!dlg.ended() && std::chrono::steady_clock::now() < until) {
      const bool idle = dlg.sequence().mode() == recorder::DownloadSequence::kIdle && !dlg.sequence().portOpen();
      if (idle && p.pendingAnswers() <= 1) break;
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    lastStatus = dlg.item(recorder::CDownloadDlg::kIdStatus).text().toStdString();
  }));
  if (save.empty()) save = "download.qrv";
  p.queue(platform::PromptAnswer::file(QString::fromStdString(std::filesystem::absolute(save).string())));
  recorder::CTrackApi api;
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
