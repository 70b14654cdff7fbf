#pragma once
// tsizer: the side panel that holds the docked route panel and the routing pages. It can carry
// a navy caption bar (`Caption`; empty: none) with a close button (OnSpclose) and, once it has
// a picture (`Bmp`), an anchor button that toggles (`Anchor`, OnSpAnchor); `Edge` chooses bevel
// lines (bit 1 top, 2 right, 4 bottom, 8 left; 15 with a caption: the full outline). `Cap` makes
// the whole panel one bar of the caption height whose speed-button children line up from the
// right.
//
// Resizing: with `Aedge` bit 2 a press within 8 pixels of the right border, with bit 4 within 8
// pixels of the bottom border (the bottom wins when both apply), starts a drag; a checkered
// rubber band (a small window over the panel's window) follows the pointer, and the release
// sets the width or height to the start plus the pointer's travel (never below 0). `Aedge` 15
// turns resizing off; then OnMouseDown fires only for presses on the caption bar (owners move
// their windows with it). A double click raises OnHdClick.
//
// `ClientRect` is where children go (the borders, and the caption bar, left out); the panel's
// contents margins follow it so that a Qt layout inside keeps to it as well.
//
// Properties read as `X()` and write as `setX(v)`; events are the public members below.
#include <QPointer>

#include <functional>
#include <string>

#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class SpeedButton;

class tsizer : public platform::Window {
 public:
  // The height of a window's caption bar, the panel's height in caption mode.
  static constexpr int kCaptionHeight = 18;

  explicit tsizer(QWidget* parent = nullptr);
  ~tsizer() override;

  // --- published properties
  int Aedge() const { return aedge_; }
  void setAedge(int v) { aedge_ = v; }
  const std::string& Caption() const { return caption_; }
  void setCaption(const std::string& caption);
  bool Cap() const { return cap_; }
  void setCap(bool on);
  int Bw() const { return bw_; }
  void setBw(int v);
  int Edge() const { return edge_; }
  void setEdge(int v);
  const platform::Bitmap& Bmp() const;
  void setBmp(const platform::Bitmap& picture);
  bool Anchor() const;
  void setAnchor(bool down);
  const platform::Font& TextFont() const { return font_; }
  void setTextFont(const platform::Font& font);

  // --- events
  MouseEvent OnMouseDown;
  MouseEvent OnMouseMove;
  MouseEvent Onmouseup;
  NotifyEvent Onresize;
  std::function<void()> OnHdClick;
  NotifyEvent OnSpclose;
  NotifyEvent OnSpAnchor;

  // --- layout and state
  platform::Rect ClientRect() const;
  platform::Rect captionRect() const { return captionRect_; }
  SpeedButton* closeButton() const { return close_; }
  SpeedButton* anchorButton() const { return anchor_; }
  bool dragging() const { return dragging_; }
  // 0 none, 2 the right border, 3 the bottom border.
  int dragMode() const { return mode_; }
  // The rubber band while it shows (in the coordinates of the window it is drawn over).
  QWidget* band() const;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onSize(const QSize& size) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  class Band;

  void layOutButtons();
  void updateMargins();
  int textHeight() const;
  void showBand(int offset);

  int aedge_ = 15;
  std::string caption_;
  bool cap_ = false;
  int bw_ = 1;
  int edge_ = 15;
  platform::Font font_ = controlFont();
  SpeedButton* close_ = nullptr;
  SpeedButton* anchor_ = nullptr;
  bool dragging_ = false;
  int mode_ = 0;
  int startWidth_ = 0, startHeight_ = 0, startX_ = 0, startY_ = 0;
  int lastX_ = 0, lastY_ = 0;
  platform::Rect captionRect_;
  bool noBar_ = true;
  // A child of the panel's window, which may delete it first; or a window of its own.
  QPointer<Band> band_;
};

}  // namespace mapcontrol
