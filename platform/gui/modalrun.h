#pragma once
// How a dialog or a property sheet runs and ends. A modal run shows the window and waits in an
// event loop of its own until the window ends; in test mode it presses the button that the
// prompt service has queued for the window instead, and a run that nothing ends is a Cancel.
// Ending a window that no modal run waits for leaves it to be destroyed (a modeless window).
#include <functional>

class QEventLoop;

namespace platform {

class Window;

class ModalRun {
 public:
  // Runs `window` modally: `start` builds and initialises it (it may end the run already), then
  // the window is shown and the run waits. `press` presses a button by id; `kind` names the
  // window in a test failure. The window is destroyed at the end; returns the end code.
  int run(Window& window, const char* kind, int resourceId, const std::function<void()>& start,
          const std::function<void(int id)>& press);
  // Starts a modeless life: not ended, no end code.
  void reset();
  // Records the end code and leaves the wait. True when no modal run is on, so the caller
  // destroys its window now.
  bool end(int code);

  bool ended() const { return ended_; }
  int code() const { return code_; }
  bool modal() const { return modal_; }

 private:
  void waitOrAnswer(Window& window, const char* kind, int resourceId, const std::function<void(int id)>& press);

  QEventLoop* loop_ = nullptr;
  bool modal_ = false;
  bool ended_ = false;
  int code_ = 0;
};

}  // namespace platform
