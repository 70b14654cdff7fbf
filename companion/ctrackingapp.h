#pragma once
// The companion program: refuses a second instance, reads the settings into the sheet, shows the
// sheet as the one window until it closes and writes the settings back, however it was closed.
#include <memory>

#include "companion/ctrackingsheet.h"
#include "platform/gui/app/singleinstance.h"

namespace companion {

class CTrackingApp {
 public:
  CTrackingApp();
  virtual ~CTrackingApp();

  // Runs the program; the process's exit code.
  int run();

 protected:
  virtual bool InitInstance();
  virtual int ExitInstance();

 private:
  std::unique_ptr<platform::SingleInstance> instance_;
  int exitCode_ = 0;
};

}  // namespace companion
