#pragma once
// TDefaultAbout: the control's about box (caption "About", 411 by 158 pixels, centred on the
// screen): our own street-map picture on the left; on the right "Geodrel40.OCX", "Kelvane
// Control", the version line, the making date and an OK button; along the bottom a one-line
// notice in white on the caption colour, by which the box can be dragged.
//
// The version line is "Ver: " and the major part in hexadecimal, the minor and the build part
// in hexadecimal with at least two digits: 4.0.0.3 reads "Ver: 4.00.03", 4.0.0.18
// "Ver: 4.00.12" (the release part is not shown).
//
// `ShowAboutBox` creates the box without an owner, runs it modally and frees it; the control's
// Aboutbox member, its ExecAbout, the tool bar's help button and the Screen page call it.
#include <cstdint>
#include <string>

#include <QPoint>

#include "mapcontrol/control/controlversion.h"
#include "platform/draw/gdigeometry.h"
#include "platform/gui/dialog.h"

namespace mapcontrol {

class TDefaultAbout : public platform::Dialog {
 public:
  static constexpr int kWidth = 411;
  static constexpr int kHeight = 158;
  static constexpr const char* kNotice = "Street maps for the Quorix tracking suite";

  explicit TDefaultAbout(FileVersion version = kControlFileVersion, QWidget* parent = nullptr);
  ~TDefaultAbout() override;

  static std::string formatVersionLine(uint32_t mostSignificant, uint32_t leastSignificant);
  const std::string& versionLine() const { return versionLine_; }
  // Where the parts sit in the client area.
  static platform::Rect pictureRect();
  static platform::Rect noticeRect();
  static QRect okButtonRect();

 protected:
  bool onInitDialog() override;
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::string versionLine_;
  bool dragging_ = false;
  QPoint dragStart_;   // the pointer at the press, in screen pixels
  QPoint windowStart_;  // the window's top-left then
};

// Shows the about box modally; returns how it ended (the OK button's id).
int ShowAboutBox();

}  // namespace mapcontrol
