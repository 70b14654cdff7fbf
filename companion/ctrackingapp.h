#pragma once
// The companion program: refuses a second instance, reads the settings into the sheet, shows the
// sheet as the one window until it closes and writes the settings back, however it was closed.
#include <functional>
#include <memory>

#include "companion/ctrackingsheet.h"

namespace companion {

// What the program needs of the platform to start: the single-instance lock and the browser.
struct AppServices {
  // Takes the lock named `name` for the life of the returned object; null when another process
  // holds it.
  std::function<std::shared_ptr<void>(const std::string& name)> acquireInstance;
  BrowserLauncher browser;
};

class CTrackingApp {
 public:
  explicit CTrackingApp(AppServices services);
  ~CTrackingApp();

  // Runs the program; the process's exit code.
  int run();

 protected:
  virtual bool InitInstance();
  virtual int ExitInstance();

 private:
  AppServices services_;
  std::shared_ptr<void> instance_;
  int exitCode_ = 0;
};

}  // namespace companion
