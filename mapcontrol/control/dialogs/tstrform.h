#pragma once
// TStrForm: the street editor, a small tool window of the user street layer (226 by 190 pixels):
// the name and road type of the street just drawn or picked, "&Add"/"&Modify", "&Delete" and
// "&Cancel", and the menus "&File" (new, open, save, save as, import, exit) and "&Options" (zoom
// to the streets, attach new points to streets, orthogonal drawing). The streets, the edit buffer
// and the street files are the engine's; the map object acts on the result.
//
// `ShowStreetEditor` runs it modally. Results: 1 applied ("&Add"/"&Modify", Enter in the name),
// 3 "&Delete", 4 "&Cancel", 2 closed otherwise (the close box, "&Exit", Escape): closing never
// deletes. The current street file's path is kept between openings, whole; "&New" forgets it so
// that the next "&Save" asks where the new layer goes.
#include <string>

#include "mapcontrol/control/dialogs/formdialog.h"

class QMenuBar;

namespace mapcontrol {

class DialogHost;

enum StreetEditorModes : int { SeAdded = 0, SeSelected = 1, SeFileWork = 2 };

class TStrForm : public FormDialog {
 public:
  static constexpr int kWidth = 226;
  static constexpr int kHeight = 190;
  enum Id : int {
    IdName = 100, IdTypeGroup, IdRb1, IdRb2, IdRb3, IdRb4, IdRb5, IdNoStreet, IdFilename, IdStatus,
    IdApply = 120, IdDelete, IdCancel,
    // menu commands
    IdNew = 140, IdOpen, IdSave, IdSaveAs, IdImport, IdExit, IdZoomAll, IdAttach, IdOrtho,
  };
  enum Result : int { Applied = 1, Closed = 2, Deleted = 3, Cancelled = 4 };

  TStrForm(DialogHost& host, int mode, QWidget* parent = nullptr);
  ~TStrForm() override;

  int mode() const { return mode_; }
  // The hint a control or menu item shows in the status panel.
  QString hint(int id) const;
  bool menuChecked(int id) const;
  // The radio button of a road type code (0 for none) and the code of a button.
  static int buttonOfType(int32_t type);
  static int32_t typeOfButton(int id);

  // --- the menu commands and buttons (public for tests)
  void runCommand(int id);
  bool saveAs();

 protected:
  void buildForm() override;
  void fillForm() override;
  void onCancel() override;
  void onCloseBox() override;
  bool onCommand(int id, platform::Notify code) override;

 private:
  void showHint(const QString& text);
  void showFileName();
  void newLayer();
  void openFile();
  void save();
  void import();

  DialogHost& host_;
  int mode_;
  QMenuBar* menu_ = nullptr;
};

// The current street file of the editor (empty: none).
std::string& StreetFileName();

// Runs the editor modally over the map window in `mode` (0 a street was just added, 1 a street is
// selected, 2 file work only) and returns its result.
int ShowStreetEditor(DialogHost& host, int mode);

}  // namespace mapcontrol
