/*
 * Lets a test drive the modal sheet, generate its input and observe what it starts. Files live in
 * one scratch folder per process, so a name used twice refers to the same file. The sheet run
 * depends on answers queued beforehand, and launches are observed through a script that logs them.
 */
#include "companionharness.h"

#include "cleandrive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "companion/companionsettings.h"
#include "companion/ctrackingsheet.h"
#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "tests/support/programapp.h"

namespace comptest {

void runSheet(companion::CTrackingSheet& sheet, const std::function<void(companion::CTrackingSheet&)>& act,
              const std::vector<platform::PromptAnswer>& inner) {
  // Queued before runModal, which returns only once the sheet closes. The callback holds act by
  // reference, so act must outlive the modal run.
  platform::PromptService::instance().queue(platform::PromptAnswer::dialogButton(
      companion::kIdExit, [&act](platform::Window& w) { act(static_cast<companion::CTrackingSheet&>(w)); }));
  for (const platform::PromptAnswer& a : inner) platform::PromptService::instance().queue(a);
  sheet.runModal();
}

QApplication& guiApp() { return testsupport::programApp(); }

bool pumpUntil(const std::function<bool()>& done, int realMs) { return testsupport::pumpUntil(done, realMs); }

std::filesystem::path scratch(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("companion_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

std::string writeDrive(const std::string& name, const char* start, int points, int moving, int stop, int gap) {
  const std::string path = scratch(name).string();
  pointgen::writeFile(path, pointgen::generate(cleanDrive(start, points, moving, stop, gap)));
  return path;
}

void clearSettings() { platform::Settings::currentUser(companion::kProfileKey).deleteKey(); }

// The log and script paths are fixed within a process and the destructor clears the substitute, so
// only one recorder should live at a time.
LaunchRecorder::LaunchRecorder(bool withProgram) : log_(scratch("launches.txt")) {
  std::filesystem::remove(log_);
  const auto script = scratch("launch-recorder.sh");
  // The shell expands the variables at each launch, and the temporary stream closes the script
  // before it can be run.
  std::ofstream(script) << "#!/bin/sh\necho \"$PLATFORM_LAUNCH_KIND " << (withProgram ? "$PLATFORM_LAUNCH_PROGRAM " : "")
                        << "$*\" >> '" << log_.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString::fromStdString(script.string()));
}

LaunchRecorder::~LaunchRecorder() { platform::Launcher::instance().setSubstitute(QString()); }

std::vector<std::string> LaunchRecorder::lines() const {
  std::vector<std::string> out;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int runProgram(const std::string& command, const std::string& input, std::string& output) {
  const auto in = scratch("stdin.txt");
  std::ofstream(in) << input;
  output.clear();
  // popen gives a one-way pipe, so input comes from a file; in a pipeline the redirections bind to
  // the last command only.
  FILE* p = ::popen((command + " < '" + in.string() + "' 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  // A shell ended by a signal has no exit code and gives -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace comptest
