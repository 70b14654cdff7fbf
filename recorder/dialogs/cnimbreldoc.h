#pragma once
// The viewer's document: one loaded recording in its own track store, or a map area (an area file,
// among them the real-time area file "Last.are", whose document is titled "Real-time Tracking"
// and kept off the recent-file list). The document only loads; it reaches its views only through
// TrackViewOps.
#include <QString>

#include <optional>

#include "platform/gui/frame/document.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/viewerhost.h"

namespace recorder {

class CNimbrelDoc : public platform::Document {
  Q_OBJECT

 public:
  static constexpr const char* kRealTimeTitle = "Real-time Tracking";
  static constexpr const char* kRealTimeFileName = "Last.are";

  explicit CNimbrelDoc(ViewerHost& host);
  ~CNimbrelDoc() override;

  CTrackApi& store() { return store_; }
  const CTrackApi& store() const { return store_; }
  // The map area of an area file document; none for a recording.
  const std::optional<GeoArea>& area() const { return area_; }
  // The load's point count (-1: none kept), as the store's load returned it.
  int loadResult() const { return loadResult_; }

  void setPathName(const QString& path, bool addToRecent = true) override;
  bool onNewDocument() override;
  bool onOpenDocument(const QString& path) override;
  void onCloseDocument() override;

  static bool isRealTimeAreaFile(const QString& path);

 protected:
  bool load(QFile& file) override;

 private:
  // Each view that has shown a map writes its extent to the real-time area file.
  void saveRealTimeArea();
  // New contents: each view draws its first picture again (fitting the track or the area).
  void redrawViewsFromScratch();

  ViewerHost& host_;
  CTrackApi store_;
  std::optional<GeoArea> area_;
  int loadResult_ = -1;
};

}  // namespace recorder
