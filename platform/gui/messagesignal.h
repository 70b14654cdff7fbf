#pragma once
// A wake-up shared by every window's message queue: a thread that waits for a worker to end
// sleeps on it and wakes when a message is queued anywhere, so that it can hand over what the
// worker is waiting for instead of blocking it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class MessageSignal {
 public:
  void notify();
  // The count of notifications so far; `waitPast` returns once it differs from `seen` or
  // `realMs` real milliseconds have passed.
  uint64_t count();
  void waitPast(uint64_t seen, int realMs);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t count_ = 0;
};

MessageSignal& messageSignal();

// Hands over every message queued for the windows of the calling thread.
void deliverQueuedMessagesOfThisThread();

}  // namespace platform
