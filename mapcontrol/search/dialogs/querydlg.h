#pragma once
// "Attributes of Selected Object" (`TQuery`): what the object query found under a point, on two
// pages: "Details" (number range, name and second name, place, county, state, ZIP) and "Other
// Attributes" (feature class, end points, name id and raw codes). `InstallQueryDialog` makes the
// object query show it.
#include "mapcontrol/search/dialogs/formsupport.h"
#include "mapcontrol/search/objectquery.h"
#include "platform/gui/tabpages.h"

namespace mapsearch {

class TQuery : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id {
    Tabs = 101, Button1, Button2,
    CapNo = 110, Lb2, CapName, Lb1, Lb6, CapPlace, Lb4, CapCounty, Lb5, CapState, Lb7, CapZip, Lb3, CapCountry, Lb8,
    CapFeature = 140, Label5, CapFrom, Lbfx, Lbfy, CapTo, Lbtx, Lbty, Label7, Label13, Label14, Label15,
  };
  TQuery(const TQueryTexts& texts, QWidget* owner = nullptr);
  ~TQuery() override;
  void showPage(int page);
  int currentPage() const { return pages_.current(); }

 protected:
  bool onInitDialog() override;
  void onOK() override { endDialog(1); }

 private:
  TQueryTexts texts_;
  platform::TabPages pages_;
};

// The object query shows its hits in TQuery (owned by the current map object's window).
void InstallQueryDialog();

}  // namespace mapsearch
