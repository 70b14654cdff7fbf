#include "platform/gui/listhover.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace platform {

ListHover::ListHover(QAbstractItemView* list, Handler handler)
    : QObject(list), list_(list), viewport_(list->viewport()), handler_(std::move(handler)) {
  list_->setMouseTracking(true);
  viewport_->setMouseTracking(true);
  viewport_->installEventFilter(this);
}

ListHover* ListHover::attach(QAbstractItemView* list, Handler handler) {
  return list ? new ListHover(list, std::move(handler)) : nullptr;
}

ListHover* ListHover::attach(const DialogItem& item, Handler handler) {
  return attach(qobject_cast<QAbstractItemView*>(item.widget()), std::move(handler));
}

void ListHover::pointerAt(const QPoint& viewportPos, Qt::KeyboardModifiers modifiers) {
  const QModelIndex index = list_->indexAt(viewportPos);
  const int row = index.isValid() ? index.row() : -1;
  if (row == row_) return;
  row_ = row;
  if (handler_) handler_(row, modifiers);
}

void ListHover::pointerLeft() {
  if (row_ < 0) return;
  row_ = -1;
  if (handler_) handler_(-1, Qt::NoModifier);
}

bool ListHover::eventFilter(QObject* watched, QEvent* e) {
  if (watched == viewport_) {
    if (e->type() == QEvent::MouseMove) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->buttons() == Qt::NoButton) pointerAt(m->position().toPoint(), m->modifiers());
    } else if (e->type() == QEvent::Leave) {
      pointerLeft();
    }
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace platform
