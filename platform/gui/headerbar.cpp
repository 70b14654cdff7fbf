/*
 * Shows a row of captioned, resizable columns as a control of its own, on a Qt header view backed
 * by a private one-row-less model that holds only captions. Widths live in the header view and
 * captions in the model, and the model's column count bounds the section indexes. Width changes
 * reach the owner through onSizing, and through the notify callback when the control was made by
 * the registered factory.
 */
#include "platform/gui/headerbar.h"

#include <QStandardItemModel>

#include <mutex>

#include "platform/gui/controlset.h"

namespace platform {

HeaderBar::HeaderBar(QWidget* parent) : QHeaderView(Qt::Horizontal, parent), model_(new QStandardItemModel(this)) {
  setModel(model_);
  // Lets the user drag a section down to no width at all.
  setMinimumSectionSize(0);
  setStretchLastSection(false);
  setSectionsClickable(false);
  setSectionsMovable(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    if (onSizing) onSizing(section, width);
  });
}

void HeaderBar::setSections(const std::vector<QString>& captions, const std::vector<int>& widths) {
  // Keeps the filling silent: without it each resizeSection would report a size change to onSizing
  // and the notify callback. setSectionWidth has no such block and does report.
  const QSignalBlocker quiet(this);
  model_->clear();
  model_->setColumnCount(int(captions.size()));
  for (size_t i = 0; i < captions.size(); ++i) {
    model_->setHorizontalHeaderItem(int(i), new QStandardItem(captions[i]));
    // Missing and negative widths become 0: three captions with widths {80, -5} give 80, 0 and 0.
    resizeSection(int(i), i < widths.size() ? std::max(0, widths[i]) : 0);
  }
}

int HeaderBar::sectionCount() const { return model_->columnCount(); }

QString HeaderBar::sectionText(int section) const {
  const QStandardItem* it = section >= 0 && section < sectionCount() ? model_->horizontalHeaderItem(section) : nullptr;
  return it ? it->text() : QString();
}

void HeaderBar::setSectionText(int section, const QString& caption) {
  if (section < 0 || section >= sectionCount()) return;
  model_->setHorizontalHeaderItem(section, new QStandardItem(caption));
}

int HeaderBar::sectionWidth(int section) const {
  return section >= 0 && section < sectionCount() ? sectionSize(section) : 0;
}

void HeaderBar::setSectionWidth(int section, int width) {
  if (section < 0 || section >= sectionCount()) return;
  resizeSection(section, std::max(0, width));
}

int HeaderBar::sectionLeft(int section) const {
  // Sections neither move nor hide, so the header's own positions are the running sums of widths.
  if (section <= 0) return 0;
  // An index past the end gives the total width: for widths 50 and 30, section 1 starts at 50 and
  // index 2 gives 80.
  return section < sectionCount() ? sectionPosition(section) : length();
}

void HeaderBar::registerClass() {
  // Repeated calls register the class just once, also from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    registerControlClass(kClassName, [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* h = new HeaderBar(parent);
      connect(h, &QHeaderView::sectionResized, h, [notify] { notify(Notify::Changed); });
      return h;
    });
  });
}

// Null when the item's widget is of another class.
HeaderBar* HeaderBar::of(const DialogItem& item) { return qobject_cast<HeaderBar*>(item.widget()); }

}  // namespace platform
