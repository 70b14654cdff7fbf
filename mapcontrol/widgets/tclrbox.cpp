/*
 * Shows a palette as a grid of cells and keeps one cell selected along with a colour value. Mouse
 * input becomes a cell number through cellAt, a written colour becomes one through nearestCell,
 * and both end in select when the cell is a new one; it stores cell and colour, repaints and
 * raises Onchange. Cells are laid out in palette order; a box on its side swaps the axes in
 * cellRect and cellAt, which must stay each other's inverse.
 */
#include "mapcontrol/widgets/tclrbox.h"

#include <QMouseEvent>

#include <cstdlib>

namespace mapcontrol {

const std::array<uint32_t, 56> Tclrbox::kBigColours = {
    0xFFFFFF, 0xDFDFDF, 0xFF8080, 0xFFC080, 0xFFFF80, 0xC0FF80, 0x80FF80, 0x80FFC0, 0x80FFFF, 0x80C0FF,
    0x8080FF, 0xC080FF, 0xFF80FF, 0xFF80C0, 0xC0C0C0, 0xA1A1A1, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
    0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF, 0x8000FF, 0xFF00FF, 0xFF0080, 0x808080, 0x606060,
    0xC00000, 0xC06000, 0xC0C000, 0x60C000, 0x00C000, 0x00C060, 0x00C0C0, 0x0060C0, 0x0000C0, 0x6000C0,
    0xC000C0, 0xC00060, 0x404040, 0x000000, 0x800000, 0x804000, 0x808000, 0x408000, 0x008000, 0x008040,
    0x008080, 0x004080, 0x000080, 0x400080, 0x800080, 0x800040};

const std::array<uint32_t, 16> Tclrbox::kSmallColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

Tclrbox::Tclrbox(QWidget* parent) : Window(parent) {
  setBackgroundColour(syscolours::btnFace.toQColor());
  // Sixteen pixels a cell plus one for the closing border: (225 - 1) / 14 = 16.
  resize(14 * 16 + 1, 4 * 16 + 1);
}

Tclrbox::~Tclrbox() = default;

uint32_t Tclrbox::cellColour(int cell) const {
  if (cell < 1 || cell > cellCount()) return 0;
  return big_ ? kBigColours[static_cast<size_t>(cell - 1)] : kSmallColours[static_cast<size_t>(cell - 1)];
}

// With the 16 colours, 0x101010 is 48 away from cell 1, the least of all, and since no distance is
// 0 all 16 cells are compared.
int Tclrbox::nearestCell(uint32_t colour, int* compared) const {
  const platform::ColorRef want(colour);
  int best = 1, bestDistance = -1, count = 0;
  for (int cell = 1; cell <= cellCount(); ++cell) {
    ++count;
    const platform::ColorRef c(cellColour(cell));
    const int d = std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                  std::abs(c.blue() - want.blue());
    if (bestDistance < 0 || d < bestDistance) {
      best = cell;
      bestDistance = d;
    }
    if (d == 0) break;
  }
  if (compared) *compared = count;
  return best;
}

// select replaces value_ with the cell's own colour, so the given one survives only if the cell
// was current. With the 16 colours, 0x0000F0 first becomes 0x0000FF; written again it stays
// 0x0000F0.
void Tclrbox::setValue(uint32_t colour) {
  if (colour != value_) value_ = colour;
  const int cell = nearestCell(colour);
  if (cell != current_) select(cell);
}

bool Tclrbox::setCindex(int v) {
  if (v < 0 || v > cellCount()) return false;
  if (v == 0) {
    current_ = 0;
    repaintNow(*this);
    return true;
  }
  if (v != current_) select(v);
  return true;
}

void Tclrbox::select(int cell) {
  current_ = cell;
  value_ = cellColour(cell);
  repaintNow(*this);
  if (Onchange) Onchange(this);
}

void Tclrbox::setOrient(int v) {
  orient_ = v;
  repaintNow(*this);
}

void Tclrbox::setBig(bool on) {
  big_ = on;
  if (current_ > cellCount()) current_ = 0;
  repaintNow(*this);
}

// The minimum of 4 also keeps cellAt from dividing by zero in a tiny box.
int Tclrbox::cellWidth() const { return std::max(4, (width() - 1) / screenColumns()); }

int Tclrbox::cellHeight() const { return std::max(4, (height() - 1) / screenRows()); }

// The extra pixel makes neighbours overlap in one shared border line. At 16 pixels a cell, cell 17
// of the big box is row 1, column 2: its top left is (32, 16), or (16, 32) on its side.
platform::Rect Tclrbox::cellRect(int cell) const {
  const int row = (cell - 1) / columns(), column = (cell - 1) % columns();
  const int sx = orient_ == 1 ? row : column, sy = orient_ == 1 ? column : row;
  const int cw = cellWidth(), ch = cellHeight();
  return {sx * cw, sy * ch, (sx + 1) * cw + 1, (sy + 1) * ch + 1};
}

int Tclrbox::cellAt(int x, int y) const {
  const int sx = std::clamp(x / cellWidth(), 0, screenColumns() - 1);
  const int sy = std::clamp(y / cellHeight(), 0, screenRows() - 1);
  const int column = orient_ == 1 ? sy : sx, row = orient_ == 1 ? sx : sy;
  return column + row * columns() + 1;
}

void Tclrbox::onPaint(platform::Dc& dc, const QRegion&) {
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
  for (int cell = 1; cell <= cellCount(); ++cell) {
    const platform::Rect r = cellRect(cell);
    dc.selectBrush(platform::Brush::solid(platform::ColorRef(cellColour(cell))));
    dc.rectangle(r.left, r.top, r.right, r.bottom);
  }
  // Drawn after all the cells, since a later neighbour would paint over the shared border.
  if (current_ >= 1 && current_ <= cellCount()) {
    const platform::Rect r = cellRect(current_);
    dc.selectBrush(platform::Brush::null());
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::white));
    dc.rectangle(r.left, r.top, r.right, r.bottom);
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
    dc.rectangle(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
}

void Tclrbox::pickAt(const QPointF& at) {
  const int cell = cellAt(static_cast<int>(at.x()), static_cast<int>(at.y()));
  if (cell != current_) select(cell);
}

void Tclrbox::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  pickAt(e->position());
}

void Tclrbox::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) pickAt(e->position());
}

void Tclrbox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  // The last pick comes before onclick, so its handler reads the cell the button was released on.
  pickAt(e->position());
  if (onclick) onclick(this);
}

}  // namespace mapcontrol
