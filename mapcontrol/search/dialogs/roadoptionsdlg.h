#pragma once
// "Road Options" (`TRdDlg`): the route settings users change, on three tabs: the speed and
// priority of the five road classes and the turn factor, the route band's colour and pattern with
// a sample map, and the report options and header columns of the directions. `ShowRoadOptions`
// shows it under the view protocol and returns 1 (OK, no report option changed), 3 (OK with a
// changed report option or column) or 2 (Cancel; the colour, the pattern and the "Leg" column
// changed on the way stay changed, as they are written at once).
#include <array>
#include <cstdint>
#include <vector>

#include <QPointer>

#include "mapcontrol/search/dialogs/formsupport.h"
#include "platform/gui/tabpages.h"

namespace mapsearch {

class TRdDlg : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id {
    TabControl1 = 101, BtOk, BtCancel, BtDefault,
    Pb1 = 110, Pe1 = 120, ClassLabel1 = 130, LbPriority = 140, LbSpeed, PEdit1, LbTurn,
    Clrbox1 = 150, BmpBut1, LbColour, LbPattern, LbSample, Sample,
    CbAltNames = 160, CbZoomRoute, GbCompass, RbBearing, RbDegrees, GbUnits, RbMiles, RbKm, GbTotals, RbTotals,
    RbDifference, GbHeader,
    CbColumn1 = 180,
  };

  explicit TRdDlg(QWidget* owner = nullptr);
  ~TRdDlg() override;

  static const char* const kClassRows[5];
  static const char* const kColumnNames[10];
  // The sample map with the current band (also what the "Sample Map" box shows).
  static platform::Bitmap SampleMap(int width, int height);

  void OkClick();

 protected:
  bool onInitDialog() override;
  void onOK() override { OkClick(); }

 private:
  platform::TabPages pages_;
  QPointer<QWidget> sample_;
  bool filling_ = false;  // the controls are being set from the settings: their changes are not the user's
  // The report options and columns as the dialog opened (the "Leg" column is written at once).
  std::array<uint8_t, 11> columnsAtOpen_{};
};

int ShowRoadOptions();

}  // namespace mapsearch
