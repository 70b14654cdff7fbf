#pragma once
// The Play page: the point file to replay, the replay's speed and position sliders, the position
// text and the Google Earth button. The replay itself belongs to the sheet.
#include <memory>
#include <string>

#include "platform/gui/propertysheet.h"

namespace recorder {
class CTrackApi;
}

namespace companion {

class CTrackingSheet;
struct CompanionSettings;

// What the Google Earth button runs: the recording as a temporary KML file opened in Google
// Earth, and the removal of the temporary files this program wrote.
class PlayPageKml {
 public:
  virtual ~PlayPageKml() = default;
  // True when Google Earth was started with the file; a failure has been told to the user.
  virtual bool WriteKml(QWidget* owner, const recorder::CTrackApi& store, const CompanionSettings& settings) = 0;
  virtual void DeleteTempKmlFiles() = 0;
};

// The companion's export: the viewer's KML writer and Google Earth launcher in their companion form.
std::unique_ptr<PlayPageKml> makePlayPageKml();

class CControlPage1 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 129;
  static constexpr int kIdBrowse = 1012, kIdFileName = 1011, kIdGoogleEarth = 1072, kIdSpeed = 1008,
                       kIdPositionText = 1009, kIdPosition = 1010;

  CControlPage1();
  ~CControlPage1() override;
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }

  // The file named in the edit, and whether it still has to be read into the sheet's store.
  int reloadFlag = 1;
  int loadedFlag = 0;
  std::string fileName() const;

  // "...": choose a point file and load it at once.
  void OnBrowse();
  // The Google Earth button: the recording the sheet's store holds, in Google Earth.
  virtual bool WriteKml();
  virtual void DeleteTempKmlFiles();
  // Another export (tests); the page owns it.
  void setKmlExport(std::unique_ptr<PlayPageKml> kml) { kml_ = std::move(kml); }

  bool onSetActive() override;

 protected:
  bool onInitDialog() override;

 private:
  void OnFileNameChange();
  void OnPositionReleased();

  CTrackingSheet* sheet_ = nullptr;
  std::unique_ptr<PlayPageKml> kml_;
};

}  // namespace companion
