#include "mapcontrol/control/mapobject/mapcursors.h"

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "mapcontrol/widgets/controlpictures.h"

namespace mapcontrol {
namespace {

using platform::Bitmap;
using platform::Brush;
using platform::ColorRef;
using platform::Dc;
using platform::Pen;
using platform::PenStyle;
using platform::Point;

constexpr ColorRef kBlack = ColorRef::rgb(0, 0, 0);
constexpr ColorRef kWhite = ColorRef::rgb(255, 255, 255);

std::map<int, QCursor>& cursorList() {
  static std::map<int, QCursor> list = {
      {0, QCursor(Qt::ArrowCursor)}, {-3, QCursor(Qt::CrossCursor)}, {-11, QCursor(Qt::WaitCursor)}};
  return list;
}

std::map<intptr_t, QCursor>& handles() {
  static std::map<intptr_t, QCursor> table;
  return table;
}

// A thick arrow from the centre towards one of eight directions (0 east, counter-clockwise in
// steps of 45 degrees), tip at the hot spot near the edge it points to.
QCursor panArrow(int direction) {
  const double a = direction * std::numbers::pi / 4;
  const double c = std::cos(a), s = -std::sin(a);  // screen y grows downwards
  // The arrow along +x, then turned: tip at 13, head back to 5 (half width 7), shaft half width 3.
  const std::vector<std::pair<double, double>> shape = {{13, 0}, {5, -7}, {5, -3}, {-9, -3}, {-9, 3}, {5, 3}, {5, 7}};
  std::vector<Point> p;
  for (auto [x, y] : shape) p.push_back({int(std::lround(16 + c * x - s * y)), int(std::lround(16 + s * x + c * y))});
  return drawnCursor(p[0].x, p[0].y, [&](Dc& dc) { fillPolygon(dc, p, kBlack, kWhite); });
}

}  // namespace

QCursor screenCursor(int number) {
  auto it = cursorList().find(number);
  return it == cursorList().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void setScreenCursor(int number, const QCursor& cursor) { cursorList()[number] = cursor; }

bool hasScreenCursor(int number) { return cursorList().count(number) != 0; }

intptr_t registerCursorHandle(const QCursor& cursor) {
  static intptr_t last = 0;
  const intptr_t h = ++last;
  handles()[h] = cursor;
  return h;
}

intptr_t holdCursorHandle(intptr_t& owned, const QCursor& cursor) {
  auto it = handles().find(owned);
  if (it == handles().end()) owned = registerCursorHandle(cursor);
  else it->second = cursor;
  return owned;
}

void releaseCursorHandle(intptr_t handle) { handles().erase(handle); }

size_t cursorHandleCount() { return handles().size(); }

std::optional<QCursor> cursorOfHandle(intptr_t handle) {
  auto it = handles().find(handle);
  if (it == handles().end()) return std::nullopt;
  return it->second;
}

QCursor mapCursorPicture(int number) {
  switch (number) {
    case 9:
      // The zoom mode's cursor: a magnifier whose lens centre is the hot spot.
      return drawnCursor(11, 11, [](Dc& dc) {
        const Pen oldPen = dc.selectPen(Pen(PenStyle::Solid, 2, kBlack));
        const Brush oldBrush = dc.selectBrush(Brush::solid(kWhite));
        dc.ellipse(4, 4, 19, 19);
        dc.selectBrush(oldBrush);
        dc.selectPen(Pen(PenStyle::Solid, 4, kBlack));
        dc.moveTo(18, 18);
        dc.lineTo(28, 28);
        dc.selectPen(Pen(PenStyle::Solid, 1, kBlack));
        dc.moveTo(8, 11);
        dc.lineTo(15, 11);
        dc.moveTo(11, 8);
        dc.lineTo(11, 15);
        dc.selectPen(oldPen);
      });
    case 1:
      // A target: a ring with a cross through its centre.
      return drawnCursor(15, 15, [](Dc& dc) {
        const Pen oldPen = dc.selectPen(Pen(PenStyle::Solid, 1, kBlack));
        const Brush oldBrush = dc.selectBrush(Brush::solid(kCursorKey));
        dc.ellipse(8, 8, 23, 23);
        dc.moveTo(15, 2);
        dc.lineTo(15, 29);
        dc.moveTo(2, 15);
        dc.lineTo(29, 15);
        dc.selectBrush(oldBrush);
        dc.selectPen(oldPen);
      });
    // Edge panning: 10 NW, 11 N, 12 NE, 13 E, 14 SE, 15 S, 16 SW, 17 W.
    case 10: return panArrow(3);
    case 11: return panArrow(2);
    case 12: return panArrow(1);
    case 13: return panArrow(0);
    case 14: return panArrow(7);
    case 15: return panArrow(6);
    case 16: return panArrow(5);
    case 17: return panArrow(4);
    default: return QCursor(Qt::ArrowCursor);
  }
}

const Bitmap& cornerPicture() {
  // A little map tile: water blue, a yellow road crossing, a black frame.
  static const Bitmap picture = drawn(16, 16, ColorRef::rgb(0, 96, 192), [](Dc& dc) {
    dc.fillRect({6, 0, 10, 16}, Brush::solid(ColorRef::rgb(255, 224, 0)));
    dc.fillRect({0, 6, 16, 10}, Brush::solid(ColorRef::rgb(255, 224, 0)));
    dc.frameRect({0, 0, 16, 16}, Brush::solid(kBlack));
  });
  return picture;
}

}  // namespace mapcontrol
