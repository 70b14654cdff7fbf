#pragma once
// TQconfig: "Configure Data Paths and Other Options..." (355 by 272 pixels). Five rows, each a
// label, an edit and a "..." button that opens the folder picker over the dialog: the street
// level (state) data, map overlays, landmarks and search files (the engine's four data folders)
// and a help folder that is shown but not kept. "Set Default Data Paths" proposes folders under
// the control's per-user data folder. "&Ok" stores the four folders (whole, never cut) and saves
// the configuration when automatic configuration is on; "&Cancel" and Escape store nothing.
// Nothing is reloaded: the folders take effect when the engine next opens a file from them.
//
// The edits are filled once, when the dialog is shown, so a folder picked or typed stays in its
// edit until OK or Cancel.
#include <string>

#include "mapcontrol/control/dialogs/formdialog.h"

namespace mapcontrol {

class DialogHost;

class TQconfig : public FormDialog {
 public:
  static constexpr int kWidth = 355;
  static constexpr int kHeight = 272;
  // Edits ed0..ed3 and ed6 and their folder buttons carry the row's tag.
  static constexpr int kEditBase = 200;    // edit of tag t: kEditBase + t
  static constexpr int kButtonBase = 220;  // "..." of tag t: kButtonBase + t
  static constexpr int kTags[5] = {0, 1, 2, 3, 6};
  enum Id : int { IdDefaults = 240 };

  explicit TQconfig(QWidget* parent = nullptr);
  ~TQconfig() override;

  static int editId(int tag) { return kEditBase + tag; }
  static int buttonId(int tag) { return kButtonBase + tag; }
  // The tag of the edit shown in red (the others are grey).
  int highlighted() const { return highlighted_; }
  void highlight(int tag);
  void pickFolder(int tag);
  void setDefaults();
  // The folders "Set Default Data Paths" proposes, by tag.
  static std::string defaultFolder(int tag);

 protected:
  void buildForm() override;
  void fillForm() override;
  void onOK() override;

 private:
  int highlighted_ = 0;
};

// Runs the configuration dialog modally, owned by the map window.
int ShowConfigDialog(DialogHost& host);

}  // namespace mapcontrol
