#pragma once
// The "Line Editor" (`TLineDlg`): a small borderless window that stays above the others, for the
// road segments the map data lacks. The map control opens it (`OpenLineEditor`) and feeds it the
// clicked points (`SetLineEnds`); "Add" lists the segment from the From and To points with a name
// and a road class, "Save" writes the user road file ("Xmap.rte") after keeping the old one as a
// numbered backup. `AskSaveRouteMods` asks before the control goes.
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/search/dialogs/formsupport.h"

namespace mapsearch {

class TLineDlg : public platform::Dialog {
  Q_OBJECT

 public:
  enum Id {
    Title = 101, BtAdd, BtSave, BtCancel, LbFrom, EdFrom, LbTo, EdTo, LbName, EdName, CkOneWay, List,
    RbIState, RbUsHwy, RbShCh, RbStreet, RbRamp, Status,
  };

  explicit TLineDlg(QWidget* owner = nullptr);
  ~TLineDlg() override;

  static const int kClasses[5];
  const std::vector<std::string>& entries() const { return entries_; }
  int roadClass() const { return class_; }
  std::string statusText() const;
  mapengine::MapUnit lastX() const { return lastX_; }
  mapengine::MapUnit lastY() const { return lastY_; }

  void SetLineEnds(mapengine::MapUnit x, mapengine::MapUnit y);
  void AddClick();
  // Writes the file; false (after telling the user what failed) when it could not.
  bool SaveClick();
  void DeleteSelected();
  void EntryDoubleClick(int index);
  void setRoadClass(int classCode);

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override { hide(); }
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void refill();
  void drawEntry(platform::Dc& dc, const platform::DrawItemInfo& info);
  std::vector<std::string> entries_;
  mapengine::MapUnit lastX_ = 0, lastY_ = 0, prevX_ = 0, prevY_ = 0;
  int class_ = 9;
  std::string status_;
};

TLineDlg* lineEditor();
// Makes the editor on the first call (class 9, owned by the map object's window) and shows it
// without blocking.
TLineDlg* OpenLineEditor();
// Nothing without an editor.
void SetLineEnds(mapengine::MapUnit x, mapengine::MapUnit y);
// "Save Route Mods?": OK saves. Nothing without an editor.
void AskSaveRouteMods();
void FreeLineEditor();

}  // namespace mapsearch
