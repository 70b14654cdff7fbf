#pragma once
// Plays a simulated unit on the far end of a pseudo-terminal. The program under test opens the
// slave side like any serial port; the runner reads the speed the program set there, hears
// garbage when it differs from the unit's own speed and talks garbage back, and keeps a capture
// of every byte each way with its time and line speed.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/recsim/unit.h"

namespace recsim {

struct CaptureEntry {
  int64_t timeMs = 0;
  bool fromUnit = false;
  int lineBaud = 0;
  Bytes bytes;
};

class PtyRunner {
 public:
  PtyRunner(const UnitConfig& config, std::vector<TruthFix> track);
  ~PtyRunner();
  PtyRunner(const PtyRunner&) = delete;
  PtyRunner& operator=(const PtyRunner&) = delete;

  // Opens the pseudo-terminal and starts the unit; false (with errorText) on failure.
  bool start();
  void stop();
  const std::string& slavePath() const { return slave_; }
  const std::string& errorText() const { return error_; }

  // Access to the unit while the runner holds it still.
  template <typename F>
  auto withUnit(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(*unit_);
  }
  std::vector<CaptureEntry> capture() const;
  // Every byte the unit sent (or the host sent), concatenated.
  Bytes capturedBytes(bool fromUnit) const;
  // Writes <prefix>.unit.bin, <prefix>.host.bin and <prefix>.log (one line per chunk: time,
  // direction, baud, hex bytes).
  bool writeCapture(const std::filesystem::path& prefix) const;

 private:
  void run();
  int lineBaud() const;
  void writeOut(const OutChunk& chunk, int64_t now);

  UnitConfig config_;
  std::unique_ptr<Unit> unit_;
  int master_ = -1;
  int slaveKeep_ = -1;
  int wake_[2] = {-1, -1};
  std::string slave_;
  std::string error_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<CaptureEntry> capture_;
};

int baudFromSpeed(unsigned speed);

}  // namespace recsim
