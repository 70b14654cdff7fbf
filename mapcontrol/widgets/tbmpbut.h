#pragma once
// TBmpBut: a grid of picture buttons (`Rows` by `Cols` cells of `Bw` + 4 by `Bh` + 4 pixels),
// each item's picture cut from the `Glyph` strip (`Bcols` by `Brows` cells; item k shows cell
// k mod (Cols x Rows)) and labelled with its string of `Items`. One item is selected
// (`Itemindex`, Onchange on a change) or, with `Toggle`, any set of items is down (`Mask`,
// one bit per item; writing `Itemindex` flips the item's bit and raises nothing).
//
// Input: a press selects the item under the pointer and makes the grid `Sticky` (the selected
// button is drawn sunken from then on); dragging with the button held follows the pointer.
// A `Collapse`d grid shows only the selected button; a press opens it and the release closes
// it again on the item under the pointer. Keys: arrows, Space, Home and End move the selection
// (wrapping over the items), Enter raises OnEnterKey (and flips the current item with Toggle),
// Escape OnEscKey; a key that is an item's accelerator (the character after "&" in its text)
// selects that item; `dialogChar` takes the dialog's accelerator characters.
//
// The item count sizes everything: `Mask` keeps a bit for every item (its value is the first
// 32), and there is an accelerator for every item.
//
// Properties read as `X()` and write as `setX(v)`; events are the public members below.
#include <string>
#include <vector>

#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

enum class talign { ta_left, ta_center, ta_right };

class TBmpBut : public platform::Window {
 public:
  explicit TBmpBut(QWidget* parent = nullptr);
  ~TBmpBut() override;

  // --- published properties
  bool Sticky() const { return sticky_; }
  void setSticky(bool on);
  const platform::Bitmap& Glyph() const { return glyph_; }
  void setGlyph(const platform::Bitmap& glyph);
  int Brows() const { return brows_; }
  void setBrows(int v);
  int Bcols() const { return bcols_; }
  void setBcols(int v);
  int Rows() const { return rows_; }
  void setRows(int v);
  int Cols() const { return cols_; }
  void setCols(int v);
  int Bw() const { return bw_; }
  void setBw(int v);
  int Bh() const { return bh_; }
  void setBh(int v);
  // Bits 0 to 31 of the toggle mask; writing it only works in toggle mode.
  uint32_t Mask() const;
  void setMask(uint32_t mask);
  int Itemindex() const { return itemIndex_; }
  void setItemindex(int v);
  const std::vector<std::string>& Items() const { return items_; }
  void setItems(const std::vector<std::string>& items);
  bool LabelOn() const { return labelOn_; }
  void setLabelOn(bool on);
  bool Groupon() const { return groupOn_; }
  void setGroupon(bool on);
  bool Collapse() const { return collapse_; }
  void setCollapse(bool on);
  bool Toggle() const { return toggle_; }
  void setToggle(bool on);
  talign Alignment() const { return alignment_; }
  void setAlignment(talign a);
  const std::string& Caption() const { return caption_; }
  void setCaption(const std::string& caption);
  bool Tabstop() const { return focusPolicy() != Qt::NoFocus; }
  void setTabstop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

  // --- events
  NotifyEvent Onchange;
  NotifyEvent OnEnter;
  NotifyEvent OnExit;
  NotifyEvent OnEnterKey;
  NotifyEvent OnEscKey;

  // --- for the form and for tests
  // Whether item k is down: its toggle bit, or k == Itemindex without Toggle.
  bool isDown(int k) const;
  // One character per item: the character after its "&", upper-cased, or "*".
  const std::string& accelerators() const { return accelerators_; }
  // The dialog's accelerator character: true when this grid took it (the focus, and the item
  // it names is selected).
  bool dialogChar(char32_t c);
  // The grid area (client area less the group frame) and the cell of item k in it.
  platform::Rect gridArea() const;
  platform::Rect cellRect(int k) const;
  int cellWidth() const { return bw_ + 4; }
  int cellHeight() const { return bh_ + 4; }
  bool dragging() const { return dragging_; }

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onSize(const QSize& size) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int itemCount() const { return static_cast<int>(items_.size()); }
  void rebuildAccelerators();
  void resizeToGrid();
  int topMargin() const;
  int leftMargin() const { return groupOn_ ? 12 : 0; }
  int textHeight() const;
  int itemAt(int x, int y) const;
  void selectKey(int index);
  void paintButton(platform::Dc& dc, const platform::Rect& area, int column, int row, int item, bool down);

  bool sticky_ = false;
  platform::Bitmap glyph_;
  bool hasGlyph_ = false;
  int brows_ = 1, bcols_ = 1, rows_ = 1, cols_ = 1;
  int bw_ = 40, bh_ = 40;
  std::vector<bool> mask_;
  int itemIndex_ = -1;
  std::vector<std::string> items_;
  std::string accelerators_;
  bool labelOn_ = true;
  bool groupOn_ = false;
  bool collapse_ = false;
  bool toggle_ = false;
  talign alignment_ = talign::ta_center;
  std::string caption_;
  bool dragging_ = false;
  bool openAtPress_ = false;
  bool resizing_ = false;
};

}  // namespace mapcontrol
