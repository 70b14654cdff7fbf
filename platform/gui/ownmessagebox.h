#pragma once
// The programs' own message box: a text beside an icon chosen by kind, and OK. Kind 0 is a
// warning (warning beep and icon), kind 1 information (plain beep and icon), any other kind has
// neither. Shown through the prompt service, which tests answer.
#include "platform/gui/dialog.h"

namespace platform {

class OwnMessageBox : public Dialog {
  Q_OBJECT

 public:
  static constexpr int kTextId = 1149;
  static constexpr int kIconId = 1150;

  OwnMessageBox(QString text, QString caption, int kind, QWidget* parent = nullptr);
  static DialogTemplate makeTemplate();

 protected:
  bool onInitDialog() override;

 private:
  QString text_;
  QString caption_;
  int kind_;
};

}  // namespace platform
