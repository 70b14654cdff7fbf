#include "recorder/dialogs/cnimbreldoc.h"

#include <QFile>
#include <QFileInfo>

#include "platform/gui/frame/view.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/pointfile.h"

namespace recorder {

CNimbrelDoc::CNimbrelDoc(ViewerHost& host)
    : host_(host), store_(TrackApiVariant::Viewer, &host.recorderServices()) {}

CNimbrelDoc::~CNimbrelDoc() = default;

bool CNimbrelDoc::isRealTimeAreaFile(const QString& path) {
  return QFileInfo(path).fileName().compare(kRealTimeFileName, Qt::CaseInsensitive) == 0;
}

void CNimbrelDoc::setPathName(const QString& path, bool addToRecent) {
  const bool realTime = isRealTimeAreaFile(path);
  platform::Document::setPathName(path, addToRecent && !realTime);
  if (realTime) setTitle(kRealTimeTitle);
}

bool CNimbrelDoc::onNewDocument() {
  setTitle("Quorix");
  return platform::Document::onNewDocument();
}

bool CNimbrelDoc::load(QFile& file) {
  ViewerAppSettings& settings = host_.appSettings();
  RecorderServices& services = host_.recorderServices();
  const QString path = file.fileName();
  area_.reset();
  loadResult_ = -1;
  store_.FreeAll();

  // An area file holds a map extent and no points.
  const QByteArray head = file.peek(static_cast<qint64>(kAreaFileSize));
  area_ = parseAreaFile(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head.constData()),
                                                  static_cast<size_t>(head.size())));
  if (!area_) {
    applyLoadSettings(store_, settings);
    auto opened = OpenPointFile::open(path.toStdString());
    if (!opened) {
      services.showMessage("Having problem open file " + path.toStdString(), "", RecorderServices::MessageKind::Warning);
    } else {
      const LoadFilterArgs a = settings.loadFilterArgs(settings.actionStart, settings.actionEnd);
      loadResult_ = store_.LoadFromFile(*opened, a.noFilter, a.maxSpeed, a.minAltitude, a.maxAltitude, a.altitudeJump,
                                        a.distanceJump, &a.startTime, &a.endTime);
      const uint64_t length = opened->byteLength();
      const std::string name = QFileInfo(path).fileName().toStdString();
      // Bad input is said; the document still opens, on whatever could be read.
      if (length % kTrackPointRecordSize != 0 && length >= kTrackPointRecordSize) {
        services.showMessage("The file " + name + " ends in an incomplete record; its last " +
                                 std::to_string(length % kTrackPointRecordSize) + " bytes were not read.",
                             "", RecorderServices::MessageKind::Warning);
      } else if (length < kTrackPointRecordSize) {
        services.showMessage("The file " + name + " holds neither track points nor a map area.", "",
                             RecorderServices::MessageKind::Warning);
      } else if (loadResult_ <= 0) {
        services.showMessage("No track point of " + name + " lies in the chosen period or passes the filters.", "",
                             RecorderServices::MessageKind::Information);
      }
    }
  }
  redrawViewsFromScratch();
  return true;
}

void CNimbrelDoc::redrawViewsFromScratch() {
  for (platform::View* v : views()) {
    if (auto* ops = dynamic_cast<TrackViewOps*>(v)) ops->ClearFirstDraw();
  }
}

void CNimbrelDoc::saveRealTimeArea() {
  const std::string path = host_.realTimeAreaPath().string();
  for (platform::View* v : std::vector<platform::View*>(views())) {
    auto* ops = dynamic_cast<TrackViewOps*>(v);
    // A view that never showed a map of its own has no extent worth keeping.
    if (ops && ops->HasDrawnMap()) ops->SaveAreaFile(path);
  }
}

bool CNimbrelDoc::onOpenDocument(const QString& path) {
  if (isRealTimeAreaFile(path) && !QFileInfo::exists(path)) {
    // The first real-time start has no stored area yet: the window opens on the map as it is.
    deleteContents();
    setModifiedFlag(false);
    store_.FreeAll();
    area_.reset();
    loadResult_ = -1;
    redrawViewsFromScratch();
    return true;
  }
  if (platform::Document::onOpenDocument(path)) return true;
  saveRealTimeArea();
  return false;
}

void CNimbrelDoc::onCloseDocument() {
  if (isClosing()) return;
  saveRealTimeArea();
  ViewerAppSettings& settings = host_.appSettings();
  if (settings.openMode == ViewerAppSettings::kOpenRealTime && !views().empty()) {
    if (auto* ops = dynamic_cast<TrackViewOps*>(views().back())) ops->StopLiveTracking();
  }
  settings.openMode = ViewerAppSettings::kOpenNormal;
  platform::Document::onCloseDocument();
}

}  // namespace recorder
