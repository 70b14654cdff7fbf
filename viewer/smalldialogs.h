#pragma once
// Small dialogs of the viewer: the activity report set-up (report file prefix and the shortest
// stop), the area selection (which stored map area to open) and the low-speed display option.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "viewer/viewersettings.h"

namespace viewer {

class CActivityReportSetupDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 153;
  static constexpr int kIdPrefix = 1078, kIdMinutes = 1077, kIdSeconds = 1024;
  static constexpr const char* kOutOfRange =
      "Stop period should be set between 10 seconds and 30 minutes!  Please set it again.";

  CActivityReportSetupDlg(ViewerSettings& settings, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  ViewerSettings& settings_;
};

class CAreaSelectionDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 152;
  static constexpr int kIdLabel = 1021, kIdList = 1072;

  // `areaFolder` holds the stored areas (".are" files).
  CAreaSelectionDlg(std::filesystem::path areaFolder, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  // The full path at the selected index (call it after OK, which only files make possible).
  std::string GetSelectedPath() const;
  const std::vector<std::string>& paths() const { return paths_; }

 protected:
  bool onInitDialog() override;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> paths_;
  int selected_ = 0;
};

class CLowSpeedDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 147;
  static constexpr int kIdDisable = 1045, kIdLimit = 1049, kIdLabel = 1021, kIdUnit = 1050;

  CLowSpeedDlg(const ViewerSettings& settings, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  std::string limit;  // the text of the limit field
  int disable = 0;    // the "disable" box

  // What the main frame does after OK.
  void applyTo(ViewerSettings& settings) const;

 protected:
  bool onInitDialog() override;
  void doDataExchange(platform::DataExchange& dx) override;

 private:
  void enableLimit(bool on);
  const ViewerSettings& settings_;
};

}  // namespace viewer
