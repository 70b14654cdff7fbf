#pragma once
// TGendlg: "Map Blocks", the diagnostics window over the engine's tables (360 by 281 pixels, tabs
// "Files", "FAT", "Views", "Palette" and "Controls"), opened by the map object's hidden
// diagnostics command. It shows the loaded map files, the page pool, the view figures and
// switches, the map palette and a compass strip; "Purge" clears every flag but the unload mark of
// the loaded files.
//
// The rows are built by the formatters below, which tests read without a window.
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/control/dialogs/formdialog.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class DialogHost;

// The kind of a loaded map file by its name: "ST" for a street file ("Y..."), else by its
// characters 6 and 7: "93" "Cnty", "94" "Hydro", "95" "State", "97" "Airpt", "98" "City",
// "99" "HwyNt"; anything else (a shorter name too) "Other".
std::string MapFileType(std::string_view name);
// One row of the "Files" list for loaded file i (1-based): tag, type, name ("+" when in view),
// pages, "T"/"F" for a flag byte set or clear, "Y"/"N" for shown at the current scale; ":" between.
std::string FilesRow(int i);
// The "FAT" line and list rows (pages 0..highest, three to a row; each page
// "n:" TAB tag TAB "(fill)" TAB).
std::string FatLine();
std::vector<std::string> FatRows();
// Clears every flag bit but the unload mark of each loaded file.
void PurgeMapFileFlags();
// The compass strip picture of a width and height.
platform::Bitmap CompassStrip(int width, int height);

class CompassBox : public platform::Window {
 public:
  explicit CompassBox(QWidget* parent);
  void setAngle(int degrees);
  int angle() const { return angle_; }
  void setStrip(const platform::Bitmap& strip);

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  platform::Bitmap strip_;
  int angle_ = 0;
};

class PaletteGrid : public platform::Window {
 public:
  enum class Mapping { Rgb, Realized, Logical };
  explicit PaletteGrid(QWidget* parent);
  void setMapping(Mapping m);
  // Called after each paint with the list lines ("i:RR.GG.BB").
  std::function<void(const std::vector<std::string>&)> onLines;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  Mapping mapping_ = Mapping::Rgb;
};

class TGendlg : public FormDialog {
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 281;
  enum Id : int {
    IdTabs = 100, IdFolder, IdFiles, IdBlocks, IdFileCount, IdPageSum, IdPurge, IdFatLine, IdFat, IdCollapse,
    IdUpper, IdLower, IdRatio, IdExtents, IdTotalMem, IdShadow, IdShields, IdAllVisible, IdStates, IdCounty, IdMcd,
    IdPlace, IdPrint, IdMaximize, IdReset, IdRgb, IdRealized, IdLogical, IdPaletteList, IdAngle, IdCompass,
    IdControlsList,
  };
  enum Page : int { PageFiles, PageFat, PageViews, PagePalette, PageControls };

  explicit TGendlg(QWidget* parent = nullptr);
  ~TGendlg() override;

  void selectPage(int page);
  void refresh();
  void purge();
  CompassBox* compass() const { return compass_; }

 protected:
  void buildForm() override;
  void fillForm() override;

 private:
  CompassBox* compass_ = nullptr;
  PaletteGrid* palette_ = nullptr;
};

// Shows "Map Blocks" modally, owned by the map window.
int ShowMapBlocksDialog(DialogHost& host);

}  // namespace mapcontrol
