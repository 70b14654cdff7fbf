#pragma once
// Two small modal forms that move the map: "Move to Specified Coordinate" (`TGotoDlg`: a typed
// longitude,latitude pair in decimal degrees, degrees:minutes or degrees:minutes:seconds, and a
// zoom) and "Locate Postal Code" (`TPcode`: a postal code form whose search is not settled, so
// "&Find" does nothing and its list stays empty; the list and "&Goto" read the row format below).
// Both follow the view protocol of the search forms (`ExecLonLat`, `ShowPostalCodeDialog`).
#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/search/dialogs/formsupport.h"

namespace mapsearch {

class TGotoDlg : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id { Edit1 = 101, Cb1 = 102, Button1 = 103, Button3 = 104, Button2 = 105, HelpPanel = 106, HelpFirst = 110 };

  explicit TGotoDlg(QWidget* owner = nullptr);
  ~TGotoDlg() override;

  static const std::vector<const char*>& zoomItems();
  // The help panel shows (after "&Help").
  bool helpShown() const { return helpShown_; }

 protected:
  bool onInitDialog() override;
  void onOK() override {}

 private:
  void Button1Click();
  void Button3Click();
  bool helpShown_ = false;
};

// A row of the postal code list: code, city, province or state number (1..56), three more
// characters, and the stored position (1/10000 degree, the longitude counted positive to the west).
struct PostalCodeRow {
  std::string code;   // up to 5 characters
  std::string city;   // up to 20
  int province = 0;
  std::string extra;  // up to 3
  uint32_t west = 0, lat = 0;
};

class TPcode : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id { Edit1 = 101, Cb1 = 102, Hd1 = 103, Lb1 = 104, StatusPanel = 105, BtFind = 106, BtGoto = 107, BtCancel = 108 };

  explicit TPcode(QWidget* owner = nullptr);
  ~TPcode() override;

  static const std::vector<const char*>& zoomItems();
  // The rows the list shows (at most 1000); nothing fills them yet.
  void setRows(std::vector<PostalCodeRow> rows);
  const std::vector<PostalCodeRow>& rows() const { return rows_; }
  // The selected row's point in map units; (0, 0) without a selection.
  void SelectedPoint(mapengine::MapUnit& x, mapengine::MapUnit& y) const;
  // The text a row draws in each of the four columns.
  static std::vector<std::string> rowCells(const PostalCodeRow& row);

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override;

 private:
  void Lb1Click();
  void BtGotoClick();
  void drawRow(platform::Dc& dc, const platform::DrawItemInfo& info);
  void expand(bool on);
  void remember();
  std::vector<PostalCodeRow> rows_;
  int collapsedHeight_ = 0;
};

// The control's ExecLonLat: the go-to form under the view protocol; its modal result.
int ExecLonLat();
// The tool bar's postal search: the postal code form under the view protocol.
int ShowPostalCodeDialog();

}  // namespace mapsearch
