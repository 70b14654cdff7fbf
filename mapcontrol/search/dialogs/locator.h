#pragma once
// The "Point Locator" (`TLocator`): a small borderless modal window that finds one point by
// address, place, ZIP code, telephone number or typed coordinates, lists the candidates and on
// OK leaves the chosen one in the map object's Result (the row layout is in locatorsearch.h).
// One instance: `OpenLocator` makes it on first use, `FreeLocator` frees it with the map object.
// The map object opens it for its find buttons and `ExecSearch`; the routing window for a pick.
#include <array>
#include <vector>

#include "mapcontrol/search/dialogs/formsupport.h"
#include "platform/gui/tabpages.h"

namespace mapsearch {

class TLocator : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id {
    Sizer = 101, Tabs, LbAddress, EdAddress, LbPlace, EdPlace, LbZip, EdZip, LbPhone, EdPhone, LbCoord, EdCoord,
    List, GbExamples, ExCaption1, ExText1, ExCaption2, ExText2, ExCaption3, ExText3,
    LbZoom, CbZoom, BtFind, BtOk, BtCancel, CbMark,
  };
  enum Tab { TabAddress = 0, TabPlace, TabZip, TabPhone, TabLonLat };

  explicit TLocator(QWidget* owner = nullptr);
  ~TLocator() override;

  static const std::vector<const char*>& zoomItems();
  static const char* kPhoneMask;

  void setSizerCaption(const std::string& caption);
  const std::string& sizerCaption() const { return caption_; }
  // The zoom panel shows (the map object applies its choice after OK).
  void setZoomShown(bool on) { zoomShown_ = on; }
  bool zoomShown() const { return zoomShown_; }
  double zoomChoice() const { return zoomMiles_; }
  // The tab (and page) shown when the window opens next, or now.
  void selectTab(int tab);
  int currentTab() const { return tab_; }
  // The candidate rows of the last search.
  const std::vector<ShortStr>& candidates() const { return rows_; }
  // The example lines of " Format Examples " in the control's coordinate order.
  static std::array<std::pair<const char*, std::string>, 3> formatExamples(int32_t coords);

  // The buttons, as a click would press them (also what Enter does in an input or the list).
  void FindClick();
  void OkClick();

 protected:
  bool onInitDialog() override;
  void onOK() override { OkClick(); }
  void onCancel() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int inputOf(int tab) const;
  void showPage(int tab);
  void drawCandidate(platform::Dc& dc, const platform::DrawItemInfo& info);
  void keepTexts();

  platform::TabPages pages_;
  std::string caption_ = "Point Locator";
  bool zoomShown_ = false;
  double zoomMiles_ = 0.1;
  int zoomIndex_ = 0;
  int tab_ = TabAddress;
  std::array<QString, 5> texts_;
  std::vector<ShortStr> rows_;
};

// "Mark Point": kept for the life of the process.
bool& LocatorMarkPoint();

TLocator* locatorForm();
// Makes the locator owned by the current map object's window (once).
TLocator* OpenLocator();
void FreeLocator();

// The control's ExecSearch: the locator with its sizer caption `title`; when tab and 7 is below 5
// the zoom panel shows and that tab is selected. On OK (unless bit 3 of tab is set) the view takes
// the zoom choice's scale and centres on field 7 of Result, marking the point when "Mark Point"
// is set; the map repaints in every case. Returns the locator's modal result.
int ExecSearch(const std::string& title, int32_t tab);

}  // namespace mapsearch
