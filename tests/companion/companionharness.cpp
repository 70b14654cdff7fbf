#include "companionharness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "companion/companionsettings.h"
#include "platform/core/settings.h"

namespace comptest {

QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "companion_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

bool pumpUntil(const std::function<bool()>& done, int realMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

std::filesystem::path scratch(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("companion_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

std::string writeDrive(const std::string& name, const char* start, int points, int moving, int stop, int gap) {
  pointgen::Options o;
  std::sscanf(start, "%d-%d-%dT%d:%d:%d", &o.startYear, &o.startMonth, &o.startDay, &o.startHour, &o.startMinute,
              &o.startSecond);
  o.points = points;
  o.movingRun = moving;
  o.stopSeconds = stop;
  o.gapSeconds = gap;
  o.shortStopSeconds = 120;
  o.spikes = false;
  o.damaged = false;
  const std::string path = scratch(name).string();
  pointgen::writeFile(path, pointgen::generate(o));
  return path;
}

void clearSettings() { platform::Settings::currentUser(companion::kProfileKey).deleteKey(); }

int runProgram(const std::string& command, const std::string& input, std::string& output) {
  const auto in = scratch("stdin.txt");
  std::ofstream(in) << input;
  output.clear();
  FILE* p = ::popen((command + " < '" + in.string() + "' 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace comptest
