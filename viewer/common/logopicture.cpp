/*
 * Paints a 72 by 72 picture in layers, each covering the ones before it, and encodes the result as
 * PNG in memory. The order of the drawing calls is therefore part of the picture.
 */
#include "viewer/common/logopicture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace viewer {

QByteArray LogoPng() {
  QImage image(72, 72, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  {
    // The block ends the painter before the image is saved.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The globe.
    p.setPen(QPen(QColor(0x10, 0x3a, 0x6e), 2));
    p.setBrush(QColor(0x2f, 0x7f, 0xc8));
    p.drawEllipse(QRectF(4, 4, 64, 64));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    // Without this the inner ellipse would be filled with the globe's blue.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(20, 4, 32, 64));
    p.drawLine(QPointF(4, 36), QPointF(68, 36));
    // At 16 above the centre a circle of radius 32 is about 27.7 wide to each side, so 9 to 63
    // stays inside the rim.
    p.drawLine(QPointF(9, 20), QPointF(63, 20));
    p.drawLine(QPointF(9, 52), QPointF(63, 52));
    // The track, from the start dot to the pin.
    QPainterPath track(QPointF(14, 56));
    track.cubicTo(QPointF(26, 40), QPointF(34, 58), QPointF(42, 42));
    track.cubicTo(QPointF(48, 30), QPointF(40, 24), QPointF(50, 22));
    p.setPen(QPen(QColor(0xf5, 0xc2, 0x1b), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xa0, 0x43));
    p.drawEllipse(QPointF(14, 56), 4, 4);
    // The pin.
    QPainterPath pin;
    pin.moveTo(50, 24);
    pin.cubicTo(QPointF(44, 16), QPointF(44, 8), QPointF(50, 8));
    pin.cubicTo(QPointF(56, 8), QPointF(56, 16), QPointF(50, 24));
    p.setPen(QPen(QColor(0x7a, 0x10, 0x10), 1.5));
    p.setBrush(QColor(0xd9, 0x2b, 0x2b));
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(50, 13.5), 2, 2);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace viewer
