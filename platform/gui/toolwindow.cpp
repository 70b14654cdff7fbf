#include "platform/gui/toolwindow.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform {

void makeToolWindow(QWidget* window, bool onTop) {
  if (!window) return;
  const bool shown = window->isVisible();
  const QRect place = window->geometry();
  Qt::WindowFlags f = Qt::Tool | Qt::FramelessWindowHint;
  if (onTop) f |= Qt::WindowStaysOnTopHint;
  window->setWindowFlags(f);
  window->setGeometry(place);
  if (shown) window->show();
}

bool isOnTop(const QWidget* window) {
  return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

CaptionDrag::CaptionDrag(QWidget* strip, std::function<bool(const QPoint&)> inCaption)
    : QObject(strip), strip_(strip), inCaption_(std::move(inCaption)) {
  strip->installEventFilter(this);
}

CaptionDrag* CaptionDrag::attach(QWidget* strip, std::function<bool(const QPoint&)> inCaption) {
  return strip ? new CaptionDrag(strip, std::move(inCaption)) : nullptr;
}

bool CaptionDrag::begin(const QPoint& stripPos, const QPoint& global) {
  if (!strip_ || (inCaption_ && !inCaption_(stripPos))) return false;
  dragging_ = true;
  grab_ = global;
  startTop_ = strip_->window()->pos();
  return true;
}

void CaptionDrag::moveTo(const QPoint& global) {
  if (!dragging_ || !strip_) return;
  strip_->window()->move(startTop_ + (global - grab_));
}

void CaptionDrag::end() { dragging_ = false; }

bool CaptionDrag::eventFilter(QObject* watched, QEvent* e) {
  if (watched != strip_) return QObject::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton && begin(m->position().toPoint(), m->globalPosition().toPoint())) return true;
      break;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        moveTo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (dragging_) {
        end();
        return true;
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace platform
