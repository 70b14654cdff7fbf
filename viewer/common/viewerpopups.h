#pragma once
// The two message windows the viewer and the companion share: the program's own message box
// (a text beside a warning or information icon, with its beep) and the one-line popup shown while
// work runs or as a notice that closes itself. The viewer's popup is its dialog 139, the
// companion's its dialog 135; both are the same box of 190 by 30 dialog units.
#include "platform/gui/ownmessagebox.h"
#include "platform/gui/waitpopup.h"

namespace viewer {

// Kind 0 warning, 1 information, any other neither; OK closes it.
using CMessageBox = platform::OwnMessageBox;

class CWaitPopupDlg : public platform::WaitPopup {
 public:
  static constexpr int kViewerResourceId = 139;
  static constexpr int kCompanionResourceId = 135;
  static constexpr int kTextId = 1021;

  explicit CWaitPopupDlg(QWidget* owner = nullptr, int resourceId = kViewerResourceId)
      : platform::WaitPopup(owner), resourceId_(resourceId) {}
  int resourceId() const { return resourceId_; }

 private:
  int resourceId_;
};

}  // namespace viewer
