#pragma once
// A worker thread that hands its results to a window by message, with a stop that is safe to ask
// for from inside the handler of a message the worker itself sent.
//
// Every start is a new run with a stop request of its own, so a stopped run is never revived by a
// later start. `stop` from the user-interface thread waits for the run to end while handing over
// the messages it is still sending; asked inside the handler of a message that the run is waiting
// for, it returns at once and the run ends as soon as that handler returns.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/gui/window.h"

namespace platform {

class WorkerThread {
 public:
  // What the body of a run sees of its thread.
  class Run {
   public:
    bool stopRequested() const { return stop_.load(); }
    // Sends unless a stop has been asked for; no result when stopped or when the window is gone.
    std::optional<LResult> send(const WindowRef& window, unsigned msg, WParam w = 0, LParam l = 0);
    bool post(const WindowRef& window, unsigned msg, WParam w = 0, LParam l = 0);

   private:
    friend class WorkerThread;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
    std::thread::id id_;
  };

  using Body = std::function<void(Run&)>;

  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts a new run; a run still going is stopped first.
  void start(Body body);
  // Asks the current run to end without waiting.
  void requestStop();
  // Asks the current run to end and waits for it (see above). Returns true when it waited.
  bool stop();
  bool running() const;
  // True when no thread of any run (including runs stopped inside a hand-over) is left.
  bool allEnded() const;
  // The thread id of the current run (none when idle).
  std::thread::id id() const;

 private:
  void joinFinishedRetired();

  std::shared_ptr<Run> current_;
  std::vector<std::shared_ptr<Run>> retired_;  // stopped inside their own hand-over
};

}  // namespace platform
