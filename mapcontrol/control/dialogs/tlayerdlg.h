#pragma once
// TLayerdlg: the layer dialog (304 by 319 pixels, three pages under a tab row: "Layers",
// "States", "Landmarks"; it opens on "Landmarks").
//
// "Layers" switches groups of feature codes (`LayerOn`) and the airport and landmark load flags;
// its boxes are filled when the dialog is shown and written only by "&Ok". "States" colours each
// state with one of 24 shades, edits and swaps the shades, and keeps named colour schemes;
// "Landmarks" switches single landmark classes. Changes on those two pages take effect at once
// and are not undone by "&Cancel". Scheme changes are saved as they are made.
//
// `ShowLayerDialog` runs it modally, owned by the map window.
#include <array>
#include <string>

#include "mapcontrol/control/dialogs/formdialog.h"
#include "platform/draw/gdigeometry.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class DialogHost;
class TLayerdlg;

// The shade grid: 3 columns by 8 rows of shade cells, shade n in column (n - 1) div 8 and row
// (n - 1) mod 8. A press selects a cell, a press and release with Shift swaps two shades, a
// double click edits the selected one.
class ShadeGrid : public platform::Window {
 public:
  explicit ShadeGrid(TLayerdlg& owner, QWidget* parent);
  // The cell under a point of the grid (1..24), 0 for none.
  int cellAt(int x, int y) const;
  // A cell's rectangle in the grid's pixels.
  platform::Rect cellRect(int n) const;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TLayerdlg& owner_;
  int shiftStart_ = 0;
};

class TLayerdlg : public FormDialog {
 public:
  static constexpr int kWidth = 304;
  static constexpr int kHeight = 319;

  enum Id : int {
    IdTabs = 100,
    // Layers page
    IdCb1 = 110, IdCb2, IdCb3, IdCbw1, IdCbw2, IdCbr1, IdCbr2, IdCbr3, IdCbr4, IdCbo1, IdCbo2, IdCbo3, IdCba1,
    IdCbl2,
    // States page
    IdStateList = 140, IdStateLabel, IdSchemeCombo, IdSchemeName, IdNew, IdDelete,
    // Landmarks page
    IdLandmarkList = 160, IdAll, IdNone,
  };
  enum Page : int { PageLayers = 0, PageStates = 1, PageLandmarks = 2 };

  explicit TLayerdlg(QWidget* parent = nullptr);
  ~TLayerdlg() override;

  // --- what the pages do, as their controls call it (public for tests)
  void selectPage(int page);
  int currentPage() const { return page_; }
  // The check boxes from the engine flags, and back.
  void ShowLayerBoxes();
  void ApplyLayerBoxes();
  // The state code of a state list row (0 for none) and the row of a code (-1 for none).
  int stateCodeOfRow(int row) const;
  int rowOfStateCode(int code) const;
  // The landmark class of a landmark list row (0 for none).
  int landmarkClassOfRow(int row) const;
  int landmarkRows() const { return landmarkRows_; }
  void landmarkRowClicked(int row);
  void setAllLandmarks(bool on);
  // Shade grid actions.
  int selectedCell() const { return selectedCell_; }
  void cellPressed(int n);
  void cellsSwapped(int a, int b);
  void cellDoubleClicked(int n);
  // Schemes.
  int FindScheme(const std::string& name) const;
  void AddOrSelectScheme(const std::string& name);
  void schemeChosen();
  void schemeReturn();
  void newScheme();
  void nameReturn();
  void deleteScheme();
  ShadeGrid* shadeGrid() const { return grid_; }
  void repaintStates();

  // How one state row and one landmark row are drawn (the lists' owner drawing).
  static void drawStateRow(platform::Dc& dc, const QRect& row, int code, bool selected);
  static void drawLandmarkRow(platform::Dc& dc, const QRect& row, int k, const std::array<int, 4>& sectionLeft);

 protected:
  void buildForm() override;
  void fillForm() override;
  void onOK() override;

 private:
  void buildLayersPage(QWidget* page);
  void buildStatesPage(QWidget* page);
  void buildLandmarksPage(QWidget* page);
  void saveSchemes();

  int page_ = PageLandmarks;
  std::array<int, 72> landmarkRowClass_{};
  int landmarkRows_ = 0;
  int selectedCell_ = 0;
  ShadeGrid* grid_ = nullptr;
};

// Runs the layer dialog modally, owned by the map object's window; returns how it ended.
int ShowLayerDialog(DialogHost& host);

// Draws landmark class |n|'s icon centred on (x, y) (n below 0: the form used in lists): the
// engine's icon strip by default; tests may replace it, and an unset hook draws nothing.
using LandmarkIconProc = void (*)(platform::Dc& dc, int x, int y, int n);
extern LandmarkIconProc LandmarkIconHook;

}  // namespace mapcontrol
