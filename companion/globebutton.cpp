/*
 * Paints the globe push button in code and offers it to the dialogs as a control class. Each
 * GlobeButton has globePicture draw a raised and a pressed image when it is constructed, and
 * painting only picks one of them. The factory given to registerControlClass turns Qt's clicked
 * signal into the dialog's Clicked notification.
 */
#include "companion/globebutton.h"

#include <QAbstractButton>
#include <QPainter>

#include <mutex>

#include "platform/draw/dcpainter.h"
#include "platform/gui/controlset.h"

namespace companion {

namespace {

using platform::ColorRef;

constexpr ColorRef kFace = ColorRef::rgb(192, 192, 192);
constexpr ColorRef kLight = ColorRef::rgb(255, 255, 255);
constexpr ColorRef kShadow = ColorRef::rgb(128, 128, 128);
constexpr ColorRef kDark = ColorRef::rgb(0, 0, 0);
constexpr ColorRef kOcean = ColorRef::rgb(30, 90, 200);
constexpr ColorRef kLand = ColorRef::rgb(40, 160, 60);
constexpr ColorRef kGrid = ColorRef::rgb(170, 210, 255);

// The callers pass an end point one past the last pixel wanted: the top edge runs to r + 1 = 33 to
// cover column 32.
void line(platform::Dc& dc, ColorRef c, int x0, int y0, int x1, int y1) {
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, c));
  dc.moveTo(x0, y0);
  dc.lineTo(x1, y1);
}

// A button face: light edges top and left, shadow and dark edges bottom and right (swapped when
// pressed).
void face(platform::Dc& dc, bool pressed) {
  const int r = kGlobeWidth - 1, b = kGlobeHeight - 1;
  dc.fillRect({0, 0, kGlobeWidth, kGlobeHeight}, platform::Brush::solid(kFace));
  const ColorRef outer1 = pressed ? kDark : kLight, outer2 = pressed ? kLight : kDark;
  const ColorRef inner2 = pressed ? kFace : kShadow, inner1 = pressed ? kShadow : kFace;
  line(dc, outer1, 0, b, 0, 0);
  line(dc, outer1, 0, 0, r + 1, 0);
  // Drawn after the top edge, so the right edge takes the shared corner at (32, 0); the bottom
  // edge likewise takes (0, 35) from the left edge.
  line(dc, outer2, r, 0, r, b + 1);
  line(dc, outer2, 0, b, r, b);
  line(dc, inner1, 1, b - 1, 1, 1);
  line(dc, inner1, 1, 1, r, 1);
  line(dc, inner2, r - 1, 1, r - 1, b);
  line(dc, inner2, 1, b - 1, r - 1, b - 1);
}

void globe(platform::Dc& dc, int dx, int dy) {
  // Unshifted, the globe spans x 5 to 28 of 33 and y 6 to 29 of 36. Every later point is relative
  // to left and top, so dx and dy move the whole drawing.
  const int left = 5 + dx, top = 6 + dy, size = 23;
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kDark));
  dc.selectBrush(platform::Brush::solid(kOcean));
  dc.ellipse(left, top, left + size, top + size);
  // Meridians and parallels.
  dc.selectBrush(platform::Brush::null());
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kGrid));
  dc.ellipse(left + 6, top, left + size - 6, top + size);
  line(dc, kGrid, left + size / 2, top + 1, left + size / 2, top + size - 1);
  line(dc, kGrid, left + 1, top + size / 2, left + size - 1, top + size / 2);
  line(dc, kGrid, left + 3, top + 6, left + size - 3, top + 6);
  // Rows 6 and 16 lie five pixels either side of the equator, which is at size / 2 = 11.
  line(dc, kGrid, left + 3, top + size - 7, left + size - 3, top + size - 7);
  // Two land masses.
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kLand));
  dc.selectBrush(platform::Brush::solid(kLand));
  const platform::Point west[] = {{left + 4, top + 5}, {left + 10, top + 3}, {left + 11, top + 9},
                                  {left + 8, top + 13}, {left + 9, top + 19}, {left + 6, top + 17},
                                  {left + 3, top + 10}};
  dc.polygon(west, 7);
  const platform::Point east[] = {{left + 14, top + 6}, {left + 19, top + 7}, {left + 20, top + 12},
                                  {left + 16, top + 18}, {left + 14, top + 13}};
  dc.polygon(east, 5);
  // The rim again, over the land.
  dc.selectBrush(platform::Brush::null());
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kDark));
  // The null brush keeps this ellipse to an outline; a solid one would cover the land and the
  // grid.
  dc.ellipse(left, top, left + size, top + size);
}

class GlobeButton : public QAbstractButton {
 public:
  explicit GlobeButton(QWidget* parent) : QAbstractButton(parent), raised_(globePicture(false)), pressed_(globePicture(true)) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Only the down state chooses the picture; a focused or disabled button shows the raised one.
    const QImage& picture = isDown() ? pressed_ : raised_;
    // The picture keeps its size, centred in the control.
    p.drawImage((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
  }
  QSize sizeHint() const override { return {kGlobeWidth, kGlobeHeight}; }

 private:
  QImage raised_;
  QImage pressed_;
};

}  // namespace

QImage globePicture(bool pressed) {
  QImage image(kGlobeWidth, kGlobeHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  platform::PainterDc dc(image);
  // The face fills the whole image, so it has to be drawn before the globe.
  face(dc, pressed);
  globe(dc, pressed ? 1 : 0, pressed ? 1 : 0);
  return image;
}

void registerGlobeButton() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::registerControlClass(kGlobeButtonClass, [](QWidget* parent, std::function<void(platform::Notify)> notify) {
      auto* b = new GlobeButton(parent);
      // The button is also the connection's context, so the connection ends when the button is
      // destroyed.
      QObject::connect(b, &QAbstractButton::clicked, b, [notify] { notify(platform::Notify::Clicked); });
      return static_cast<QWidget*>(b);
    });
  });
}

}  // namespace companion
