#pragma once
// Window kinds that the dialogs of a control show beside their host: a small tool window that
// stays above the other windows of the desktop (without a task-bar entry), and a borderless
// window that the user moves by dragging a caption strip of its own.
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {

// Turns a top-level window into a borderless tool window; with `onTop` it stays above the other
// windows. The window keeps its geometry; it is shown again when it was visible.
void makeToolWindow(QWidget* window, bool onTop);
bool isOnTop(const QWidget* window);

// Dragging `strip` with the left button moves its top-level window by the pointer's travel.
// `inCaption` (strip pixels) says where a press starts a move; everywhere when not given.
class CaptionDrag : public QObject {
  Q_OBJECT

 public:
  static CaptionDrag* attach(QWidget* strip, std::function<bool(const QPoint&)> inCaption = {});

  bool dragging() const { return dragging_; }
  // The steps of a drag in global pixels (the event filter calls them; so may a test).
  bool begin(const QPoint& stripPos, const QPoint& global);
  void moveTo(const QPoint& global);
  void end();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  CaptionDrag(QWidget* strip, std::function<bool(const QPoint&)> inCaption);
  QPointer<QWidget> strip_;
  std::function<bool(const QPoint&)> inCaption_;
  bool dragging_ = false;
  QPoint grab_;       // pointer position at the press, global
  QPoint startTop_;   // window position at the press
};

}  // namespace platform
