#include "platform/gui/workerthread.h"

#include <QThread>

#include "platform/gui/messagesignal.h"

namespace platform {

std::optional<LResult> WorkerThread::Run::send(const WindowRef& window, unsigned msg, WParam w, LParam l) {
  if (stopRequested()) return std::nullopt;
  auto result = window.send(msg, w, l);
  if (stopRequested()) return std::nullopt;  // the handler asked this run to end
  return result;
}

bool WorkerThread::Run::post(const WindowRef& window, unsigned msg, WParam w, LParam l) {
  if (stopRequested()) return false;
  return window.post(msg, w, l);
}

WorkerThread::~WorkerThread() {
  requestStop();
  if (current_) retired_.push_back(std::move(current_));
  for (auto& run : retired_) {
    run->stop_ = true;
    if (std::this_thread::get_id() == run->id_ || Window::isHandlingSendFrom(run->id_)) {
      // Destroyed inside the handler that this run waits for: it ends on its own once the
      // handler returns, holding its own share of the run.
      if (run->thread_.joinable()) run->thread_.detach();
      continue;
    }
    // A run blocked in a send to a window of this thread is released by handing the message over.
    while (!run->finished_.load()) {
      const uint64_t seen = messageSignal().count();
      deliverQueuedMessagesOfThisThread();
      if (!run->finished_.load()) messageSignal().waitPast(seen, 20);
    }
    if (run->thread_.joinable()) run->thread_.join();
  }
}

void WorkerThread::start(Body body) {
  if (running()) stop();
  joinFinishedRetired();
  auto run = std::make_shared<Run>();
  run->thread_ = std::thread([run, body = std::move(body)] {
    body(*run);
    run->finished_ = true;
    messageSignal().notify();
  });
  run->id_ = run->thread_.get_id();
  current_ = std::move(run);
}

void WorkerThread::requestStop() {
  if (current_) current_->stop_ = true;
}

bool WorkerThread::stop() {
  if (!current_) return false;
  current_->stop_ = true;
  if (std::this_thread::get_id() == current_->id_ || Window::isHandlingSendFrom(current_->id_)) {
    // The run waits for this very handler (or is the caller): it ends once the handler returns.
    retired_.push_back(std::move(current_));
    return false;
  }
  auto run = std::move(current_);
  while (!run->finished_.load()) {
    const uint64_t seen = messageSignal().count();
    deliverQueuedMessagesOfThisThread();  // lets a send already under way complete
    if (!run->finished_.load()) messageSignal().waitPast(seen, 20);
  }
  run->thread_.join();
  joinFinishedRetired();
  return true;
}

bool WorkerThread::running() const { return current_ && !current_->finished_.load(); }

bool WorkerThread::allEnded() const {
  if (running()) return false;
  for (const auto& run : retired_) {
    if (!run->finished_.load()) return false;
  }
  return true;
}

std::thread::id WorkerThread::id() const { return current_ ? current_->id_ : std::thread::id(); }

void WorkerThread::joinFinishedRetired() {
  std::erase_if(retired_, [](std::shared_ptr<Run>& run) {
    if (!run->finished_.load()) return false;
    if (run->thread_.joinable()) run->thread_.join();
    return true;
  });
}

}  // namespace platform
