#pragma once
// Tclrbox: a box of colour cells from which one colour is picked: 56 cells in 4 rows of 14
// (`Big`) or 16 cells in 2 rows of 8; `Orient` 1 turns the box on its side. Cells are numbered
// from 1 (`Cindex`; 0 is no cell).
//
// `value` is a colour reference ($00BBGGRR). Writing it selects the cell nearest to it (least
// sum of the red, green and blue differences; the first cell wins a tie, an exact match ends the
// search); when that cell was not selected before, `value` becomes the cell's colour and
// Onchange fires; when it already was, `value` keeps the colour given and nothing fires.
// A press, a drag with the button held and the release pick the cell under the pointer the
// same way (Onchange once per new cell; `onclick` at the release).
//
// `Cindex` takes 0 (no cell: the selection frame goes, `value` stays) or a cell number of the
// current size; anything else is refused (false). Switching `Big` off clears a selection beyond
// the 16 cells.
//
// Properties read as `X()` and write as `setX(v)`; events are the public members below.
#include <array>
#include <cstdint>

#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class Tclrbox : public platform::Window {
 public:
  static const std::array<uint32_t, 56> kBigColours;
  static const std::array<uint32_t, 16> kSmallColours;

  explicit Tclrbox(QWidget* parent = nullptr);
  ~Tclrbox() override;

  // --- published properties
  int Cindex() const { return current_; }
  bool setCindex(int v);
  uint32_t value() const { return value_; }
  void setValue(uint32_t colour);
  int Orient() const { return orient_; }
  void setOrient(int v);
  bool Big() const { return big_; }
  void setBig(bool on);

  // --- events
  NotifyEvent onclick;
  NotifyEvent Onchange;

  // --- for the form and for tests
  int cellCount() const { return big_ ? 56 : 16; }
  uint32_t cellColour(int cell) const;  // 1-based
  // The cell nearest to a colour and the number of cells the search compared.
  int nearestCell(uint32_t colour, int* compared = nullptr) const;
  // The cell at a point of the box (clamped into the grid) and a cell's rectangle on the screen.
  int cellAt(int x, int y) const;
  platform::Rect cellRect(int cell) const;
  // (width - 1) div the columns on the screen, (height - 1) div the rows, each at least 4.
  int cellWidth() const;
  int cellHeight() const;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int columns() const { return big_ ? 14 : 8; }
  int rows() const { return big_ ? 4 : 2; }
  int screenColumns() const { return orient_ == 1 ? rows() : columns(); }
  int screenRows() const { return orient_ == 1 ? columns() : rows(); }
  void select(int cell);
  void pickAt(const QPointF& at);

  uint32_t value_ = 0;
  int current_ = 0;
  int orient_ = 0;
  bool big_ = true;
  bool dragging_ = false;
};

}  // namespace mapcontrol
