#pragma once
// Exports the loaded points (all, or those at or above a speed limit) as a text file and opens
// it in the text editor.
#include <filesystem>

#include "platform/gui/dialog.h"
#include "recorder/dialogs/textexport.h"
#include "recorder/dialogs/viewerappsettings.h"

namespace recorder {

class CTrackApi;

class CDataExportDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 162;
  static constexpr int kIdAll = 1104, kIdHighSpeed = 1105, kIdLimitLabel = 1106, kIdLimit = 1024, kIdUnit = 1107,
                       kIdLocalTime = 1108, kIdUtc = 1109;

  CDataExportDlg(const CTrackApi& store, ViewerAppSettings& settings, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  // The line of point `index` as the export writes it; 1, or 0 when cut to 511 bytes.
  int FormatLine(int index, std::string& line) const;
  // The export options of the settings.
  static TextExportOptions optionsOf(const ViewerAppSettings& settings);

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  void enableLimit(bool on);
  const CTrackApi& store_;
  ViewerAppSettings& settings_;
};

}  // namespace recorder
