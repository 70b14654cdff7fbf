#pragma once
// Rows of a list box or list view drawn by their owner. A list with kStyleOwnerDrawFixed asks the
// measure handler once (row 0) for the height of every row; with kStyleOwnerDrawVariable it asks
// for each row. The draw handler gets a device context whose logical units are the list's own
// pixels, so `rect` can be drawn into as it stands.
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

namespace platform {

class Dc;

struct DrawItemInfo {
  int index = -1;        // the row
  QRect rect;            // the row's rectangle in the list's pixels
  bool selected = false;
  bool focused = false;
  bool enabled = true;
};

using DrawItemHandler = std::function<void(Dc& dc, const DrawItemInfo& item)>;
using MeasureItemHandler = std::function<int(int index)>;  // the row's height in pixels

// The delegate behind an owner-drawn list (made by the dialog's control set).
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(bool variable, QObject* parent) : QStyledItemDelegate(parent), variable_(variable) {}
  void setDrawHandler(DrawItemHandler h) { draw_ = std::move(h); }
  void setMeasureHandler(MeasureItemHandler h) { measure_ = std::move(h); }
  bool variable() const { return variable_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool variable_;
  DrawItemHandler draw_;
  MeasureItemHandler measure_;
};

}  // namespace platform
