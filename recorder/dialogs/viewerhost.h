#pragma once
// What the recorder library's viewer parts use of the viewer program, and nothing more: the
// application object (its settings, its open command, the real-time area file, its main window)
// and the track view's operations that the document calls. The viewer implements both; tests
// implement them with stand-ins.
#include <filesystem>
#include <string>

#include "recorder/dialogs/viewerappsettings.h"
#include "recorder/recorderservices.h"

class QWidget;

namespace platform {
class Document;
}

namespace recorder {

class ViewerHost {
 public:
  virtual ~ViewerHost() = default;

  virtual ViewerAppSettings& appSettings() = 0;
  // Opens a point file (or the real-time area file) as a document, through the open-action
  // choice while the open-action flag is set. The document, or null when none was opened.
  virtual platform::Document* OpenDocumentFile(const std::string& path) = 0;
  // The real-time area file "Last.are" in the per-user data folder.
  virtual std::filesystem::path realTimeAreaPath() const = 0;
  // The window dialogs and popups are owned by (null: none).
  virtual QWidget* mainWindow() const = 0;
  // The services the viewer's track stores report through.
  virtual RecorderServices& recorderServices() = 0;
};

// The operations of a track view that the document reaches it by.
class TrackViewOps {
 public:
  virtual ~TrackViewOps() = default;
  // Writes the map extent the view shows as an area file; 1 written, 0 not.
  virtual int SaveAreaFile(const std::string& path) = 0;
  // Ends live tracking: the stop flag, the line thread, the store's port.
  virtual void StopLiveTracking() = 0;
  // Makes the next drawing fit the map to the (new) track or area again.
  virtual void ClearFirstDraw() = 0;
  // Whether the view has shown a map extent of its own yet; a view that never drew has no extent
  // worth keeping, so it must not overwrite the stored one.
  virtual bool HasDrawnMap() const = 0;
};

}  // namespace recorder
