/*
 * Draws small button pictures from a table that maps a button name to a painting function.
 * toolbarGlyph fills a 16 by 16 image with silver, looks the name up, runs its function on a fresh
 * painter and turns the image into a bitmap. Silver therefore shows wherever a function draws
 * nothing, and no pen, brush or font carries over from one picture to the next.
 */
#include "mapcontrol/control/toolbar/toolbarglyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <functional>
#include <map>

namespace mapcontrol {
namespace {

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);

// Shared by both zoom pictures. It leaves a navy pen 2 wide behind, so the callers set a thin
// black one before drawing the sign inside the lens.
void lens(QPainter& p) {
  p.setPen(QPen(kBlack, 1));
  p.setBrush(kWhite);
  p.drawEllipse(QRect(1, 1, 9, 9));
  p.setPen(QPen(kNavy, 2));
  p.drawLine(10, 10, 14, 14);
}

void letters(QPainter& p, const char* text, const QColor& colour) {
  QFont f("Liberation Sans");
  // A size in pixels, not points, keeps the letters the same on every screen resolution, so they
  // fit the 16 pixel width.
  f.setPixelSize(7);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRect(0, 4, 16, 9), Qt::AlignCenter, QString::fromLatin1(text));
}

const std::map<std::string, std::function<void(QPainter&)>>& painters() {
  // Built at the first call and kept. Lookup is case-sensitive, so "altsp2" and "Altsp4" must be
  // spelt exactly as the tool bar spells them.
  static const std::map<std::string, std::function<void(QPainter&)>> m = {
      {"Asp1",
       [](QPainter& p) {
         lens(p);
         p.setPen(QPen(kBlack, 1));
         p.drawLine(3, 5, 7, 5);
         p.drawLine(5, 3, 5, 7);
       }},
      {"altsp2",
       [](QPainter& p) {
         lens(p);
         p.setPen(QPen(kBlack, 1));
         p.drawLine(3, 5, 7, 5);
       }},
      {"altsp3",
       [](QPainter& p) {
         p.setPen(QPen(kNavy, 2));
         // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
         // starts at the top and runs three quarters round. The arrowhead below sits on its start
         // and points left.
         p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
         p.setBrush(kNavy);
         p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(8, 6), QPoint(4, 3)}));
       }},
      {"Altsp4",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(14, 4), QPoint(14, 8), QPoint(11, 12), QPoint(8, 11),
                                 QPoint(5, 13), QPoint(2, 10)}));
       }},
      {"spdbtn3",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kBlue);
         p.drawEllipse(QRect(1, 1, 13, 13));
         p.setBrush(kGreen);
         p.drawPolygon(QPolygon({QPoint(3, 4), QPoint(10, 3), QPoint(9, 8), QPoint(7, 12), QPoint(4, 8)}));
       }},
      {"AltspG",
       [](QPainter& p) {
         p.setPen(kNavy);
         // Lines fall at 2, 6, 10 and 14 in both directions.
         for (int i = 2; i <= 14; i += 4) {
           p.drawLine(i, 1, i, 14);
           p.drawLine(1, i, 14, i);
         }
       }},
      {"altsp7",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kGreen);
         p.drawRect(QRect(1, 3, 13, 6));
         p.setPen(kWhite);
         p.drawLine(3, 6, 12, 6);
         p.setPen(QPen(kBlack, 2));
         p.drawLine(7, 10, 7, 15);
       }},
      {"altsp6",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kRed);
         p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 7), QPoint(1, 7)}));
         p.setBrush(kWhite);
         // The walls start at y 7, the base line of the roof.
         p.drawRect(QRect(3, 7, 9, 7));
       }},
      {"sp5",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kBlack);
         p.drawRoundedRect(QRect(1, 2, 13, 4), 2, 2);
         p.drawRect(QRect(4, 6, 7, 7));
         p.setPen(kWhite);
         for (int x = 5; x <= 9; x += 2) p.drawPoint(x, 9);
       }},
      {"altsp8", [](QPainter& p) { letters(p, "ZIP", kNavy); }},
      {"Altsp9",
       [](QPainter& p) {
         p.setPen(kNavy);
         // Without a brush the silver ground shows through the circle.
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRect(2, 2, 11, 11));
         p.setPen(kRed);
         p.drawLine(7, 0, 7, 15);
         p.drawLine(0, 7, 15, 7);
       }},
      {"AltspPr",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kWhite);
         p.drawRect(QRect(4, 1, 7, 5));
         p.setBrush(QColor(128, 128, 128));
         p.drawRect(QRect(1, 6, 13, 6));
         // Drawn after the grey body so that the sheet covers its lower edge, from y 10 down.
         p.setBrush(kWhite);
         p.drawRect(QRect(4, 10, 7, 4));
       }},
      {"Altspx",
       [](QPainter& p) {
         p.setPen(QPen(kRed, 2));
         // The line goes first; the two discs then cover its ends at 2,13 and 13,3.
         p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(6, 8), QPoint(9, 9), QPoint(13, 3)}));
         p.setPen(kBlack);
         p.setBrush(kGreen);
         p.drawEllipse(QRect(0, 11, 4, 4));
         p.setBrush(kRed);
         p.drawEllipse(QRect(11, 1, 4, 4));
       }},
      {"spdhelp",
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kYellow);
         p.drawEllipse(QRect(1, 1, 13, 13));
         QFont f("Liberation Sans");
         f.setPixelSize(11);
         f.setBold(true);
         p.setFont(f);
         p.setPen(kNavy);
         p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
       }},
  };
  return m;
}

}  // namespace

platform::Bitmap toolbarGlyph(const std::string& name) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(kSilver);
  auto it = painters().find(name);
  if (it != painters().end()) {
    // The painter lives in this block only, so it has finished with the image before fromImage
    // reads it.
    QPainter p(&image);  // shapes without antialiasing, like every picture of the control
    it->second(p);
  }
  return platform::Bitmap::fromImage(image);
}

}  // namespace mapcontrol
