#include "platform/gui/compactstyle.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>
#include <QPointer>
#include <QStyleOption>

namespace platform {
namespace {

constexpr int kButtonMargin = 4;   // left and right of a push button's text, inside its frame
constexpr int kButtonMarginV = 2;  // above and below it
constexpr int kButtonFrame = 1;
constexpr int kIndicator = 13;     // check box and radio button squares
constexpr int kIndicatorGap = 4;   // from the indicator to the text
constexpr int kFocusMargin = 1;    // the focus frame around a check box's or radio button's text
constexpr int kComboArrow = 19;    // the application style's arrow part of a combo box
constexpr int kComboFrame = 2;     // its frame, each side
constexpr int kComboTextPad = 1;   // and the label's own room inside the field
constexpr int kEditPad = 4;        // above and below the text of a closed combo box
constexpr int kGroupTitleIndent = 6;
constexpr int kGroupTitlePad = 2;  // blank each side of the title, over the frame line

QFontMetrics metricsOf(const QStyleOption* option, const QWidget* widget) {
  return widget ? widget->fontMetrics() : option ? option->fontMetrics : QApplication::fontMetrics();
}

}  // namespace

CompactStyle::CompactStyle() = default;

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ButtonMargin: return 2 * kButtonMargin;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return kIndicator;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing: return kIndicatorGap;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QSize CompactStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                     const QWidget* widget) const {
  switch (type) {
    case CT_PushButton: {
      const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
      if (!button || !button->icon.isNull()) break;
      return QSize(contents.width() + 2 * (kButtonMargin + kButtonFrame),
                   contents.height() + 2 * (kButtonMarginV + kButtonFrame));
    }
    case CT_CheckBox:
    case CT_RadioButton: {
      const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
      if (!button || !button->icon.isNull()) break;
      const int text = button->text.isEmpty() ? 0 : kIndicatorGap + contents.width() + 2 * kFocusMargin;
      return QSize(kIndicator + text, std::max(kIndicator, contents.height() + 2 * kFocusMargin));
    }
    case CT_ComboBox: {
      const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
      if (!combo) break;
      const int text = metricsOf(option, widget).height();
      return QSize(contents.width() + kComboArrow + 2 * kComboFrame + 2 * kComboTextPad, text + 2 * kEditPad);
    }
    case CT_LineEdit: {
      const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
      const int fw = frame ? frame->lineWidth : 1;
      return contents + QSize(2 * fw, 2 * fw);
    }
    case CT_SpinBox: {
      // The application style measures the height from an edit of its own, with its own padding.
      const QSize base = QProxyStyle::sizeFromContents(type, option, contents, widget);
      return QSize(base.width(), metricsOf(option, widget).height() + 2 * kEditPad);
    }
    default: break;
  }
  return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect CompactStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
  const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || !group || (group->subControls & SC_GroupBoxCheckBox)) {
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }
  const QRect r = group->rect;
  const int title = group->text.isEmpty() ? 0 : group->fontMetrics.height();
  const int frame = (group->features & QStyleOptionFrame::Flat) ? 0 : 1;
  switch (sub) {
    case SC_GroupBoxLabel: {
      const int w = group->fontMetrics.size(Qt::TextShowMnemonic, group->text).width() + 2 * kGroupTitlePad;
      return QRect(r.left() + kGroupTitleIndent, r.top(), std::min(w, r.width() - 2 * kGroupTitleIndent), title);
    }
    case SC_GroupBoxFrame: return r.adjusted(0, title / 2, 0, 0);
    case SC_GroupBoxContents: return r.adjusted(frame, std::max(title, frame), -frame, -frame);
    default: return QProxyStyle::subControlRect(control, option, sub, widget);
  }
}

void CompactStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || !group || (group->subControls & SC_GroupBoxCheckBox)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QRect label = subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
  if (group->subControls & SC_GroupBoxFrame) {
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(*group);
    frame.features = group->features;
    frame.lineWidth = group->lineWidth;
    frame.midLineWidth = group->midLineWidth;
    frame.rect = subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
    painter->save();
    QRegion around(group->rect);
    if (!group->text.isEmpty()) around -= label;
    painter->setClipRegion(around);
    proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
    painter->restore();
  }
  if ((group->subControls & SC_GroupBoxLabel) && !group->text.isEmpty()) {
    const QColor colour = group->textColor.isValid() ? group->textColor : group->palette.color(QPalette::WindowText);
    painter->save();
    if (group->textColor.isValid()) painter->setPen(colour);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic |
                      (proxy()->styleHint(SH_UnderlineShortcut, option, widget) ? 0 : Qt::TextHideMnemonic);
    proxy()->drawItemText(painter, label, flags, group->palette, group->state & State_Enabled, group->text,
                          group->textColor.isValid() ? QPalette::NoRole : QPalette::WindowText);
    painter->restore();
  }
}

void CompactStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element != PE_FrameGroupBox) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // Etched, as a classic group box is, in the rectangle given (the application style moves its
  // frame down by a title's height of its own).
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  if (frame && (frame->features & QStyleOptionFrame::Flat)) {
    qDrawShadeLine(painter, option->rect.topLeft(), option->rect.topRight(), option->palette, true, 1, 0);
  } else {
    qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
  }
}

CompactStyle* compactStyle() {
  static QPointer<CompactStyle> style;
  if (!style) {
    style = new CompactStyle();
    // Goes with the application: a later one makes its own.
    style->setParent(qApp);
  }
  return style;
}

}  // namespace platform
