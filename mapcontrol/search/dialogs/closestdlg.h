#pragma once
// "Find Closest Street" (`TQclosest`): the ten street segments nearest the centre of the current
// view within a radius, listed by distance; "&Goto" moves the map to one and marks it.
// `ExecClosest` shows it under the view protocol.
#include <vector>

#include "mapcontrol/search/closeststreet.h"
#include "mapcontrol/search/dialogs/formsupport.h"

namespace mapsearch {

class TQclosest : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id { GroupBox2 = 101, Label3, GroupBox1, Cb1, Cb2, Label1, Hd1, Lb1, Panel2, BtFind, Button1, BtQuit };

  explicit TQclosest(QWidget* owner = nullptr);
  ~TQclosest() override;

  static const std::vector<const char*>& zoomItems();
  static const std::vector<const char*>& radiusItems();
  const std::vector<TClosestHit>& hits() const { return hits_; }
  bool searching() const { return searching_; }
  // How often the last search asked whether to stop (once before each member).
  int stopChecks() const { return stopChecks_; }
  bool listShown() const;
  mapengine::MapUnit centreX() const { return cx_; }
  mapengine::MapUnit centreY() const { return cy_; }
  std::vector<std::string> rowCells(int row) const;
  // Draws one row of the list as its owner draw does, in the rows' font (`rowFont`): the narrow
  // face at the list's size, in which a distance of three decimals fits the 31 pixels of "Dist" and
  // a block's range its 64 pixels, which the dialog's face cut to "0.0..." and "2500 - 2...".
  void drawRow(platform::Dc& dc, const platform::DrawItemInfo& info);
  platform::Font rowFont() const;

  void BtFindClick();
  void Button1Click();
  void BtQuitClick();

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override { BtQuitClick(); }
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void lb1Click();
  void showList(bool on);
  std::vector<TClosestHit> hits_;
  mapengine::MapUnit cx_ = 0, cy_ = 0, selX_ = 0, selY_ = 0;
  bool stop_ = false, searching_ = false;
  int stopChecks_ = 0;
};

int ExecClosest();

}  // namespace mapsearch
