#include "platform/gui/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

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

Window::~Window() {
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
  return 0;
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
  if (!surface_.image().isNull()) invalidate(QRect(), true);
  if (exists()) onSize(e->size());
}

void Window::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (exists()) onMove(isWindow() ? frameGeometry().topLeft() : mapToGlobal(QPoint(0, 0)));
}

}  // namespace platform
