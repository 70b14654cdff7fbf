#pragma once
// A property sheet: pages (tabs), each built from a template, with OK, Cancel and Apply. Pages
// are made when first shown; leaving a page reads its members back and may refuse; Apply and OK
// ask every page made so far to apply; Cancel tells every such page to forget its changes.
#include <QPointer>

#include <vector>

#include "platform/gui/controlset.h"
#include "platform/gui/dialog.h"
#include "platform/gui/modalrun.h"
#include "platform/gui/window.h"

class QTabWidget;
class QPushButton;

namespace platform {

class PropertySheet;

class PropertyPage : public Dialog {
  Q_OBJECT

 public:
  explicit PropertyPage(DialogTemplate dialogTemplate);

  PropertySheet* sheet() const { return sheet_; }
  bool isMade() const { return made_; }
  void setModified(bool on = true);
  bool modified() const { return modified_; }
  // Made when the sheet starts instead of when first shown, for pages whose controls exist from
  // the start (a change on a page never shown is then applied like any other).
  void setMadeAtStart(bool on) { madeAtStart_ = on; }

  // Hooks: becoming the shown page (false keeps the old page), being left (false refuses),
  // applying (false stops the apply), and forgetting the changes on Cancel.
  virtual bool onSetActive() { return true; }
  virtual bool onKillActive() { return updateData(true); }
  virtual bool onApply() {
    setModified(false);
    return true;
  }
  virtual void onReset() {}

 protected:
  // Enter and Escape inside a page act on the sheet.
  void onOK() override;
  void onCancel() override;

 private:
  friend class PropertySheet;
  void make();

  PropertySheet* sheet_ = nullptr;
  bool made_ = false;
  bool madeAtStart_ = false;
  bool modified_ = false;
};

enum SheetStyle : uint32_t {
  kSheetNone = 0,
  kSheetNoApply = 1u << 0,
};

class PropertySheet : public Window {
  Q_OBJECT

 public:
  explicit PropertySheet(QString caption, QWidget* parent = nullptr, uint32_t style = kSheetNone);
  ~PropertySheet() override;

  // The sheet does not own its pages (they are usually members of the sheet's subclass).
  void addPage(PropertyPage* page);
  // Takes a page out of the sheet (the page itself stays with its owner).
  void removePage(PropertyPage* page);
  int pageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* page(int index) const;
  int activeIndex() const;
  PropertyPage* activePage() const { return page(activeIndex()); }
  bool setActivePage(int index);
  QString tabText(int index) const;
  // The page shown first by every run (0 unless set).
  void setStartPage(int index) { startPage_ = index; }

  int runModal();
  bool create();
  void endDialog(int code);
  int endCode() const { return modal_.code(); }
  bool ended() const { return modal_.ended(); }

  // OK (kIdOk), Cancel (kIdCancel) or Apply (kIdApply), as if clicked.
  void pressButton(int id);
  bool apply();
  void updateApplyButton();

  // The sheet's own buttons by id, and controls a subclass adds at pixel positions.
  DialogItem item(int id) const;
  DialogItem addControl(const ControlTemplate& control, const QRect& pixels);
  void addCommand(int id, std::function<void()> handler, Notify code = Notify::Clicked);
  QFont dialogFont() const { return font_; }

 protected:
  virtual bool onInitDialog() { return true; }
  virtual void onOK();
  virtual void onCancel();
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void command(int id, Notify code);
  void tabChanging(int index);
  void layoutSheet();
  void makeReady();

  QString caption_;
  uint32_t style_;
  QFont font_;
  std::vector<PropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  std::map<int, QPushButton*> buttons_;
  ControlSet extra_;
  std::map<std::pair<int, Notify>, std::function<void()>> commands_;
  int shownIndex_ = -1;
  int startPage_ = 0;
  bool switching_ = false;
  ModalRun modal_;
};

}  // namespace platform
