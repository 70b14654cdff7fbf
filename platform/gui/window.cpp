#include "platform/gui/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/core/clock.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/messagesignal.h"

namespace platform {
namespace detail {

struct SendSlot {
  bool done = false;
  bool refused = false;
  LResult result = 0;
};

struct Pending {
  unsigned msg = 0;
  WParam w = 0;
  LParam l = 0;
  std::shared_ptr<SendSlot> slot;  // null for a posted message
  std::thread::id sender;
};

// What a worker may touch of a window: guarded by `mutex`; `window` is valid while `alive`.
struct WindowCore {
  std::mutex mutex;
  std::condition_variable released;
  bool alive = true;
  bool wakePosted = false;
  Window* window = nullptr;
  QThread* thread = nullptr;
  std::deque<Pending> queue;

  // Refuses everything pending; called with `mutex` held.
  void refuseAllLocked() {
    for (Pending& p : queue) {
      if (p.slot) p.slot->refused = true;
    }
    queue.clear();
    released.notify_all();
  }
};

}  // namespace detail

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kPaintCycleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Senders whose message the user-interface thread is handling right now (innermost last).
thread_local std::vector<std::thread::id> t_handlingSendsFrom;

struct HandlingScope {
  explicit HandlingScope(std::thread::id sender) { t_handlingSendsFrom.push_back(sender); }
  ~HandlingScope() { t_handlingSendsFrom.pop_back(); }
};

// Every live window core, so that a thread waiting for a worker can hand over that worker's
// pending messages instead of blocking it.
std::mutex g_registryMutex;
std::set<std::weak_ptr<detail::WindowCore>, std::owner_less<std::weak_ptr<detail::WindowCore>>> g_registry;

std::shared_ptr<detail::WindowCore> makeCore(Window* w) {
  auto core = std::make_shared<detail::WindowCore>();
  core->window = w;
  core->thread = w->thread();
  std::lock_guard lock(g_registryMutex);
  g_registry.insert(core);
  return core;
}

void unregisterCore(const std::shared_ptr<detail::WindowCore>& core) {
  std::lock_guard lock(g_registryMutex);
  g_registry.erase(core);
}

// Queues a message and wakes the owning thread; false when the window no longer exists.
bool enqueue(detail::WindowCore& core, detail::Pending p) {
  {
    std::lock_guard lock(core.mutex);
    if (!core.alive) return false;
    core.queue.push_back(std::move(p));
    if (!core.wakePosted) {
      core.wakePosted = true;
      QCoreApplication::postEvent(core.window, new QEvent(kWakeEvent));
    }
  }
  messageSignal().notify();
  return true;
}

}  // namespace

MessageMap::MessageMap(std::initializer_list<Entry> entries, const MessageMap* base) : base_(base) {
  for (const auto& [msg, fn] : entries) handlers_[msg] = fn;
}

const MessageHandler* MessageMap::find(unsigned msg) const {
  for (const MessageMap* m = this; m; m = m->base_) {
    auto it = m->handlers_.find(msg);
    if (it != m->handlers_.end()) return &it->second;
  }
  return nullptr;
}

bool WindowRef::alive() const {
  if (!core_) return false;
  std::lock_guard lock(core_->mutex);
  return core_->alive;
}

std::optional<LResult> WindowRef::send(unsigned msg, WParam w, LParam l) const {
  if (!core_) return std::nullopt;
  if (QThread::currentThread() == core_->thread) {
    Window* window = nullptr;
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->alive) return std::nullopt;
      window = core_->window;
    }
    return window->send(msg, w, l);
  }
  auto slot = std::make_shared<detail::SendSlot>();
  if (!enqueue(*core_, {msg, w, l, slot, std::this_thread::get_id()})) return std::nullopt;
  std::unique_lock lock(core_->mutex);
  core_->released.wait(lock, [&] { return slot->done || slot->refused; });
  if (slot->refused) return std::nullopt;
  return slot->result;
}

bool WindowRef::post(unsigned msg, WParam w, LParam l) const {
  if (!core_) return false;
  return enqueue(*core_, {msg, w, l, nullptr, std::this_thread::get_id()});
}

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), core_(makeCore(this)) {}

namespace {
QPointer<Window> g_capture;
}

Window::~Window() {
  // Gone: nothing more can be told to this window, not even that it lost the capture.
  if (g_capture == this) {
    g_capture = nullptr;
    releaseMouse();
  }
  if (exists()) {
    killAllTimers();
  }
  {
    std::lock_guard lock(core_->mutex);
    core_->alive = false;
    core_->refuseAllLocked();
  }
  unregisterCore(core_);
}

WindowRef Window::ref() const { return WindowRef(core_); }

bool Window::exists() const {
  std::lock_guard lock(core_->mutex);
  return core_->alive;
}

std::optional<LResult> Window::send(unsigned msg, WParam w, LParam l) {
  if (QThread::currentThread() != thread()) return ref().send(msg, w, l);
  if (!exists()) return std::nullopt;
  HandlingScope scope(std::this_thread::get_id());
  return dispatch(msg, w, l);
}

bool Window::post(unsigned msg, WParam w, LParam l) { return ref().post(msg, w, l); }

void Window::setHandler(unsigned msg, MessageHandler handler) {
  if (handler) {
    ownHandlers_[msg] = std::move(handler);
  } else {
    ownHandlers_.erase(msg);
  }
}

void Window::destroyWindow() {
  if (!exists()) return;
  killAllTimers();
  {
    std::lock_guard lock(core_->mutex);
    core_->alive = false;
    core_->refuseAllLocked();
  }
  onDestroy();
  hide();
}

void Window::recreateWindow() {
  if (exists()) return;
  unregisterCore(core_);
  core_ = makeCore(this);
}

LResult Window::dispatch(unsigned msg, WParam w, LParam l) {
  if (auto it = ownHandlers_.find(msg); it != ownHandlers_.end()) {
    const MessageHandler handler = it->second;  // a copy: the handler may delete this window
    return handler(*this, w, l);
  }
  if (const MessageMap* map = messageMap()) {
    if (const MessageHandler* h = map->find(msg)) return (*h)(*this, w, l);
  }
  return defaultHandler(msg, w, l);
}

LResult Window::defaultHandler(unsigned msg, WParam w, LParam) {
  if (msg == kTimerMessage) onTimer(static_cast<int>(w));
  if (msg == kSysCommandMessage) {
    switch (w & 0xFFF0) {
      case kScMinimize: setShowState(ShowState::Minimized); break;
      case kScMaximize: setShowState(ShowState::Maximized); break;
      case kScRestore: setShowState(ShowState::Normal); break;
      case kScClose: close(); break;
      default: break;
    }
  }
  return 0;
}

bool Window::hasHandlerFor(unsigned msg) const {
  if (ownHandlers_.count(msg)) return true;
  const MessageMap* map = messageMap();
  return map && map->find(msg);
}

// Hands over the queued messages one by one. A handler may destroy the window (or the object);
// only the core, kept alive here, is touched after a handler returns.
void Window::drain(std::shared_ptr<detail::WindowCore> core) {
  {
    std::lock_guard lock(core->mutex);
    core->wakePosted = false;
  }
  for (;;) {
    detail::Pending p;
    Window* window = nullptr;
    {
      std::lock_guard lock(core->mutex);
      if (!core->alive || core->queue.empty()) return;
      p = std::move(core->queue.front());
      core->queue.pop_front();
      window = core->window;
    }
    LResult result = 0;
    {
      HandlingScope scope(p.slot ? p.sender : std::thread::id());
      result = window->dispatch(p.msg, p.w, p.l);
    }
    if (p.slot) {
      {
        std::lock_guard lock(core->mutex);
        p.slot->result = result;
        p.slot->done = true;
      }
      // After unlocking, so the woken sender does not run into the lock still held here.
      core->released.notify_all();
    }
  }
}

bool Window::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && exists() && hasHandlerFor(kToolTipNeeded)) {
    auto* help = static_cast<QHelpEvent*>(e);
    ToolTipRequest request;
    request.position = help->pos();
    send(kToolTipNeeded, 0, reinterpret_cast<LParam>(&request));
    if (request.text.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(help->globalPos(), request.text, this, request.area);
    }
    return true;
  }
  if (e->type() == kWakeEvent) {
    drain(core_);
    return true;
  }
  if (e->type() == kPaintCycleEvent) {
    if (paintScheduled_) runPaintCycle();
    return true;
  }
  return QWidget::event(e);
}

void Window::dispatchPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Window::isHandlingSendFrom(std::thread::id sender) {
  for (const auto& id : t_handlingSendsFrom) {
    if (id == sender) return true;
  }
  return false;
}

void deliverQueuedMessagesOfThisThread() {
  std::vector<std::shared_ptr<detail::WindowCore>> cores;
  {
    std::lock_guard lock(g_registryMutex);
    for (const auto& weak : g_registry) {
      if (auto core = weak.lock(); core && core->thread == QThread::currentThread()) cores.push_back(core);
    }
  }
  for (auto& core : cores) {
    bool any = false;
    {
      std::lock_guard lock(core->mutex);
      any = core->alive && !core->queue.empty();
    }
    if (any) Window::deliverQueued(core);
  }
}

void Window::deliverQueued(const std::shared_ptr<detail::WindowCore>& core) { drain(core); }

int Window::setTimer(int id, int64_t periodMs) {
  if (!exists()) return 0;
  if (QThread::currentThread() != thread()) {
    qWarning("timer %d: timers are set on the window's own thread; post a message instead", id);
    return 0;
  }
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>(this);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] {
      if (exists()) dispatch(kTimerMessage, static_cast<WParam>(id), 0);
    });
  }
  periods_[id] = periodMs;
  timerLog_.push_back({id, periodMs});
  timer->start(Clock::realMilliseconds(std::max<int64_t>(periodMs, 1)));
  return id;
}

bool Window::stopTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  const bool wasActive = it->second->isActive();
  it->second->stop();
  // The QTimer may be the sender of the signal now running; let Qt delete it later.
  it->second.release()->deleteLater();
  timers_.erase(it);
  periods_.erase(id);
  return wasActive;
}

bool Window::hasTimer(int id) const { return timers_.count(id) != 0; }

std::map<int, int64_t> Window::activeTimers() const { return periods_; }

void Window::killAllTimers() {
  while (!timers_.empty()) stopTimer(timers_.begin()->first);
}

void Window::invalidate(const QRect& rect, bool erase) {
  if (surfaceHolders_ == 0) surface_.resize(size());
  surface_.invalidate(rect.isNull() ? QRegion(this->rect()) : QRegion(rect), erase);
  if (!paintScheduled_) {
    paintScheduled_ = true;
    // A paint cycle comes after the messages already queued, as a window's paint would.
    QCoreApplication::postEvent(this, new QEvent(kPaintCycleEvent), Qt::LowEventPriority);
  }
}

void Window::updateWindow() {
  if (paintScheduled_ || surface_.hasDirty()) runPaintCycle();
}

void Window::setPaintHandler(PaintHandler handler) { paintHandler_ = std::move(handler); }

QImage& Window::holdSurface() {
  if (surfaceHolders_++ == 0) surface_.resize(size());
  return surface_.image();
}

void Window::releaseSurface() {
  if (--surfaceHolders_ > 0) return;
  // A cycle asked for while the surface was held runs now, after what is queued.
  if (paintScheduled_) QCoreApplication::postEvent(this, new QEvent(kPaintCycleEvent), Qt::LowEventPriority);
}

void Window::runPaintCycle() {
  if (surfaceHolders_ > 0) return;  // resumed by the last release
  paintScheduled_ = false;
  bool erase = false;
  QRegion region;
  {
    QImage& image = holdSurface();
    struct Release {
      Window* w;
      ~Release() { w->releaseSurface(); }
    } release{this};
    region = surface_.takeDirty(&erase);
    if (region.isEmpty()) return;
    PainterDc dc(image);
    dc.setVisibleRegion(Region::fromQRegion(region));
    // Each pass starts from the context's default state.
    auto pass = [&dc, &region](const auto& draw) {
      const int level = dc.save();
      draw(dc, region);
      dc.restore(level);
    };
    if (erase) pass([this](Dc& d, const QRegion& r) { onEraseBackground(d, r); });
    pass([this](Dc& d, const QRegion& r) { onPaint(d, r); });
    if (paintHandler_) {
      const PaintHandler handler = paintHandler_;  // a copy: the handler may replace itself
      pass(handler);
    }
  }
  ++paintCycles_;
  update(region);
}

void Window::onEraseBackground(Dc& dc, const QRegion& region) {
  dc.fillRegion(Region::fromQRegion(region), Brush::solid(ColorRef::fromQColor(surface_.background())));
}

void Window::paintEvent(QPaintEvent* e) {
  if (surface_.image().isNull()) {
    QWidget::paintEvent(e);
    return;
  }
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), surface_.image(), r);
}

void Window::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  invalidate(QRect(), true);
}

void Window::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (isWindow() && showState() == ShowState::Normal) restored_ = geometry();
  if (!surface_.image().isNull()) invalidate(QRect(), true);
  if (exists()) onSize(e->size());
}

void Window::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (isWindow() && showState() == ShowState::Normal) restored_ = geometry();
  if (exists()) onMove(isWindow() ? frameGeometry().topLeft() : mapToGlobal(QPoint(0, 0)));
}

// ---- placement

ShowState Window::showState() const {
  const Qt::WindowStates s = windowState();
  if (s & Qt::WindowMinimized) return ShowState::Minimized;
  if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return ShowState::Maximized;
  return ShowState::Normal;
}

void Window::setShowState(ShowState state) {
  switch (state) {
    case ShowState::Normal:
      setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
      if (restored_.isValid() && isWindow()) setGeometry(restored_);
      break;
    case ShowState::Minimized: setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized); break;
    case ShowState::Maximized: setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
  }
  // The window manager may report the change later; the request is answered now.
  if (state != lastShowState_) {
    lastShowState_ = state;
    if (exists()) onShowStateChanged(state);
  }
}

QRect Window::restoredGeometry() const {
  if (restored_.isValid()) return restored_;
  return geometry();
}

WindowPlacement Window::placement() const { return {showState(), restoredGeometry()}; }

void Window::setPlacement(const WindowPlacement& p) {
  if (p.restored.isValid()) {
    restored_ = p.restored;
    if (showState() == ShowState::Normal) setGeometry(p.restored);
  }
  setShowState(p.state);
}

void Window::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  const ShowState now = showState();
  if (now == lastShowState_) return;
  lastShowState_ = now;
  if (exists()) onShowStateChanged(now);
}

// ---- input

namespace {

unsigned modifiersOf(Qt::KeyboardModifiers m) {
  unsigned bits = 0;
  if (m & Qt::ShiftModifier) bits |= kMkShift;
  if (m & Qt::ControlModifier) bits |= kMkControl;
  if (m & Qt::AltModifier) bits |= kMkAlt;
  return bits;
}

unsigned mouseBits(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  unsigned bits = modifiersOf(m);
  if (b & Qt::LeftButton) bits |= kMkLeftButton;
  if (b & Qt::RightButton) bits |= kMkRightButton;
  if (b & Qt::MiddleButton) bits |= kMkMiddleButton;
  return bits;
}

// The message of a button event: 0 down, 1 up, 2 double click.
unsigned buttonMessage(Qt::MouseButton b, int what) {
  switch (b) {
    case Qt::LeftButton: return kLeftButtonDown + what;
    case Qt::RightButton: return kRightButtonDown + what;
    case Qt::MiddleButton: return kMiddleButtonDown + what;
    default: return 0;
  }
}

Qt::CursorShape qtCursor(CursorShape s) {
  switch (s) {
    case CursorShape::Arrow: return Qt::ArrowCursor;
    case CursorShape::IBeam: return Qt::IBeamCursor;
    case CursorShape::Wait: return Qt::WaitCursor;
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::UpArrow: return Qt::UpArrowCursor;
    case CursorShape::SizeNWSE: return Qt::SizeFDiagCursor;
    case CursorShape::SizeNESW: return Qt::SizeBDiagCursor;
    case CursorShape::SizeWE: return Qt::SizeHorCursor;
    case CursorShape::SizeNS: return Qt::SizeVerCursor;
    case CursorShape::SizeAll: return Qt::SizeAllCursor;
    case CursorShape::No: return Qt::ForbiddenCursor;
    case CursorShape::Hand: return Qt::PointingHandCursor;
    case CursorShape::AppStarting: return Qt::BusyCursor;
    case CursorShape::Help: return Qt::WhatsThisCursor;
  }
  return Qt::ArrowCursor;
}

}  // namespace

int virtualKeyOf(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vk::F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Alt;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Minus: return vk::Subtract;
    default: return 0;
  }
}

void Window::setCapture() {
  if (g_capture == this) return;
  Window* old = g_capture;
  g_capture = this;
  grabMouse();
  if (old && old->exists()) old->send(kCaptureChanged, 0, 0);
}

void Window::releaseCapture() {
  Window* old = g_capture;
  if (!old) return;
  g_capture = nullptr;
  old->releaseMouse();
  if (old->exists()) old->send(kCaptureChanged, 0, 0);
}

Window* Window::capture() { return g_capture; }

void Window::setCursorShape(CursorShape shape) {
  cursorShape_ = shape;
  setCursor(qtCursor(shape));
}

unsigned Window::keyModifiers() { return modifiersOf(QGuiApplication::queryKeyboardModifiers()); }

void Window::mousePressEvent(QMouseEvent* e) {
  const unsigned msg = buttonMessage(e->button(), 0);
  if (!msg || !exists() || !hasHandlerFor(msg)) return QWidget::mousePressEvent(e);
  const QPoint p = e->position().toPoint();
  send(msg, mouseBits(e->buttons(), e->modifiers()), pointParam(p.x(), p.y()));
  e->accept();
}

void Window::mouseReleaseEvent(QMouseEvent* e) {
  const unsigned msg = buttonMessage(e->button(), 1);
  if (!msg || !exists() || !hasHandlerFor(msg)) return QWidget::mouseReleaseEvent(e);
  const QPoint p = e->position().toPoint();
  send(msg, mouseBits(e->buttons(), e->modifiers()), pointParam(p.x(), p.y()));
  e->accept();
}

void Window::mouseDoubleClickEvent(QMouseEvent* e) {
  const unsigned msg = buttonMessage(e->button(), 2);
  if (!msg || !exists() || !hasHandlerFor(msg)) return QWidget::mouseDoubleClickEvent(e);
  const QPoint p = e->position().toPoint();
  send(msg, mouseBits(e->buttons(), e->modifiers()), pointParam(p.x(), p.y()));
  e->accept();
}

void Window::mouseMoveEvent(QMouseEvent* e) {
  if (!exists()) return QWidget::mouseMoveEvent(e);
  mouseInside_ = true;
  const QPoint p = e->position().toPoint();
  if (hasHandlerFor(kSetCursorMessage)) send(kSetCursorMessage, 0, pointParam(p.x(), p.y()));
  if (!hasHandlerFor(kMouseMove)) return QWidget::mouseMoveEvent(e);
  send(kMouseMove, mouseBits(e->buttons(), e->modifiers()), pointParam(p.x(), p.y()));
  e->accept();
}

void Window::wheelEvent(QWheelEvent* e) {
  if (!exists() || !hasHandlerFor(kMouseWheel)) return QWidget::wheelEvent(e);
  const int delta = std::clamp(e->angleDelta().y(), -32768, 32767);
  const QPoint g = e->globalPosition().toPoint();
  const WParam w = (static_cast<WParam>(static_cast<uint16_t>(delta)) << 16) | mouseBits(e->buttons(), e->modifiers());
  send(kMouseWheel, w, pointParam(g.x(), g.y()));
  e->accept();
}

void Window::keyPressEvent(QKeyEvent* e) {
  const int key = virtualKeyOf(e->key());
  bool handled = false;
  if (exists() && key && hasHandlerFor(kKeyDown)) {
    send(kKeyDown, static_cast<WParam>(key), (e->isAutoRepeat() ? (1 << 30) : 0) | 1);
    handled = true;
  }
  if (exists() && hasHandlerFor(kChar)) {
    for (const QChar c : e->text()) {
      if (c.unicode() >= 0x20 || c == '\r' || c == '\b' || c == '\t' || c == QChar(0x1B)) {
        send(kChar, c.unicode(), 1);
        handled = true;
      }
    }
  }
  if (handled) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void Window::keyReleaseEvent(QKeyEvent* e) {
  const int key = virtualKeyOf(e->key());
  if (!exists() || !key || !hasHandlerFor(kKeyUp)) return QWidget::keyReleaseEvent(e);
  send(kKeyUp, static_cast<WParam>(key), (1 << 30) | (1u << 31) | 1);
  e->accept();
}

void Window::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (mouseInside_ && exists() && hasHandlerFor(kMouseLeave)) send(kMouseLeave, 0, 0);
  mouseInside_ = false;
}

}  // namespace platform
