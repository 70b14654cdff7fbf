#pragma once
// Hover in a list: the owner hears which row the pointer rests on whenever it moves onto another
// row (no button held), with the modifier keys held at that moment; -1 when it leaves the rows.
// A list of the platform's dialogs gets it with `ListHover::attach(item)`.
#include <QObject>
#include <QPoint>

#include <functional>

#include "platform/gui/dialogitem.h"

class QAbstractItemView;

namespace platform {

class ListHover : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(int row, Qt::KeyboardModifiers modifiers)>;

  // Starts tracking the pointer over the list's rows; the tracker lives as long as the list.
  static ListHover* attach(QAbstractItemView* list, Handler handler);
  static ListHover* attach(const DialogItem& item, Handler handler);

  int hoveredRow() const { return row_; }
  // What a pointer move to `viewportPos` does (the event filter calls it; so may a test).
  void pointerAt(const QPoint& viewportPos, Qt::KeyboardModifiers modifiers);
  void pointerLeft();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  ListHover(QAbstractItemView* list, Handler handler);
  QAbstractItemView* list_;
  QWidget* viewport_;  // kept: the list is gone before its children when it is destroyed
  Handler handler_;
  int row_ = -1;
};

}  // namespace platform
