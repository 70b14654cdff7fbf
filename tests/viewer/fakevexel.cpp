// The viewer's stand-in for the map control: a plain widget whose view is its own, painting its
// paper when Qt next paints, and firing the mouse events a person's clicks give, in the order the
// real control fires them.
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "tests/support/mapstandinserver.h"

using namespace comlite;

namespace {

class MapWidget;

class FakeVexel final : public mapstandin::MapStandIn<FakeVexel> {
 public:
  QWidget* makeWidget(QWidget* parent);
  View& view() { return view_; }
  void repaintAfterZoom() {
    if (widget()) widget()->update();
  }
  void redraw() {
    if (widget()) widget()->repaint();
  }

 private:
  View view_;
};

class MapWidget final : public QWidget {
 public:
  MapWidget(FakeVexel& owner, QWidget* parent) : QWidget(parent), owner_(owner) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void mouse(FakeVexel::Mouse what, QMouseEvent* e);
  FakeVexel& owner_;
};

QWidget* FakeVexel::makeWidget(QWidget* parent) { return new MapWidget(*this, parent); }

void MapWidget::paintEvent(QPaintEvent*) {
  QImage back(size(), QImage::Format_RGB32);
  back.fill(QColor(QRgb(mapstandin::kPaper)));
  {
    platform::PainterDc dc(back);
    owner_.paintEvents(dc);
  }
  QPainter(this).drawImage(0, 0, back);
}

// A mouse event as the control's buttons (1 left, 2 right, 4 middle) and shift keys (1, 2, 4).
int buttonBits(Qt::MouseButtons b) {
  return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 4 : 0);
}
int shiftBits(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}
void MapWidget::mouse(FakeVexel::Mouse what, QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  owner_.mouse(what, buttonBits(e->button()), buttonBits(e->buttons()), shiftBits(e->modifiers()), p.x(), p.y(),
               rect().contains(p));
}
void MapWidget::mousePressEvent(QMouseEvent* e) { mouse(FakeVexel::Mouse::Press, e); }
void MapWidget::mouseReleaseEvent(QMouseEvent* e) { mouse(FakeVexel::Mouse::Release, e); }
void MapWidget::mouseDoubleClickEvent(QMouseEvent* e) { mouse(FakeVexel::Mouse::DoubleClick, e); }
void MapWidget::mouseMoveEvent(QMouseEvent* e) { mouse(FakeVexel::Mouse::Move, e); }
void MapWidget::resizeEvent(QResizeEvent*) { owner_.fire(vexel::event::Resize); }

ServerModule& module() { return mapstandin::standInModule<FakeVexel>("Geodrel40 stand-in for the viewer's tests"); }

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
