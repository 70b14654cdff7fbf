#pragma once
// "Find Street" (`TQstreet`): a street (optionally with a house number), a cross street, a state
// and a ZIP code, a zoom and a search radius; "&Find" searches the county members of the chosen
// states around a centre, lists up to 1000 hits sorted by name, city or distance, and "&Goto"
// zooms the map to the chosen hit and marks it. `ExecStreet` shows it under the view protocol.
#include <vector>

#include "mapcontrol/search/dialogs/formsupport.h"
#include "mapcontrol/search/streetsearch.h"

namespace mapsearch {

class TQstreet : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id {
    GbInfo = 101, EdStreet, CbState, EdZip, EdCross, LbProgress,
    GbConstraints, CbZoom, CbRadius,
    BtFind, BtGoto, BtCancel,
    Hd1, Lb1, StatusLine, LbSortBy, RbName, RbCity, RbDist,
  };

  explicit TQstreet(QWidget* owner = nullptr);
  ~TQstreet() override;

  static const std::vector<const char*>& zoomItems();
  static const std::vector<const char*>& radiusItems();

  const std::vector<TStreetHit>& hits() const { return hits_; }
  int sortMode() const { return sortMode_; }
  bool searching() const { return searching_; }
  bool resultShown() const;
  mapengine::MapUnit centreX() const { return centreX_; }
  mapengine::MapUnit centreY() const { return centreY_; }
  // The selected hit's point (x = 0: none).
  mapengine::MapUnit selectedX() const { return selX_; }
  mapengine::MapUnit selectedY() const { return selY_; }
  // The cells a hit row draws: number, street, block, city, ZIP, distance.
  std::vector<std::string> rowCells(int index) const;

  // What leaving the ZIP edit does.
  void ZipExit();

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override { BtCancelClick(); }
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BtFindClick();
  void BtGotoClick();
  void BtCancelClick();
  void Lb1Click();
  void sortBy(int mode);
  void showResult(bool on);
  void drawRow(platform::Dc& dc, const platform::DrawItemInfo& info);
  void refill();
  void rememberTexts();

  std::vector<TStreetHit> hits_;
  int sortMode_ = 5;
  bool stop_ = false;
  bool searching_ = false;
  mapengine::MapUnit centreX_ = 0, centreY_ = 0;
  mapengine::MapUnit selX_ = 0, selY_ = 0;
  int collapsedHeight_ = 0, expandedHeight_ = 0;
};

int ExecStreet();

}  // namespace mapsearch
