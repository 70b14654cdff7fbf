#pragma once
// Hex helpers and a recording read-out host for the protocol tests.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recorder/sirfreadout.h"

namespace testhex {

inline std::vector<uint8_t> bytes(std::string_view hex) {
  std::vector<uint8_t> out;
  unsigned v = 0;
  int digits = 0;
  for (char c : hex) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) continue;
    v = v * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out.push_back(static_cast<uint8_t>(v));
      v = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string hex(const std::vector<uint8_t>& b) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    s += buf;
  }
  return s;
}

}  // namespace testhex

// Records everything a read-out asks of its host.
class RecordingHost : public recorder::ReadoutHost {
 public:
  std::vector<std::vector<uint8_t>> sent;
  std::map<int, int> timers;  // running timers: id -> ms
  std::vector<std::string> statuses;
  std::vector<int> progressValues;
  std::vector<std::string> errors;
  std::vector<int> bauds;
  std::vector<std::pair<recorder::ReadoutEvent, int>> events;
  int beeps = 0;
  bool watchdog = false;

  void send(std::span<const uint8_t> b) override { sent.emplace_back(b.begin(), b.end()); }
  void startTimer(int id, int ms) override { timers[id] = ms; }
  void stopTimer(int id) override { timers.erase(id); }
  void status(std::string_view t) override { statuses.emplace_back(t); }
  void progress(int p) override { progressValues.push_back(p); }
  void pause(int) override {}
  void setLineBaud(int b) override { bauds.push_back(b); }
  void beep() override { ++beeps; }
  void showError(std::string_view t) override { errors.emplace_back(t); }
  void armWatchdog(bool a) override { watchdog = a; }
  void event(recorder::ReadoutEvent e, int code) override { events.emplace_back(e, code); }

  bool hasEvent(recorder::ReadoutEvent e, int code = -1) const {
    for (auto& [ev, c] : events) {
      if (ev == e && (code < 0 || c == code)) return true;
    }
    return false;
  }
  std::string lastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }
};
