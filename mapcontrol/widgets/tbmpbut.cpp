/*
 * Draws and runs a grid of buttons in which one item is selected, or several are held down. Mouse,
 * keys and dialog characters are turned into an item index, and setItemindex applies it: it flips
 * a bit in toggle mode, or moves the selection and raises Onchange. Setters that alter the grid's
 * measure call resizeToGrid, since the control's size follows from its cells and margins. Painting
 * and hit testing both start from gridArea and must keep the same cell arithmetic.
 */
#include "mapcontrol/widgets/tbmpbut.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>

#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"

namespace mapcontrol {
namespace {

using platform::ColorRef;

// A modulo that stays in 0..n-1 for negative left sides too.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// Upper-casing can lengthen a character: "ß" becomes "SS", of which the first S is kept. One code
// point in, one out, is what keeps the accelerators aligned with the items.
char32_t upper(char32_t c) {
  const QString s = QString::fromUcs4(&c, 1).toUpper();
  return s.isEmpty() ? c : s.toUcs4().value(0, c);
}

}  // namespace

TBmpBut::TBmpBut(QWidget* parent) : Window(parent) {
  setBackgroundColour(syscolours::btnFace.toQColor());
  setFocusPolicy(Qt::ClickFocus);
  resizeToGrid();
}

TBmpBut::~TBmpBut() = default;

// --- properties

void TBmpBut::setSticky(bool on) {
  sticky_ = on;
  repaintNow(*this);
}

void TBmpBut::setGlyph(const platform::Bitmap& glyph) {
  glyph_ = glyph.isNull() ? glyph : glyph.clone();
  hasGlyph_ = !glyph_.isNull() && glyph_.width() > 1;
  repaintNow(*this);
}

void TBmpBut::setBrows(int v) {
  brows_ = v < 1 ? 1 : v;
  repaintNow(*this);
}

void TBmpBut::setBcols(int v) {
  bcols_ = v < 1 ? 1 : v;
  repaintNow(*this);
}

void TBmpBut::setRows(int v) {
  rows_ = v < 1 ? 1 : v;
  resizeToGrid();
  repaintNow(*this);
}

void TBmpBut::setCols(int v) {
  cols_ = v < 1 ? 1 : v;
  resizeToGrid();
  repaintNow(*this);
}

void TBmpBut::setBw(int v) {
  bw_ = v <= 0 ? 8 : v;
  resizeToGrid();
  repaintNow(*this);
}

void TBmpBut::setBh(int v) {
  bh_ = v <= 0 ? 8 : v;
  resizeToGrid();
  repaintNow(*this);
}

uint32_t TBmpBut::Mask() const {
  uint32_t m = 0;
  for (size_t k = 0; k < mask_.size() && k < 32; ++k) {
    if (mask_[k]) m |= uint32_t(1) << k;
  }
  return m;
}

void TBmpBut::setMask(uint32_t mask) {
  if (!toggle_ || mask == Mask()) return;
  if (mask_.size() < 32) mask_.resize(32, false);
  for (size_t k = 0; k < 32; ++k) mask_[k] = (mask >> k) & 1u;
  repaintNow(*this);
}

bool TBmpBut::isDown(int k) const {
  if (k < 0) return false;
  if (toggle_) return static_cast<size_t>(k) < mask_.size() && mask_[static_cast<size_t>(k)];
  return k == itemIndex_;
}

// In toggle mode each call flips, so passing the same index twice restores the bit, and mask_
// grows to reach the index. A negative index is stored without touching a bit. Otherwise an
// unchanged index returns early, which keeps a drag inside one cell from raising Onchange again.
void TBmpBut::setItemindex(int v) {
  if (toggle_) {
    if (v >= 0) {
      if (mask_.size() <= static_cast<size_t>(v)) mask_.resize(static_cast<size_t>(v) + 1, false);
      mask_[static_cast<size_t>(v)] = !mask_[static_cast<size_t>(v)];
    }
    itemIndex_ = v;
    repaintNow(*this);
    return;
  }
  if (v == itemIndex_) return;
  itemIndex_ = v;
  repaintNow(*this);
  if (Onchange) Onchange(this);
}

void TBmpBut::setItems(const std::vector<std::string>& items) {
  items_ = items;
  rebuildAccelerators();
  repaintNow(*this);
}

// Items without a marked character get "*", which holds their place, so a position in the string
// is an item index. For "Cut && &Paste" the double ampersand is stepped over and P is stored; a
// lone "&" at the end has no character after it and leaves "*".
void TBmpBut::rebuildAccelerators() {
  accelerators_.clear();
  for (const std::string& item : items_) {
    const std::u32string text = QString::fromStdString(item).toStdU32String();
    char32_t found = U'*';
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != U'&') continue;
      if (text[i + 1] == U'&') {  // "&&" is an ampersand shown as such
        ++i;
        continue;
      }
      found = upper(text[i + 1]);
      break;
    }
    accelerators_ += QString::fromStdU32String(std::u32string(1, found)).toStdString();
  }
}

void TBmpBut::setLabelOn(bool on) {
  labelOn_ = on;
  repaintNow(*this);
}

void TBmpBut::setGroupon(bool on) {
  groupOn_ = on;
  resizeToGrid();
  repaintNow(*this);
}

void TBmpBut::setCollapse(bool on) {
  collapse_ = on;
  resizeToGrid();
  repaintNow(*this);
}

void TBmpBut::setToggle(bool on) {
  toggle_ = on;
  repaintNow(*this);
}

void TBmpBut::setAlignment(talign a) {
  alignment_ = a;
  repaintNow(*this);
}

void TBmpBut::setCaption(const std::string& caption) {
  caption_ = caption;
  repaintNow(*this);
}

// --- geometry

int TBmpBut::textHeight() const {
  platform::PainterDc dc;
  dc.selectFont(controlFont());
  return dc.textExtent("Ag").height;
}

int TBmpBut::topMargin() const { return groupOn_ ? textHeight() + 8 : 0; }

// With the default 40 by 40 buttons a single cell asks for 44 + 1 = 45 pixels each way, the extra
// one closing the grid's border. resize can lead back here through onSize, and resizing_ stops
// that second entry.
void TBmpBut::resizeToGrid() {
  const int columns = collapse_ ? 1 : cols_, rowCount = collapse_ ? 1 : rows_;
  const QSize wanted(columns * cellWidth() + leftMargin() + 1, rowCount * cellHeight() + 1 + topMargin());
  if (size() == wanted || resizing_) return;
  resizing_ = true;
  resize(wanted);
  resizing_ = false;
}

void TBmpBut::onSize(const QSize&) { resizeToGrid(); }

platform::Rect TBmpBut::gridArea() const {
  platform::Rect area = clientRectOf(*this);
  if (groupOn_) {
    const int th = textHeight();
    // Inside the group frame, which starts half a text line down, with the grid below the caption.
    area = {area.left + 5, th / 2 + 4, area.right - 4, area.bottom - 4};
    // The two steps add up to one text height: for th = 16 the top goes to 12, then 4 more to 16.
    area.top += th - th / 2 - 4;
  }
  return area;
}

platform::Rect TBmpBut::cellRect(int k) const {
  const platform::Rect area = gridArea();
  const int column = collapse_ ? 0 : k % cols_, row = collapse_ ? 0 : k / cols_;
  const int x = area.left + column * cellWidth() + 1, y = area.top + row * cellHeight() + 1;
  return {x, y, x + cellWidth() - 1, y + cellHeight() - 1};
}

// Points left of or above the grid are refused before dividing, because integer division would
// round -1 / 44 to 0 and report the first column. Cells beyond the last item give -1 too.
// Collapsed, the one cell stands for the selected item, or item 0 when none is selected.
int TBmpBut::itemAt(int x, int y) const {
  const platform::Rect area = gridArea();
  if (x < area.left || y < area.top) return -1;
  const int column = (x - area.left) / cellWidth(), row = (y - area.top) / cellHeight();
  const int columns = collapse_ ? 1 : cols_, rowCount = collapse_ ? 1 : rows_;
  if (column >= columns || row >= rowCount) return -1;
  const int k = collapse_ ? std::max(itemIndex_, 0) : row * cols_ + column;
  return k < itemCount() ? k : -1;
}

// --- painting

void TBmpBut::onPaint(platform::Dc& dc, const QRegion&) {
  const platform::Rect area = gridArea();
  dc.selectFont(controlFont());
  if (groupOn_) {
    const int th = textHeight();
    const int top = th / 2;
    dc.selectBrush(platform::Brush::null());
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::btnShadow));
    dc.rectangle(0, top, width() - 1, height() - 1);
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::white));
    dc.rectangle(1, top + 1, width(), height());
    if (!caption_.empty()) {
      dc.setBackgroundMode(platform::BackgroundMode::Opaque);
      dc.setBackgroundColour(syscolours::btnFace);
      dc.setTextColour(hasFocus() ? syscolours::blue : syscolours::black);
      drawMnemonicText(dc, 8, 0, caption_, platform::textalign::Left);
    }
  }
  const int columns = collapse_ ? 1 : cols_, rowCount = collapse_ ? 1 : rows_;
  dc.selectBrush(platform::Brush::null());
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
  dc.rectangle(area.left, area.top, area.left + columns * cellWidth() + 1, area.top + rowCount * cellHeight() + 1);
  if (collapse_) {
    paintButton(dc, area, 0, 0, itemIndex_ < 0 ? 0 : itemIndex_, false);
    return;
  }
  for (int k = 0; k < rows_ * cols_; ++k) paintButton(dc, area, k % cols_, k / cols_, k, isDown(k));
}

void TBmpBut::paintButton(platform::Dc& dc, const platform::Rect& area, int column, int row, int item, bool down) {
  const int cw = cellWidth(), ch = cellHeight();
  const int x0 = area.left + column * cw + 1, y0 = area.top + row * ch + 1;
  const int x1 = x0 + cw - 1, y1 = y0 + ch - 1;  // exclusive
  const bool sunken = down && sticky_;
  dc.fillRect({x0, y0, x1, y1}, platform::Brush::solid(sunken ? syscolours::btnShadow : syscolours::btnFace));
  drawEdges(dc, x0, y0, x1 - 1, y1 - 1, sunken ? syscolours::btnShadow : syscolours::white,
            sunken ? syscolours::white : syscolours::btnShadow);
  // These lines lie just outside the face and separate it from the next cell: with 44-pixel cells
  // column 0 fills x 1 to 43, the line is at 44 and column 1 starts at 45.
  drawLine(dc, x0, y1, x1 + 1, y1, syscolours::black);
  drawLine(dc, x1, y0, x1, y1, syscolours::black);

  if (hasGlyph_) {
    const int gw = glyph_.width() / bcols_, gh = glyph_.height() / brows_;
    // The modulo uses the open grid's size even when collapsed, so an item keeps its picture. With
    // 4 strip columns, picture 6 is cut from column 2 of row 1, both counted from 0.
    const int picture = item % (cols_ * rows_);
    const int sx = (picture % bcols_) * gw, sy = (picture / bcols_) * gh;
    const int px = x0 + (x1 - x0 - gw) / 2, py = y0 + 2;
    const int ph = std::min(gh, y1 - 2 - py);
    if (gw > 0 && ph > 0 && sx + gw <= glyph_.width() && sy + gh <= glyph_.height()) {
      platform::PainterDc source;
      source.selectBitmap(glyph_);
      dc.transparentBlt(px, py, gw, ph, source, sx, sy, gw, ph, syscolours::btnFace);
    }
  }

  if (labelOn_ && item >= 0 && item < itemCount()) {
    const std::string& text = items_[static_cast<size_t>(item)];
    dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    dc.setTextColour(!down ? syscolours::black : sticky_ ? syscolours::blue : syscolours::white);
    const platform::Size extent = dc.textExtent(withoutMnemonic(text));
    const int top = y1 - 22, bottom = y1 - 2;
    const int ty = top + (bottom - top - extent.height) / 2;
    // The clip confines a long label to the 20-pixel band at the button's foot; without the
    // restore it would also cut off the buttons painted after this one.
    const int level = dc.save();
    dc.intersectClipRect({x0, top, x1, bottom});
    switch (alignment_) {
      case talign::ta_left:
        drawMnemonicText(dc, x0 + 4, ty, text, platform::textalign::Left);
        break;
      case talign::ta_center:
        drawMnemonicText(dc, (x0 + x1) / 2, ty, text, platform::textalign::Centre);
        break;
      case talign::ta_right:
        drawMnemonicText(dc, x1, ty, text, platform::textalign::Right);
        break;
    }
    dc.restore(level);
  }
}

// --- input

void TBmpBut::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  // The grid is opened before the hit test, so the point is matched against the full set of cells.
  // openAtPress_ records the earlier state for the release, which folds back only a grid that this
  // press opened.
  if (collapse_) {
    setCollapse(false);
    openAtPress_ = false;
  } else {
    openAtPress_ = true;
  }
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  if (!gridArea().contains(x, y)) return;
  sticky_ = true;
  if (const int k = itemAt(x, y); k >= 0) setItemindex(k);
  // setItemindex returns without painting when the item was already selected, yet sticky_ may just
  // have changed how it looks.
  repaintNow(*this);
  dragging_ = true;
  platform::beep();
}

void TBmpBut::mouseMoveEvent(QMouseEvent* e) {
  // In toggle mode each selection is a flip, so following the pointer would keep switching bits on
  // and off.
  if (!dragging_ || toggle_) return;
  const int k = itemAt(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
  if (k >= 0) setItemindex(k);
}

void TBmpBut::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (dragging_ && !openAtPress_) setCollapse(true);
  dragging_ = false;
}

void TBmpBut::selectKey(int index) { setItemindex(index); }

void TBmpBut::keyPressEvent(QKeyEvent* e) {
  const int n = itemCount();
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (toggle_) setItemindex(itemIndex_);
      if (OnEnterKey) OnEnterKey(this);
      e->accept();
      return;
    case Qt::Key_Escape:
      if (OnEscKey) OnEscKey(this);
      e->ignore();  // the dialog's Cancel still sees it
      return;
    case Qt::Key_Space:
    case Qt::Key_Down:
      // The n > 0 test guards wrap's modulo against zero. With 7 items in 3 columns, Down from
      // item 5 gives 8 mod 7 = 1, and Up from 1 returns to 5.
      if (n > 0) selectKey(wrap(itemIndex_ + cols_, n));
      e->accept();
      return;
    case Qt::Key_Up:
      if (n > 0) selectKey(wrap(n + itemIndex_ - cols_, n));
      e->accept();
      return;
    case Qt::Key_Left:
      if (n > 0) selectKey(wrap(itemIndex_ + n - 1, n));
      e->accept();
      return;
    case Qt::Key_Right:
      if (n > 0) selectKey(wrap(itemIndex_ + n + 1, n));
      e->accept();
      return;
    case Qt::Key_Home:
      if (n > 0) selectKey(0);
      e->accept();
      return;
    case Qt::Key_End:
      if (n > 0) selectKey(n - 1);
      e->accept();
      return;
    default:
      break;
  }
  const std::u32string typed = e->text().toStdU32String();
  if (typed.empty() || typed[0] < 0x20) {
    Window::keyPressEvent(e);
    return;
  }
  const char32_t key = upper(typed[0]);
  const std::u32string accels = QString::fromStdString(accelerators_).toStdU32String();
  // The search starts at the first item, so of several items sharing a character the first is
  // selected. The "*" placeholder must not match a typed asterisk.
  for (size_t p = 0; p < accels.size(); ++p) {
    if (accels[p] == key && key != U'*') {
      selectKey(static_cast<int>(p));
      break;
    }
  }
  platform::beep();  // every typed character beeps, a matching accelerator included
  e->accept();
}

bool TBmpBut::dialogChar(char32_t c) {
  if (!isEnabled() || !isVisible() || focusPolicy() == Qt::NoFocus) return false;
  const char32_t key = upper(c);
  // The caption's character moves only the focus and leaves the selection alone; with the focus
  // already here it is skipped, and the items are searched directly.
  if (!hasFocus()) {
    const std::u32string caption = QString::fromStdString(caption_).toStdU32String();
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
      if (caption[i] == U'&' && caption[i + 1] != U'&' && upper(caption[i + 1]) == key) {
        setFocus(Qt::ShortcutFocusReason);
        return true;
      }
      if (caption[i] == U'&') ++i;
    }
  }
  const std::u32string accels = QString::fromStdString(accelerators_).toStdU32String();
  const int n = static_cast<int>(accels.size());
  // Starting after the current item makes repeated presses cycle through items that share a
  // character; the last step, n, comes back to the current item itself.
  for (int step = 1; step <= n; ++step) {
    const int k = wrap(itemIndex_ + step, n);
    if (accels[static_cast<size_t>(k)] == key && key != U'*') {
      setFocus(Qt::ShortcutFocusReason);
      setItemindex(k);
      return true;
    }
  }
  return false;
}

void TBmpBut::focusInEvent(QFocusEvent* e) {
  Window::focusInEvent(e);
  // The group caption's colour depends on the focus.
  repaintNow(*this);
  if (OnEnter) OnEnter(this);
}

void TBmpBut::focusOutEvent(QFocusEvent* e) {
  Window::focusOutEvent(e);
  repaintNow(*this);
  if (OnExit) OnExit(this);
}

}  // namespace mapcontrol
