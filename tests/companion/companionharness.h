#pragma once
// What the companion's window tests share: one QApplication, generated recordings, the settings
// key cleared, a browser stand-in that records what it was asked to open, and running a program.
#include <QApplication>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/gui/promptservice.h"
#include "tools/pointgen/pointgenerator.h"

namespace companion {
class CTrackingSheet;
}

namespace comptest {

// Runs a sheet modally; `act` works on it while it is shown, then Exit closes it. `inner`
// answers the prompts that come up meanwhile, in order.
void runSheet(companion::CTrackingSheet& sheet, const std::function<void(companion::CTrackingSheet&)>& act,
              const std::vector<platform::PromptAnswer>& inner = {});

QApplication& guiApp();
bool pumpUntil(const std::function<bool()>& done, int realMs = 60000);

std::filesystem::path scratch(const std::string& name);
// A clean generated drive written to `name` (see pointgen): no spikes, no damaged records.
std::string writeDrive(const std::string& name, const char* start, int points, int moving, int stop = 1200,
                       int gap = 1500);
void clearSettings();

// Stands in for every program the platform's launcher starts: a script that appends its kind
// and arguments to a file, one line per start.
class LaunchRecorder {
 public:
  // With `withProgram` each line also names the program asked for, after the kind.
  explicit LaunchRecorder(bool withProgram = false);
  ~LaunchRecorder();
  // The lines written so far.
  std::vector<std::string> lines() const;

 private:
  std::filesystem::path log_;
};

// Runs a shell command with `input` on its standard input; its exit code and output.
int runProgram(const std::string& command, const std::string& input, std::string& output);

}  // namespace comptest
