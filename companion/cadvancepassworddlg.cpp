/*
 * Builds the password dialog and checks the entry when OK is pressed. The stored hash is read
 * afresh on each press; a match ends the dialog with kIdOk, and a mismatch shows a warning and
 * leaves it open for another try.
 */
#include "companion/cadvancepassworddlg.h"

#include "companion/advancepassword.h"
#include "companion/companionsettings.h"
#include "companion/companiontext.h"
#include "companion/pagetemplate.h"
#include "platform/gui/promptservice.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CAdvancePasswordDlg::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Advance Setup Password", 186, 81);
  const int none = platform::kIdStatic;
  addControl(t, none, ControlKind::Static,
             "You will not need to access advance setup.  It is intended only for trouble shooting or advance users.",
             0, 7, 7, 172, 24);
  addControl(t, none, ControlKind::Static, "Enter advance setup password:", 0, 7, 36, 172, 8);
  addControl(t, kIdPassword, ControlKind::Edit, "", platform::kStylePassword | platform::kStyleBorder, 7, 46, 172, 14);
  addControl(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, 75, 63, 50, 14);
  addControl(t, platform::kIdCancel, ControlKind::PushButton, "Cancel", 0, 129, 63, 50, 14);
  return t;
}

CAdvancePasswordDlg::CAdvancePasswordDlg(QWidget* parent) : platform::Dialog(makeTemplate(), parent) {}

// The base onOK is not called, so a wrong entry cannot close the dialog as accepted.
void CAdvancePasswordDlg::onOK() {
  const QString entered = item(kIdPassword).text();
  // With no password set, pressing OK on the empty field passes.
  if (passwordMatches(storedPasswordHash(platform::Settings::currentUser(kProfileKey)), entered)) {
    endDialog(platform::kIdOk);
    return;
  }
  platform::PromptService::instance().messageBox(text::kWrongPassword190, text::kCaption183,
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  // The rejected text is removed so that the next try starts from an empty field.
  item(kIdPassword).setText("");
}

}  // namespace companion
