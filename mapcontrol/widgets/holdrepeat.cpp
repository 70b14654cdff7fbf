/*
 * Turns the time since the press into steps: the owner's timer calls `tick`, `catchUp` takes the
 * repeats now due and `arm` sets the timer for the next one. Without a `start`, `tick` and
 * `finish` do nothing.
 */
#include "mapcontrol/widgets/holdrepeat.h"

#include <QString>

#include <exception>

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"

namespace mapcontrol {

HoldRepeat::HoldRepeat(platform::Window& owner, int timerId, std::function<void()> step)
    : owner_(owner), timerId_(timerId), step_(std::move(step)) {}

HoldRepeat::~HoldRepeat() = default;

int HoldRepeat::dueAfter(int64_t heldMs) {
  if (heldMs < kFirstDelayMs) return 0;
  return static_cast<int>(1 + (heldMs - kFirstDelayMs) / kPeriodMs);
}

void HoldRepeat::start() {
  pressedAt_ = platform::Clock::nowMs();
  repeats_ = 0;
  running_ = true;
  arm();
}

void HoldRepeat::stop() {
  if (!running_) return;
  running_ = false;
  owner_.stopTimer(timerId_);
}

void HoldRepeat::finish() {
  if (!running_) return;
  catchUp();
  stop();
}

void HoldRepeat::tick() {
  if (!running_) return;
  catchUp();
  if (running_) arm();
}

void HoldRepeat::catchUp() {
  const int due = dueAfter(platform::Clock::nowMs() - pressedAt_);
  // Counted before the step, so a step that re-enters `tick` cannot take the same repeat twice;
  // `running_` is read again because a step may stop the repetition.
  while (running_ && repeats_ < due) {
    ++repeats_;
    guardedStep();
  }
}

bool HoldRepeat::pressStep() { return guardedStep(); }

bool HoldRepeat::guardedStep() {
  try {
    step_();
    return true;
  } catch (const std::exception& e) {
    // Stopped before the box opens, so no repeat fires while it waits.
    stop();
    platform::PromptService::instance().messageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"),
                                                   platform::MessageIcon::Error, platform::MessageButtons::Ok, &owner_);
    return false;
  }
}

void HoldRepeat::arm() {
  // Measured from the press, so delays do not add up: after 3 repeats the next is due at 400 + 300
  // = 700 ms.
  const int64_t next = pressedAt_ + kFirstDelayMs + int64_t(repeats_) * kPeriodMs;
  const int64_t wait = next - platform::Clock::nowMs();
  owner_.setTimer(timerId_, wait > 1 ? wait : 1);
}

}  // namespace mapcontrol
