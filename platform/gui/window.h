#pragma once
// A window of the programs: numbered messages with two integer parameters, a handler table per
// window class, timers by number, and a retained drawing surface with an emulated paint cycle.
//
// `send` runs the handler and returns its result; from a worker thread it waits until the
// user-interface thread has run the handler (the cross-thread hand-over of frames and lines).
// `post` queues. Messages from one thread are handled in the order they were sent or posted.
// A window that no longer exists refuses both; a worker waiting in `send` is released with no
// result when its window goes away.
//
// All drawing goes through a `Dc` on the surface: the paint cycle hands one to its erase and
// paint passes, and a `WindowDc` (windowdc.h) draws outside a paint cycle.
//
// Input reaches a window as messages (inputmessages.h): mouse buttons with their modifier bits,
// double clicks, moves, the wheel, keys and characters, the cursor and tool tips; `setCapture`
// sends every mouse message to one window until `releaseCapture`. A window is maximised,
// minimised and restored on request (`setShowState`, `setPlacement`, or the system commands) and
// reports its state and the rectangle it is restored to, whoever changed it.
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/gui/inputmessages.h"
#include "platform/gui/surface.h"

class QTimer;

namespace platform {

class Dc;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers shared with the programs' own numbering.
constexpr unsigned kUserMessage = 0x0400;     // first private message number
constexpr unsigned kCommandMessage = 0x0111;  // wParam: control id | notification << 16
constexpr unsigned kTimerMessage = 0x0113;    // wParam: timer id

class Window;

namespace detail {
struct WindowCore;
}

// A handler of one message: the window, wParam, lParam; returns the message's result.
using MessageHandler = std::function<LResult(Window&, WParam, LParam)>;

// The handler table of a window class, chained to its base class's table.
class MessageMap {
 public:
  using Entry = std::pair<unsigned, MessageHandler>;
  MessageMap(std::initializer_list<Entry> entries, const MessageMap* base = nullptr);

  // Builds a table from member functions `LResult T::f(WParam, LParam)`.
  template <typename T>
  static MessageMap of(std::initializer_list<std::pair<unsigned, LResult (T::*)(WParam, LParam)>> members,
                       const MessageMap* base = nullptr) {
    MessageMap map({}, base);
    for (const auto& entry : members) {
      auto fn = entry.second;
      map.handlers_[entry.first] = [fn](Window& w, WParam wp, LParam lp) { return (static_cast<T&>(w).*fn)(wp, lp); };
    }
    return map;
  }

  const MessageHandler* find(unsigned msg) const;

 private:
  std::unordered_map<unsigned, MessageHandler> handlers_;
  const MessageMap* base_ = nullptr;
};

// A thread-safe way to reach a window from any thread; it outlives the window harmlessly.
class WindowRef {
 public:
  WindowRef() = default;
  bool alive() const;
  // No result when the window no longer exists or went away while the handler was pending.
  std::optional<LResult> send(unsigned msg, WParam w = 0, LParam l = 0) const;
  // False when the window no longer exists.
  bool post(unsigned msg, WParam w = 0, LParam l = 0) const;

 private:
  friend class Window;
  explicit WindowRef(std::shared_ptr<detail::WindowCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::WindowCore> core_;
};

// One timer as it was set: its number and its period in program milliseconds.
struct TimerSetting {
  int id = 0;
  int64_t periodMs = 0;
  bool operator==(const TimerSetting&) const = default;
};

class Window : public QWidget {
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~Window() override;

  // The handle for other threads. A window made again after `destroyWindow` has a new handle.
  WindowRef ref() const;
  bool exists() const;

  std::optional<LResult> send(unsigned msg, WParam w = 0, LParam l = 0);
  bool post(unsigned msg, WParam w = 0, LParam l = 0);

  // A handler for this window only; it takes precedence over the class's table.
  void setHandler(unsigned msg, MessageHandler handler);

  // Ends the window: pending and later messages are refused, waiting senders released, timers
  // killed, `onDestroy` run and the widget hidden. The object stays usable and may be made again.
  void destroyWindow();
  // Makes a destroyed window exist again (a fresh message handle).
  void recreateWindow();

  // Timers by number. Setting a running id restarts it with the new period. Returns the id, or 0
  // when the window no longer exists (or the call comes from another thread).
  int setTimer(int id, int64_t periodMs);
  bool stopTimer(int id);
  bool hasTimer(int id) const;
  std::map<int, int64_t> activeTimers() const;
  const std::vector<TimerSetting>& timerLog() const { return timerLog_; }

  // Runs everything that is pending for the user-interface thread (messages, timers, paints).
  static void dispatchPending();
  // True while the calling (user-interface) thread runs a handler of a message that `sender` sent
  // and is still waiting for.
  static bool isHandlingSendFrom(std::thread::id sender);

  // The retained surface, for reading; drawing on it goes through a `Dc`.
  const Surface& surface() const { return surface_; }
  const QImage& surfaceImage() const { return surface_.image(); }
  // Marks a region for the next paint cycle (whole window when `rect` is empty).
  void invalidate(const QRect& rect = QRect(), bool erase = true);
  // Runs the pending paint cycle now: erase pass (when asked), then paint pass.
  void updateWindow();
  // A drawing routine run by the paint pass after `onPaint` (for code that is no subclass).
  using PaintHandler = std::function<void(Dc& dc, const QRegion& region)>;
  void setPaintHandler(PaintHandler handler);
  int paintCycles() const { return paintCycles_; }
  void setBackgroundColour(const QColor& c) { surface_.setBackground(c); }
  QColor backgroundColour() const { return surface_.background(); }

  // Every mouse message goes to this window until released (or another window takes it); the
  // window that loses it gets kCaptureChanged.
  void setCapture();
  static void releaseCapture();
  static Window* capture();
  // The cursor shown over the window (unless a kSetCursorMessage handler sets another).
  void setCursorShape(CursorShape shape);
  CursorShape cursorShape() const { return cursorShape_; }
  // The modifier bits (kMkShift, kMkControl, kMkAlt) held now.
  static unsigned keyModifiers();

  // Placement of a top-level window.
  ShowState showState() const;
  void setShowState(ShowState state);
  // The rectangle the window has when it is (or would be) restored.
  QRect restoredGeometry() const;
  WindowPlacement placement() const;
  void setPlacement(const WindowPlacement& placement);

 protected:
  virtual const MessageMap* messageMap() const { return nullptr; }
  // Messages without a handler; timers come here as kTimerMessage and go on to onTimer.
  virtual LResult defaultHandler(unsigned msg, WParam w, LParam l);
  virtual void onTimer(int id) { (void)id; }
  virtual void onDestroy() {}
  // The window was moved (top-left in screen pixels) or resized (client size in pixels).
  virtual void onMove(const QPoint& topLeft) { (void)topLeft; }
  virtual void onSize(const QSize& size) { (void)size; }
  // The window was maximised, minimised or restored (by a request or by the window manager).
  virtual void onShowStateChanged(ShowState state) { (void)state; }
  // The passes of a paint cycle. Each gets the context in its default state, limited to the
  // region being painted (window pixels); the default erase fills it with the background colour.
  virtual void onEraseBackground(Dc& dc, const QRegion& region);
  virtual void onPaint(Dc& dc, const QRegion& region) { (void)dc, (void)region; }

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;

  // True when the window has a handler of its own or in its message map for `msg`.
  bool hasHandlerFor(unsigned msg) const;

 private:
  LResult dispatch(unsigned msg, WParam w, LParam l);
  static void drain(std::shared_ptr<detail::WindowCore> core);
  static void deliverQueued(const std::shared_ptr<detail::WindowCore>& core);
  friend void deliverQueuedMessagesOfThisThread();
  friend class WindowDc;
  void runPaintCycle();
  void killAllTimers();
  // The surface at the window's size, held by a drawing context until `releaseSurface`; while
  // any context holds it, it keeps its size and paint cycles wait.
  QImage& holdSurface();
  void releaseSurface();

  std::shared_ptr<detail::WindowCore> core_;
  std::unordered_map<unsigned, MessageHandler> ownHandlers_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  std::map<int, int64_t> periods_;
  std::vector<TimerSetting> timerLog_;
  Surface surface_;
  PaintHandler paintHandler_;
  int surfaceHolders_ = 0;
  bool paintScheduled_ = false;
  int paintCycles_ = 0;
  CursorShape cursorShape_ = CursorShape::Arrow;
  ShowState lastShowState_ = ShowState::Normal;
  QRect restored_;
  bool mouseInside_ = false;
};

}  // namespace platform
