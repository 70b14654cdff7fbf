/*
 * Paints nearly the whole about box by hand; only the OK button is a real control, made from a
 * dialog template. The constructor fixes the size and formats the version line once, onInitDialog
 * puts the button in place, and onPaint draws the picture, the text column and the notice from the
 * same rectangle helpers. The mouse handlers share dragging_, dragStart_ and windowStart_: a press
 * on the notice fills them, moves read them and the release clears the flag.
 */
#include "mapcontrol/control/tdefaultabout.h"

#include <QMouseEvent>

#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

constexpr int kPanelWidth = 150;   // the picture's panel
constexpr int kNoticeHeight = 20;  // the bottom strip

platform::DialogTemplate aboutTemplate() {
  platform::DialogTemplate t;
  t.caption = QStringLiteral("About");
  t.fontName = QStringLiteral("MS Sans Serif");
  t.fontPoints = 8;
  // The size here is provisional: onInitDialog finds the button by this id and gives it the pixel
  // rectangle of okButtonRect.
  t.controls.push_back({platform::kIdOk, platform::ControlKind::PushButton, QStringLiteral("OK"),
                        platform::kStyleDefault, QRect(0, 0, 50, 14)});
  return t;
}

platform::Font aboutFont(const char* face, int height, bool bold) {
  platform::Font f;
  f.face = face;
  f.height = height;
  f.weight = bold ? 700 : 400;
  return f;
}

}  // namespace

TDefaultAbout::TDefaultAbout(FileVersion version, QWidget* parent)
    : Dialog(aboutTemplate(), parent),
      versionLine_(formatVersionLine(version.mostSignificant(), version.leastSignificant())) {
  // All positions are worked out from kWidth and kHeight, so the window must keep this size.
  setFixedSize(kWidth, kHeight);
  setBackgroundColour(syscolours::btnFace.toQColor());
}

TDefaultAbout::~TDefaultAbout() = default;

std::string TDefaultAbout::formatVersionLine(uint32_t mostSignificant, uint32_t leastSignificant) {
  // Only the low half of leastSignificant is read. A minor part of 10 prints as "0A", since every
  // part is hexadecimal.
  return platform::cformat("Ver: %X.%02X.%02X", unsigned(mostSignificant >> 16), unsigned(mostSignificant & 0xFFFF),
                           unsigned(leastSignificant & 0xFFFF));
}

platform::Rect TDefaultAbout::pictureRect() { return {0, 0, kPanelWidth, kHeight - kNoticeHeight}; }

platform::Rect TDefaultAbout::noticeRect() { return {0, kHeight - kNoticeHeight, kWidth, kHeight}; }

QRect TDefaultAbout::okButtonRect() {
  // (150 + 411) / 2 gives 280, so the button runs from x 243 for 75 pixels; onPaint centres its
  // text on the same x.
  const int centre = (kPanelWidth + kWidth) / 2;
  return QRect(centre - 37, 100, 75, 25);
}

bool TDefaultAbout::onInitDialog() {
  if (QWidget* ok = item(platform::kIdOk).widget()) ok->setGeometry(okButtonRect());
  return Dialog::onInitDialog();
}

void TDefaultAbout::onPaint(platform::Dc& dc, const QRegion&) {
  using namespace syscolours;
  // Drawn at the first paint and kept for later boxes.
  static const platform::Bitmap picture = aboutPicture(kPanelWidth, kHeight - kNoticeHeight);
  platform::PainterDc source;
  source.selectBitmap(picture);
  const platform::Rect p = pictureRect();
  dc.bitBlt(p.left, p.top, p.width(), p.height(), source, 0, 0, platform::BlitOp::SrcCopy);

  const int centre = (kPanelWidth + kWidth) / 2;
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  dc.setTextColour(black);
  dc.selectFont(aboutFont("Arial", -19, true));
  dc.textOut(centre, 10, "Geodrel40.OCX");
  dc.selectFont(aboutFont("MS Sans Serif", -11, true));
  dc.textOut(centre, 40, "Kelvane Control");
  dc.selectFont(aboutFont("MS Sans Serif", -11, false));
  dc.textOut(centre, 58, versionLine_);
  dc.textOut(centre, 76, std::string("Created: ") + kControlCreated);

  const platform::Rect n = noticeRect();
  dc.fillRect(n, platform::Brush::solid(activeCaption));
  dc.selectFont(aboutFont("MS Sans Serif", -11, true));
  dc.setTextColour(white);
  // The alignment stays set on the device context, so the centring used above must be undone
  // before the notice is written.
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(n.left + 8, n.top + 3, kNotice);
}

// A press on the notice drags the box, as its caption bar would.
void TDefaultAbout::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (e->button() != Qt::LeftButton || !noticeRect().contains(at.x(), at.y())) {
    Dialog::mousePressEvent(e);
    return;
  }
  dragging_ = true;
  // Screen coordinates are needed, because client coordinates shift as the window moves under the
  // pointer.
  dragStart_ = e->globalPosition().toPoint();
  windowStart_ = pos();
}

void TDefaultAbout::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // Measured from the press, not from the last move: a window at 400,200 goes to 420,210 once the
  // pointer is 20 right and 10 down.
  move(windowStart_ + (e->globalPosition().toPoint() - dragStart_));
}

void TDefaultAbout::mouseReleaseEvent(QMouseEvent* e) {
  if (dragging_ && e->button() == Qt::LeftButton) {
    move(windowStart_ + (e->globalPosition().toPoint() - dragStart_));
    dragging_ = false;
  }
}

int ShowAboutBox() {
  TDefaultAbout box;
  return box.runModal();
}

}  // namespace mapcontrol
