#pragma once
// Dialog units of a template font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height, so a dialog keeps its proportions with its font.
//
// The average width is that of the 52 letters, kept exact: the classic system rounds it to whole
// pixels, which for the face the templates were drawn in gave them a little room (MS Sans Serif at
// 8 points averages under 6 pixels and counts as 6), while for Liberation Sans, which stands in for
// it and is wider (6.4 pixels), the same rounding takes that room away and more. The height is the
// ascent and the descent each rounded up to whole pixels, as that system measures an outline face
// (13 pixels for Liberation Sans at 8 points, the classic face's height); rounding them to the
// nearest pixel, as Qt's integer metrics do, gives 12 and makes every line of every template a
// pixel short of the text it holds.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <cmath>

namespace platform {

// The font a dialog template names. The classic dialog faces ("MS Sans Serif", "MS Shell Dlg",
// "Arial") resolve to Liberation Sans; sizes are points at 96 dots per inch.
QFont dialogFont(const QString& name, int points);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  // Average character width and character height in whole pixels.
  int baseWidth() const { return static_cast<int>(std::lround(baseX_)); }
  int baseHeight() const { return baseY_; }

  int toPixelsX(int du) const;
  // Pixels back to the nearest dialog units (for forms laid out in pixels).
  int toUnitsX(int px) const;
  int toUnitsY(int px) const;
  int toPixelsY(int du) const;
  QRect toPixels(const QRect& du) const;
  QSize toPixels(const QSize& du) const;

 private:
  double baseX_ = 6;
  int baseY_ = 13;
};

}  // namespace platform
