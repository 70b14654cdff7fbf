#pragma once
// The password asked before the advanced setup. The entry is checked against the stored hash of
// the password setting (advancepassword.h), without regard to letter case.
#include "platform/core/settings.h"
#include "platform/gui/dialog.h"

namespace companion {

class CAdvancePasswordDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 139;
  static constexpr int kIdPassword = 1081;

  explicit CAdvancePasswordDlg(QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

 protected:
  void onOK() override;
};

}  // namespace companion
