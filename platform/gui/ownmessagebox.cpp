#include "platform/gui/ownmessagebox.h"

namespace platform {

DialogTemplate OwnMessageBox::makeTemplate() {
  DialogTemplate t;
  t.resourceId = 168;
  t.caption = QStringLiteral("Dialog");
  t.fontName = QStringLiteral("MS Shell Dlg");
  t.fontPoints = 8;
  t.size = QSize(186, 62);
  t.controls = {
      {kIconId, ControlKind::Icon, QString(), kStyleNone, QRect(10, 10, 21, 20)},
      {kTextId, ControlKind::Static, QString(), kStyleNone, QRect(40, 10, 136, 24)},
      {kIdOk, ControlKind::PushButton, QStringLiteral("OK"), kStyleDefault, QRect(68, 40, 50, 14)},
  };
  return t;
}

OwnMessageBox::OwnMessageBox(QString text, QString caption, int kind, QWidget* parent)
    : Dialog(makeTemplate(), parent), text_(std::move(text)), caption_(std::move(caption)), kind_(kind) {}

bool OwnMessageBox::onInitDialog() {
  QString t = text_;
  t.replace("\r\n", "\n");
  item(kTextId).setText(t);
  setWindowTitle(caption_);
  item(kIconId).setIcon(kind_ == 0 ? StockIcon::Warning : kind_ == 1 ? StockIcon::Information : StockIcon::None);
  return Dialog::onInitDialog();
}

}  // namespace platform
