#pragma once
// The harness of the download tests: one QApplication, a simulated recorder on a pseudo-terminal
// mapped to a COM name, a private data folder, and checks of a saved point file against the
// simulator's ground truth.
#include <QApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recorder/trackpointrecord.h"
#include "tools/recsim/ptyrunner.h"

namespace dltest {

QApplication& guiApp();
// Runs the event loop until `done` holds or `realMs` real milliseconds pass; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, int realMs = 60000);

// A simulated unit on a pseudo-terminal.
class SimPort {
 public:
  SimPort(const recsim::UnitConfig& config, int fixes, int stepSeconds = 1);
  ~SimPort();
  bool ok() const { return ok_; }
  const std::string& path() const { return runner_->slavePath(); }
  recsim::PtyRunner& runner() { return *runner_; }
  const std::vector<recsim::TruthFix>& truth() const { return truth_; }

 private:
  std::vector<recsim::TruthFix> truth_;
  std::unique_ptr<recsim::PtyRunner> runner_;
  bool ok_ = false;
};

// Maps COM names to device paths for this process ("COM3=/dev/pts/5;...").
void mapPorts(const std::vector<std::pair<int, std::string>>& ports);
// A simulated unit started and mapped to COM3 (a test failure when it did not start).
std::unique_ptr<SimPort> unitOnCom3(const recsim::UnitConfig& config, int fixes);

// Bytes as upper-case hex pairs, each followed by a space.
std::string hexBytes(const std::vector<uint8_t>& bytes);

// A fresh folder under the test's cache folder.
std::filesystem::path freshFolder(const std::string& name);

std::vector<recorder::TrackPointRecord> readPointFile(const std::filesystem::path& path);

// Each record against the fix of the same index: position within `metres`, exact UTC date and time.
// Returns the first mismatch as text, empty when all match.
std::string compareWithTruth(const std::vector<recorder::TrackPointRecord>& records,
                             const std::vector<recsim::TruthFix>& truth, double metres = 1.0);

// Runs a program with arguments, standard input from `input`; returns its exit code and output.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& input, std::string& output);

// The lines of a simulated unit's capture log (PREFIX.log) that one side ("host" or "unit") wrote:
// time, side, line speed and the bytes in hex, for a failure message.
std::string captureLines(const std::filesystem::path& prefix, const std::string& side);

}  // namespace dltest
