#pragma once
// A tab row with pages for a dialog: each page is a set of the dialog's controls; choosing a page
// shows its controls and hides those of the other pages. Controls on no page are left alone. A
// control that a page shows but the dialog keeps hidden for a reason of its own is listed with
// `keepHidden` until it may show again.
#include <set>
#include <vector>

namespace platform {

class Dialog;

class TabPages {
 public:
  // Adds a page; its index is the number of pages before it.
  int addPage(std::vector<int> controlIds);
  int pageCount() const { return int(pages_.size()); }
  int current() const { return current_; }
  // Shows page `index` in `dialog` (and selects the tab when `tabId` names the tab row).
  void show(Dialog& dialog, int index, int tabId = 0);
  // A control of a page that stays hidden while `hidden` is set (applied at once when shown).
  void keepHidden(Dialog& dialog, int controlId, bool hidden);
  bool pageHolds(int index, int controlId) const;

 private:
  void apply(Dialog& dialog) const;
  std::vector<std::vector<int>> pages_;
  std::set<int> kept_;
  int current_ = -1;
};

}  // namespace platform
