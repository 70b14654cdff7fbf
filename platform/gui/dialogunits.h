#pragma once
// Dialog units of a template font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height, so a dialog keeps its proportions with its font.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

// The font a dialog template names. The classic dialog faces ("MS Sans Serif", "MS Shell Dlg",
// "Arial") resolve to Liberation Sans; sizes are points at 96 dots per inch.
QFont dialogFont(const QString& name, int points);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int baseWidth() const { return baseX_; }   // average character width in pixels
  int baseHeight() const { return baseY_; }  // character height in pixels

  int toPixelsX(int du) const;
  int toPixelsY(int du) const;
  QRect toPixels(const QRect& du) const;
  QSize toPixels(const QSize& du) const;

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

}  // namespace platform
