#pragma once
// SpeedButton: the plain glyph button that panels put in their caption bars (the close and
// anchor buttons of tsizer). Raised, sunken while held or while down; the glyph is centred and
// copied with its bottom-left pixel's colour as the transparent colour. With a group index it is
// a two-state button: a click puts it down (and its group's other buttons up), and with
// AllowAllUp a click on a down button lets it up again. OnClick fires on a release over it.
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class SpeedButton : public platform::Window {
 public:
  explicit SpeedButton(QWidget* parent = nullptr);
  ~SpeedButton() override;

  const platform::Bitmap& glyph() const { return glyph_; }
  void setGlyph(const platform::Bitmap& glyph);
  int groupIndex() const { return group_; }
  void setGroupIndex(int group) { group_ = group; }
  bool allowAllUp() const { return allowAllUp_; }
  void setAllowAllUp(bool on) { allowAllUp_ = on; }
  bool down() const { return down_; }
  void setDown(bool down);

  NotifyEvent OnClick;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  platform::Bitmap glyph_;
  int group_ = 0;
  bool allowAllUp_ = false;
  bool down_ = false;
  bool held_ = false;
  bool inside_ = false;
};

}  // namespace mapcontrol
