#pragma once
// TBmpAVI: an animation cut from one bitmap that holds every frame stacked vertically (`AVI`,
// `Frames` frames of strip height / Frames pixels; globeAnimationStrip draws one). `Curframe`
// (1-based) is the frame shown, centred; the strip's top-left pixel's colour fills the rest,
// with the chosen `Border`. OnFrame fires after every paint.
//
// Two ways to run, both on the user-interface thread: `Enabled` switches the frame timer
// (a frame every `Speed` ms, wrapping to frame 1 after the last), and `StartFrameThread` hands
// the control to the module's one animator (a timer of its own in place of a drawing thread;
// at most one control at a time) until `StopFrameThread`. A still animation runs no timer at
// all. `Frames` is at least 1 and `Speed` at least 0 (0 runs no frame timer).
//
// `Enabled` here is the frame timer's switch (it hides QWidget's input switch, which stays
// reachable through QWidget). Properties read as `X()` and write as `setX(v)`.
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

enum class TBstyle { BsNone, BsFrame, BsRaised, BsLowered };

class TBmpAVI : public platform::Window {
 public:
  explicit TBmpAVI(QWidget* parent = nullptr);
  ~TBmpAVI() override;

  // --- published properties
  const platform::Bitmap& AVI() const { return strip_; }
  void setAVI(const platform::Bitmap& strip);
  int Frames() const { return frames_; }
  void setFrames(int frames);
  int Speed() const { return speed_; }
  void setSpeed(int ms);
  int Curframe() const { return curframe_; }
  void setCurframe(int frame);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  TBstyle Border() const { return border_; }
  void setBorder(TBstyle border);

  // --- events
  NotifyEvent OnFrame;
  MouseEvent Onmousedown;
  MouseEvent OnmouseUp;
  MouseEvent OnMouseMove;

  // --- the module's animator
  void StartFrameThread();
  // Stops the module's animator, whichever control it runs.
  static void StopFrameThread();
  static TBmpAVI* animated();

  // --- for tests
  int frameHeight() const { return strip_.isNull() ? 0 : strip_.height() / frames_; }
  platform::Rect lastClientRect() const { return lastClient_; }

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onTimer(int id) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  static constexpr int kFrameTimer = 1;
  static constexpr int kAnimatorTimer = 2;

  void advance();
  void updateFrameTimer();

  platform::Bitmap strip_;
  int frames_ = 1;
  int speed_ = 50;
  int curframe_ = 1;
  bool enabled_ = false;
  TBstyle border_ = TBstyle::BsNone;
  platform::Rect lastClient_;
  bool inCurframe_ = false;
};

}  // namespace mapcontrol
