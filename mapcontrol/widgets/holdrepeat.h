#pragma once
// The repetition of a held stepper or spin button: the owner steps once at the press itself,
// then this steps 400 ms after the press and every 100 ms after that until `stop`.
//
// Repeats keep their times from the press on the program clock (the platform Clock with its
// time scale): a tick that comes late, or a release that is handled late, first takes every
// step that came due while the button was held. The number of steps thus depends only on how
// long the button was held (a 950 ms hold gives the press step and six repeats), not on how
// busy the machine was. It runs on the owner's window timer; nothing runs while it is stopped.
//
// A step that throws stops the repetition; the error is shown to the user (through the prompt
// service) instead of escaping into the event loop.
#include <cstdint>
#include <functional>

namespace platform {
class Window;
}

namespace mapcontrol {

class HoldRepeat {
 public:
  static constexpr int64_t kFirstDelayMs = 400;
  static constexpr int64_t kPeriodMs = 100;

  // `timerId` is a timer number of `owner`, whose onTimer passes that number to `tick`.
  HoldRepeat(platform::Window& owner, int timerId, std::function<void()> step);
  ~HoldRepeat();
  HoldRepeat(const HoldRepeat&) = delete;
  HoldRepeat& operator=(const HoldRepeat&) = delete;

  // At the press: arms the first repeat (the press's own step is the owner's).
  void start();
  // Takes the steps that came due and stops (at the release).
  void finish();
  // Stops without taking further steps.
  void stop();
  bool running() const { return running_; }
  int timerId() const { return timerId_; }
  // From the owner's onTimer: takes the steps due by now and arms the next.
  void tick();
  // Takes the press's own step under the same guard as the repeats: false when it threw
  // (the repetition is stopped and the error shown).
  bool pressStep();
  // The repeats taken since the last start.
  int repeats() const { return repeats_; }

  // The number of repeats due `heldMs` after the press.
  static int dueAfter(int64_t heldMs);

 private:
  void catchUp();
  bool guardedStep();
  void arm();

  platform::Window& owner_;
  int timerId_;
  std::function<void()> step_;
  bool running_ = false;
  int64_t pressedAt_ = 0;
  int repeats_ = 0;
};

}  // namespace mapcontrol
