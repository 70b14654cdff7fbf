#pragma once
// Cuts a range of the loaded points (1-based numbers, both ends included) out into a new point
// file, each point back in the device's encoding (ddmm coordinates, the zone shift undone).
#include <filesystem>
#include <optional>

#include "platform/gui/dialog.h"
#include "recorder/dialogs/viewerappsettings.h"

namespace recorder {

class CTrackApi;

class CDataCuttingDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 161;
  static constexpr int kIdCount = 1101, kIdStart = 1025, kIdEnd = 1102, kIdSave = 1103, kIdPath = 1024,
                       kIdBrowse = 1092;
  static constexpr const char* kBadStart = "Bad starting point!";
  static constexpr const char* kBadEnd = "Bad ending point!";
  static constexpr const char* kEndNotAfterStart = "End point should be larger than start point!";
  static constexpr const char* kCannotSave = "Cannot open file to save!  Please try again.";

  CDataCuttingDlg(const CTrackApi& store, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  // The file name as saved: ".qrv" added to a name without a dot, or put in place of an
  // extension other than qrv, dat and flt.
  static std::filesystem::path savedName(const std::filesystem::path& chosen);

 protected:
  bool onInitDialog() override;

 private:
  void OnSave();
  const CTrackApi& store_;
  int count_;
};

}  // namespace recorder
