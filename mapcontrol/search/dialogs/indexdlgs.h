#pragma once
// Three small modal look-ups that go to a place: "Locate Zip Code" (`TZipdlg`, ZIP.BIN),
// "Locate Area Code " (`TpHONEDLG`, FON.BIN) and "Find City or County" (`TQplace`, Cities.bin).
// Each keeps its own list read straight from its file, shows the selected row's position, and
// "&Goto" sets the view's scale from its zoom choice (miles per screen inch) and centres on the
// row. They run under the view protocol (`ShowZipcodeDialog`, `ExecPhone`, `ExecPlace`).
#include <vector>

#include "mapcontrol/search/dialogs/formsupport.h"
#include "mapcontrol/search/dialogs/indexlists.h"

namespace mapsearch {

// What the three share: the collapsed form until a search fills the list, the striped owner-drawn
// rows under a header, the position of the selected row, and "&Goto".
class IndexDialog : public platform::Dialog {
  Q_OBJECT

 public:
  enum CommonId { Hd1 = 90, Lb1, StatusPanel, BtFind, BtGoto, BtCancel, CbZoom };

  int rowCount() const;
  bool expanded() const { return expanded_; }
  mapengine::MapUnit selectedX() const { return selX_; }
  mapengine::MapUnit selectedY() const { return selY_; }
  // The texts a row draws in the header's columns.
  virtual std::vector<std::string> cells(int row) const = 0;

  void GotoClick();

 protected:
  IndexDialog(const platform::DialogTemplate& t, QWidget* owner, int collapsed, int expanded);
  void setUpList(const std::vector<QString>& captions, const std::vector<int>& widths);
  void expand(bool on);
  void fillRows(int count);
  // Selects a row (or none with -1), scrolled into view.
  void selectRow(int row);
  virtual bool rowPosition(int row, mapengine::MapUnit& x, mapengine::MapUnit& y) const = 0;
  virtual bool stripe(int row) const { return row % 2 == 1; }
  // The zoom when its item reads 0 (0: none).
  virtual double zoomFallback() const { return 0; }
  void onOK() override {}
  void rowSelected();
  void drawRow(platform::Dc& dc, const platform::DrawItemInfo& info);

  mapengine::MapUnit selX_ = 0, selY_ = 0;
  bool expanded_ = false;
  int collapsed_ = 0, expandedHeight_ = 0;
};

class TZipdlg : public IndexDialog {
  Q_OBJECT

 public:
  enum Id { EdZip = 101 };
  explicit TZipdlg(QWidget* owner = nullptr);
  ~TZipdlg() override;
  static const std::vector<const char*>& zoomItems();
  const ZipList& list() const { return list_; }
  std::vector<std::string> cells(int row) const override;
  void FindClick();

 protected:
  bool onInitDialog() override;
  void onCancel() override;
  bool rowPosition(int row, mapengine::MapUnit& x, mapengine::MapUnit& y) const override;
  double zoomFallback() const override { return 2; }

 private:
  void remember();
  ZipList list_;
};

class TpHONEDLG : public IndexDialog {
  Q_OBJECT

 public:
  enum Id { EdArea = 101, EdExchange, LbNote };
  explicit TpHONEDLG(QWidget* owner = nullptr);
  ~TpHONEDLG() override;
  static const std::vector<const char*>& zoomItems();
  const AreaCodeList& list() const { return list_; }
  std::vector<std::string> cells(int row) const override;
  void FindClick();

 protected:
  bool onInitDialog() override;
  void onCancel() override;
  bool rowPosition(int row, mapengine::MapUnit& x, mapengine::MapUnit& y) const override;
  double zoomFallback() const override { return 1; }

 private:
  void remember();
  AreaCodeList list_;
};

class TQplace : public IndexDialog {
  Q_OBJECT

 public:
  enum Id { EdPlace = 101, BtPlus, BtMinus };
  explicit TQplace(QWidget* owner = nullptr);
  ~TQplace() override;
  static const std::vector<const char*>& zoomItems();
  const PlaceWindow& places() const { return window_; }
  std::vector<std::string> cells(int row) const override;
  void FindClick();
  void PlusClick();
  void MinusClick();

 protected:
  bool onInitDialog() override;
  void onCancel() override;
  bool rowPosition(int row, mapengine::MapUnit& x, mapengine::MapUnit& y) const override;
  bool stripe(int row) const override { return row % 3 == 0; }

 private:
  void showWindow(int select);
  PlaceWindow window_;
  bool searching_ = false;
};

// The control's ExecZipcode, ExecPhone and ExecPlace: each form under the view protocol.
int ShowZipcodeDialog();
int ExecPhone();
int ExecPlace();

}  // namespace mapsearch
