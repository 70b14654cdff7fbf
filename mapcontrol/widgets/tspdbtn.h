#pragma once
// Tspdbtn: the glyph button of the control's tool bar and dialogs. Flat by default, it shows a
// raised frame while the pointer is over it (from the enter and leave events: nothing polls).
// `Mode` None: one picture, OnClick at every release (wherever the pointer is). The spin modes
// (Horiz, Vert, Diag) split the button in two parts, left or top or upper-left first: a press
// on a part fires OnUpclick (first) or OnDnclick (second) at once and, with `Rep`, again 400 ms
// after the press and every 100 ms while held (see HoldRepeat); a press exactly on the split
// selects nothing and fires nothing. In the spin modes the glyph holds three pictures side by
// side: released, first part pressed, second part pressed (spinGlyphStrip draws such strips).
// A right press fires OnRclick.
//
// Properties read as `X()` and write as `setX(v)`; events are the public members below.
#include <string>

#include "mapcontrol/widgets/holdrepeat.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

enum class Tspmode { None, Horiz, Vert, Diag };

class Tspdbtn : public platform::Window {
 public:
  explicit Tspdbtn(QWidget* parent = nullptr);
  ~Tspdbtn() override;

  // --- published properties
  platform::ColorRef Color() const { return colour_; }
  void setColor(platform::ColorRef c);
  bool Flat() const { return flat_; }
  void setFlat(bool on);
  const platform::Bitmap& Glyph() const { return glyph_; }
  void setGlyph(const platform::Bitmap& glyph);
  bool Rep() const { return rep_; }
  void setRep(bool on);
  const std::string& Caption() const { return caption_; }  // kept, not drawn
  void setCaption(const std::string& caption);
  Tspmode Mode() const { return mode_; }
  void setMode(Tspmode mode);

  // --- events
  NotifyEvent OnClick;
  NotifyEvent OnRclick;
  NotifyEvent OnUpclick;
  NotifyEvent OnDnclick;

  // --- state, for tests
  bool pressed() const { return pressed_; }
  bool hovered() const { return hover_; }
  int pressedPart() const { return part_; }
  const HoldRepeat& repeat() const { return repeat_; }

  // The frame kinds: 0 sunken (grey and white), 1 pressed (black and white), 2 raised (white and
  // grey, with a black shadow unless drawn as the hover look).
  static void drawFrame(platform::Dc& dc, platform::Rect r, int kind, bool hoverLook);

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onTimer(int id) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  static constexpr int kRepeatTimer = 1;
  void fireSpin();

  platform::ColorRef colour_ = syscolours::window;
  bool flat_ = true;
  platform::Bitmap glyph_;
  bool rep_ = false;
  std::string caption_;
  Tspmode mode_ = Tspmode::None;
  bool pressed_ = false;
  bool hover_ = false;
  int part_ = 0;
  HoldRepeat repeat_;
};

}  // namespace mapcontrol
