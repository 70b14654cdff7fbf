#include "platform/gui/messagesignal.h"

#include <chrono>

namespace platform {

void MessageSignal::notify() {
  {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  cv_.notify_all();
}

uint64_t MessageSignal::count() {
  std::lock_guard lock(mutex_);
  return count_;
}

void MessageSignal::waitPast(uint64_t seen, int realMs) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return count_ != seen; });
}

MessageSignal& messageSignal() {
  static MessageSignal s;
  return s;
}

}  // namespace platform
