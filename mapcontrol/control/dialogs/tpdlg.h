#pragma once
// TPDlg: the borderless folder picker "Select New Data Path" (311 by 190 pixels) that the
// configuration dialog and the "Paths" property page open over themselves. A title strip, the
// volume list ("Look In:", the mounted file systems), the folders of the current folder in three
// columns (".." first, except at the top of the volume; a double click enters one), the current
// folder, "&Set Path" and "&Cancel".
//
// `SelectDataPath` places it over a screen rectangle and returns the folder chosen, or the start
// path unchanged when the user cancels. A start path that does not exist opens the picker on its
// nearest existing folder (within its volume, else the volume's top).
#include <QRect>

#include <string>
#include <vector>

#include "mapcontrol/control/dialogs/formdialog.h"

namespace mapcontrol {

class TPDlg : public FormDialog {
 public:
  static constexpr int kWidth = 311;
  static constexpr int kHeight = 190;
  enum Id : int { IdTitle = 100, IdDrives, IdFolders, IdCurrent };
  static constexpr int IdSetPath = platform::kIdOk;

  TPDlg();
  ~TPDlg() override;

  // The volume (mount point) that holds a path: the longest mount point it begins with.
  static std::string volumeOf(const std::string& path);
  // The mount points offered, in order.
  const std::vector<std::string>& volumes() const { return volumes_; }

  // Sets the volume list to the volume of `path` (false when none holds it) and the folder list to
  // the volume's top.
  bool setDrive(const std::string& path);
  // Shows the folders of `folder`; false (nothing changes) when it is no folder.
  bool setFolder(const std::string& folder);
  // Enters a folder of the list by its name ("..": the folder above).
  bool enterFolder(const std::string& name);
  const std::string& currentFolder() const { return current_; }
  // The names the folder list shows.
  std::vector<std::string> folderNames() const;

  // Set before the picker is shown: the start path and where the picker goes.
  void prepare(const std::string& start, const QRect& bounds);

 protected:
  void buildForm() override;
  void fillForm() override;
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  void fillFolders();
  void driveChosen();

  std::vector<std::string> volumes_;
  std::string drive_;
  std::string current_;
  std::string start_;
  QRect bounds_;
};

// Lets the user pick a folder in a picker placed over `screenRect`; the chosen folder, or `start`
// unchanged when the picker is cancelled or closed.
std::string SelectDataPath(const std::string& start, const QRect& screenRect);

// The mount points the picker offers, sorted (the root first).
std::vector<std::string> MountedVolumes();

}  // namespace mapcontrol
