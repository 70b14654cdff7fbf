#pragma once
// A read-out host that does nothing but note the timers, for the fuzz targets.
#include <set>

#include "recorder/sirfreadout.h"

class NullHost : public recorder::ReadoutHost {
 public:
  std::set<int> timers;
  int events = 0;
  void send(std::span<const uint8_t>) override {}
  void startTimer(int id, int) override { timers.insert(id); }
  void stopTimer(int id) override { timers.erase(id); }
  void status(std::string_view) override {}
  void progress(int p) override {
    if (p < 0 || p > 100) __builtin_trap();
  }
  void pause(int) override {}
  void setLineBaud(int) override {}
  void beep() override {}
  void showError(std::string_view) override {}
  void armWatchdog(bool) override {}
  void event(recorder::ReadoutEvent, int) override { ++events; }
};
