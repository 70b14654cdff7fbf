#include "platform/gui/tabpages.h"

#include <algorithm>

#include "platform/gui/dialog.h"

namespace platform {

int TabPages::addPage(std::vector<int> controlIds) {
  pages_.push_back(std::move(controlIds));
  return int(pages_.size()) - 1;
}

bool TabPages::pageHolds(int index, int controlId) const {
  if (index < 0 || index >= pageCount()) return false;
  const auto& p = pages_[size_t(index)];
  return std::find(p.begin(), p.end(), controlId) != p.end();
}

void TabPages::apply(Dialog& dialog) const {
  for (int i = 0; i < pageCount(); ++i) {
    if (i == current_) continue;
    for (int id : pages_[size_t(i)]) dialog.item(id).show(false);
  }
  if (current_ < 0 || current_ >= pageCount()) return;
  for (int id : pages_[size_t(current_)]) dialog.item(id).show(!kept_.count(id));
}

void TabPages::show(Dialog& dialog, int index, int tabId) {
  if (index < 0 || index >= pageCount()) return;
  current_ = index;
  apply(dialog);
  if (tabId != 0 && dialog.item(tabId).curSel() != index) dialog.item(tabId).setCurSel(index);
}

void TabPages::keepHidden(Dialog& dialog, int controlId, bool hidden) {
  if (hidden) kept_.insert(controlId);
  else kept_.erase(controlId);
  if (pageHolds(current_, controlId)) dialog.item(controlId).show(!hidden);
}

}  // namespace platform
