#include "platform/gui/scalelabels.h"

#include <QFontMetrics>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace platform {

void placeScaleLabels(const DialogItem& slider, const std::vector<DialogItem>& labels, const QFont& font) {
  auto* s = qobject_cast<QSlider*>(slider.widget());
  if (!s || s->orientation() != Qt::Horizontal) return;
  s->ensurePolished();
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = opt.sliderValue = s->value();
  opt.singleStep = s->singleStep();
  opt.pageStep = s->pageStep();
  opt.tickPosition = s->tickPosition();
  opt.tickInterval = s->tickInterval();
  opt.upsideDown = s->invertedAppearance();
  opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
  const int span = s->width() - handle.width();
  const QFontMetrics fm(font);
  for (size_t i = 0; i < labels.size(); ++i) {
    QWidget* w = labels[i].widget();
    if (!w) continue;
    const int value = s->minimum() + int(i);
    const int centre = s->x() + handle.width() / 2 +
                       QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), value, span, opt.upsideDown);
    const int width = fm.horizontalAdvance(labels[i].text()) + 2;
    w->setFont(font);
    w->setGeometry(centre - width / 2, w->y(), width, w->height());
  }
}

}  // namespace platform
