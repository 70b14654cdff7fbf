#pragma once
// Google Earth for the viewer's frame and track view and the companion's Play page: finding the
// program, writing a recording as KML into the private KML folder and opening it there, deleting
// the temporary KML files, and (frame) emptying the document Google Earth last showed.
//
// The program is started through platform::Launcher with one argument, the KML file's path;
// nothing is parsed out of a command string. It is, in order: the path stored as
// "GOOGLEEARTH.EXE" under the owner's settings key, when that is a program that can be run;
// `xdg-open`, when the desktop has a handler for KML files; else the user is asked to point to
// the program (which is then stored) or to open the download page in the browser.
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "recorder/ctrackapi.h"
#include "recorder/dialogs/googleearthpath.h"
#include "viewer/common/kmlfolder.h"
#include "viewer/common/kmlwriter.h"

class QWidget;

namespace viewer {

// The settings keys that hold "GOOGLEEARTH.EXE".
inline constexpr const char* kViewerGoogleEarthKey = "Software\\Tervalume Systems, Inc.\\Tracevane\\Settings";
inline constexpr const char* kCompanionGoogleEarthKey = "Software\\Tervalume Systems, Inc.\\Meridane\\Settings";
using recorder::kGoogleEarthValue;
inline constexpr const char* kGoogleEarthDownloadPage = "https://www.google.com/earth/about/versions/";
inline constexpr const char* kKmlMimeType = "application/vnd.google-earth.kml+xml";

// Whether the desktop opens KML files with some program (xdg-mime's default for the KML type).
// Tests replace it; an empty function restores the desktop query.
bool DesktopHasKmlHandler();
void SetKmlHandlerProbe(std::function<bool()> probe);

// The browse-and-store step of the not-found question is recorder::BrowseAndStoreGoogleEarth
// (recorder/dialogs/googleearthpath.h), shared with the advanced set-up's Browse button.

// The program to start with a KML file ("xdg-open" for the desktop's handler), or nothing. With
// `ask` the not-found questions may be put (owned by `owner`); without, nothing is shown.
std::optional<QString> FindGoogleEarth(QWidget* owner, const std::string& settingsKey, bool ask = true);

// How the three owners differ apart from their documents.
struct GoogleEarthSetup {
  KmlForm form;
  std::string settingsKey;
  std::string program;      // names the cache folder of the KML files
  bool keepsPath = false;   // the frame keeps the path it named last and refreshes it
  QString popupText;

  static GoogleEarthSetup frame();
  static GoogleEarthSetup view();
  static GoogleEarthSetup companion();
};

enum class KmlOutcome { Opened, NoPoints, NotFound, WriteFailed, LaunchFailed };

// One owner's Google Earth export. Destroying it deletes the owner's temporary KML files (and,
// for the frame, empties what a running Google Earth shows), as the owners' destructors do.
class GoogleEarthExport {
 public:
  explicit GoogleEarthExport(GoogleEarthSetup setup, KmlFolder* folder = nullptr);
  ~GoogleEarthExport();
  GoogleEarthExport(const GoogleEarthExport&) = delete;
  GoogleEarthExport& operator=(const GoogleEarthExport&) = delete;

  // Writes the store's recording as KML and opens it in Google Earth. Every failure but a
  // declined not-found question is told in a message box owned by `owner`; nothing is started
  // then, and no partial file is left.
  KmlOutcome WriteKml(QWidget* owner, const recorder::CTrackApi& store, const KmlSettings& settings);
  // Deletes the KML files this program wrote; the frame then refreshes Google Earth.
  void DeleteTempKmlFiles();
  // Frame: while the Google Earth this program started last still runs, writes an empty
  // document at the kept path and opens it, so the track disappears from it.
  void RefreshGoogleEarth();

  // The frame's kept path (set as soon as a file is named, also when Google Earth is not found).
  const std::string& keptPath() const { return keptPath_; }
  // The path of the last file written, and the text of the last failure.
  const std::string& lastPath() const { return lastPath_; }
  const std::string& lastError() const { return lastError_; }
  const GoogleEarthSetup& setup() const { return setup_; }
  KmlFolder& folder() { return *folder_; }

 private:
  std::string logoUrl();
  static void tell(QWidget* owner, const QString& text);

  GoogleEarthSetup setup_;
  KmlFolder* folder_;
  std::string keptPath_;
  std::string lastPath_;
  std::string lastError_;
};

}  // namespace viewer
