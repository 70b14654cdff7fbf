#pragma once
// What the companion's window tests share: one QApplication, generated recordings, the settings
// key cleared, a browser stand-in that records what it was asked to open, and running a program.
#include <QApplication>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "tools/pointgen/pointgenerator.h"

namespace comptest {

QApplication& guiApp();
bool pumpUntil(const std::function<bool()>& done, int realMs = 60000);

std::filesystem::path scratch(const std::string& name);
// A clean generated drive written to `name` (see pointgen): no spikes, no damaged records.
std::string writeDrive(const std::string& name, const char* start, int points, int moving, int stop = 1200,
                       int gap = 1500);
void clearSettings();

// Stands in for the browser: remembers each path it was asked to open.
struct BrowserStandIn {
  std::vector<std::string> opened;
  std::function<platform::Status(const std::string&)> launcher() {
    return [this](const std::string& path) {
      opened.push_back(path);
      return platform::Status();
    };
  }
};

// Runs a shell command with `input` on its standard input; its exit code and output.
int runProgram(const std::string& command, const std::string& input, std::string& output);

}  // namespace comptest
