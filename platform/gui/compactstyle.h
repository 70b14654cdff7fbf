#pragma once
// The style of every control built from a dialog template (controlset.h): the application's own
// style with the frames and paddings of the classic dialog controls the templates were drawn for,
// so that a rectangle that held its text there holds it here.
//
// Over the application style it changes only sizes and the group box:
// - push buttons take their text, 5 pixels left and right and 3 above and below (a pixel of each
//   is frame), with no minimum width (the application style makes every text button at least 80
//   pixels wide);
// - check box and radio button indicators are 13 pixels square with 4 pixels before the text;
// - an edit is its text and its frame; a closed combo box, a spin box and a date or time field are
//   as high as the text and 4 pixels above and below it (the height of a classic edit), a combo
//   box as wide as its text, its arrow and its frame;
// - a group box draws its title at its top left corner, over the frame's top line, which runs
//   through the middle of the title, and holds its contents from just below the title, as a
//   classic group box does (the application style puts the frame below the title and so takes a
//   line more of the rectangle).
// The measures are in pixels of the control's own font, which is the template's.
#include <QProxyStyle>

namespace platform {

class CompactStyle : public QProxyStyle {
  Q_OBJECT

 public:
  CompactStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// The one instance for the application that exists now (made on first use, owned by it).
CompactStyle* compactStyle();

}  // namespace platform
