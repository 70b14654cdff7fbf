/*
 * Turns a template's font name and size into a QFont, measures that font, and converts between
 * dialog units and pixels with the two base sizes found. Build a DialogUnits from the font the
 * dialog will use, as the base sizes are taken once, in the constructor.
 */
#include "platform/gui/dialogunits.h"

#include <QFontMetrics>

#include <cmath>

namespace platform {

// Sizes below 1 count as 1 point. 8 points give 8 * 96 / 72 = 10.67, so 11 pixels.
QFont dialogFont(const QString& name, int points) {
  const QString n = name.trimmed().toLower();
  QString family = name;
  if (n.isEmpty() || n == "ms sans serif" || n == "ms shell dlg" || n == "ms shell dlg 2" || n == "arial" ||
      n == "microsoft sans serif" || n == "tahoma") {
    family = QStringLiteral("Liberation Sans");
  }
  QFont font(family);
  // Pixel size as the dialog face would have at 96 dpi, independent of the screen's setting.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::max(points, 1) * 96.0 / 72.0))));
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int width = fm.horizontalAdvance(letters);
  baseX_ = std::max(1.0, width / 52.0);
  const QFontMetricsF exact(font);
  // The 1e-6 keeps a whole ascent carrying floating-point noise from being rounded up a pixel too
  // far.
  baseY_ = std::max(1, static_cast<int>(std::ceil(exact.ascent() - 1e-6) + std::ceil(exact.descent() - 1e-6)));
}

int DialogUnits::toPixelsX(int du) const { return static_cast<int>(std::lround(du * baseX_ / 4.0)); }
int DialogUnits::toUnitsX(int px) const { return static_cast<int>(std::lround(px * 4.0 / baseX_)); }
int DialogUnits::toUnitsY(int px) const { return static_cast<int>(std::lround(px * 8.0 / baseY_)); }
int DialogUnits::toPixelsY(int du) const { return static_cast<int>(std::lround(du * baseY_ / 8.0)); }

// Converts both edges and subtracts, so neighbouring controls still meet after rounding. With
// baseX_ 6.4, x 1 and width 1 give edges 2 and 3, hence width 1, where converting the width alone
// gives 2.
QRect DialogUnits::toPixels(const QRect& du) const {
  const int x = toPixelsX(du.x());
  const int y = toPixelsY(du.y());
  return QRect(x, y, toPixelsX(du.x() + du.width()) - x, toPixelsY(du.y() + du.height()) - y);
}

QSize DialogUnits::toPixels(const QSize& du) const { return QSize(toPixelsX(du.width()), toPixelsY(du.height())); }

}  // namespace platform
