// The viewer's stand-in for the map control: a plain widget whose view is its own, painting its
// paper when Qt next paints, and firing the mouse events a person's clicks give.
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "tests/support/mapstandinserver.h"

using namespace comlite;

namespace {

class FakeVexel;

class MapWidget final : public QWidget {
 public:
  MapWidget(FakeVexel& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  FakeVexel& owner_;
};

class FakeVexel final : public mapstandin::MapStandIn<FakeVexel> {
 public:
  QWidget* makeWidget(QWidget* parent) { return new MapWidget(*this, parent); }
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

void MapWidget::paintEvent(QPaintEvent*) {
  QImage back(size(), QImage::Format_RGB32);
  back.fill(QColor(QRgb(mapstandin::kPaper)));
  {
    platform::PainterDc dc(back);
    owner_.paintEvents(dc);
  }
  QPainter(this).drawImage(0, 0, back);
}

void MapWidget::mousePressEvent(QMouseEvent* e) {
  owner_.fire(vexel::event::MouseDown, {Variant::i2(1), Variant::i2(0), Variant::i4(int(e->position().x())),
                                        Variant::i4(int(e->position().y()))});
}
void MapWidget::mouseReleaseEvent(QMouseEvent* e) {
  owner_.fire(vexel::event::MouseUp, {Variant::i2(1), Variant::i2(0), Variant::i4(int(e->position().x())),
                                      Variant::i4(int(e->position().y()))});
  owner_.fire(vexel::event::Click);
}
void MapWidget::mouseDoubleClickEvent(QMouseEvent*) { owner_.fire(vexel::event::DblClick); }
void MapWidget::resizeEvent(QResizeEvent*) { owner_.fire(vexel::event::Resize); }

ServerModule& module() { return mapstandin::standInModule<FakeVexel>("Geodrel40 stand-in for the viewer's tests"); }

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
