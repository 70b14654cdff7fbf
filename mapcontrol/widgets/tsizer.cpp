/*
 * Runs a panel whose right and bottom borders can be dragged, with an optional caption strip, or a
 * bar of fixed height in caption mode. A press chooses the resize mode, moves shift only a rubber
 * band, and the release applies the new size. onSize then refreshes the margins, places the
 * buttons and tells the owner. Painting also keeps state: it records captionRect_ for the press
 * handler and shows or hides the close button, so both follow a caption change only after a
 * repaint.
 */
#include "mapcontrol/widgets/tsizer.h"

#include <QMouseEvent>

#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"

namespace mapcontrol {
namespace {

constexpr int kGrip = 8;        // a press this close to an active border starts a resize
constexpr int kGlyphSize = 10;

// Every other pixel set, shifted by one from row to row.
platform::Brush checkerBrush() {
  // Built at the first call and shared afterwards. The even tile size lets the pattern continue
  // without a seam from one tile to the next.
  static const platform::Brush brush = [] {
    platform::Bitmap bits = platform::Bitmap::create(8, 8, platform::Bitmap::Format::Mono);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) bits.setIndex(x, y, (x + y) % 2);
    }
    return platform::Brush::pattern(bits);
  }();
  return brush;
}

}  // namespace

// The rubber band of a resize: a small window over the panel's window, shown while dragging.
class tsizer::Band : public platform::Window {
 public:
  explicit Band(QWidget* host)
      : Window(host, host ? Qt::Widget : Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void onPaint(platform::Dc& dc, const QRegion&) override {
    // A one-bit pattern has no colours of its own and takes them from the context, so both are set
    // before the fill.
    dc.setTextColour(syscolours::black);
    dc.setBackgroundColour(syscolours::white);
    dc.fillRect({0, 0, width(), height()}, checkerBrush());
  }
};

tsizer::tsizer(QWidget* parent) : Window(parent) {
  setBackgroundColour(syscolours::btnFace.toQColor());
  setMouseTracking(true);  // the size cursors follow the pointer without a button held
  resize(120, 120);
  close_ = new SpeedButton(this);
  close_->setGlyph(closeCrossGlyph());
  close_->setGeometry(width() - kGlyphSize - 12, 5, 16, 14);
  close_->hide();
  // The event is looked up at the click, so the owner may assign OnSpclose after construction.
  close_->OnClick = [this](QWidget*) {
    if (OnSpclose) OnSpclose(this);
  };
  anchor_ = new SpeedButton(this);
  anchor_->setGeometry(width() - kGlyphSize - 28, 5, 16, 14);
  anchor_->setGroupIndex(1);
  anchor_->setAllowAllUp(true);
  anchor_->hide();
  anchor_->OnClick = [this](QWidget*) {
    if (OnSpAnchor) OnSpAnchor(this);
  };
  updateMargins();
}

// The band is a child of the surrounding window or has no parent; deleting this panel's children
// would not reach it.
tsizer::~tsizer() { delete band_.data(); }

// --- properties

void tsizer::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateMargins();
  layOutButtons();
  repaintNow(*this);
}

void tsizer::setCap(bool on) {
  if (on == cap_) return;
  cap_ = on;
  // Only entering caption mode changes the height; leaving it keeps the current one.
  if (cap_) resize(width(), kCaptionHeight);
  updateMargins();
  layOutButtons();
  repaintNow(*this);
}

void tsizer::setBw(int v) {
  if (v == bw_) return;
  bw_ = v < 0 ? 0 : v;
  updateMargins();
  repaintNow(*this);
}

void tsizer::setEdge(int v) {
  if (v == edge_) return;
  edge_ = v;
  repaintNow(*this);
}

const platform::Bitmap& tsizer::Bmp() const { return anchor_->glyph(); }

void tsizer::setBmp(const platform::Bitmap& picture) {
  anchor_->setGlyph(picture);
  // Whether the anchor button shows depends on its picture, so the buttons are laid out again.
  layOutButtons();
}

bool tsizer::Anchor() const { return anchor_->down(); }

void tsizer::setAnchor(bool down) { anchor_->setDown(down); }

void tsizer::setTextFont(const platform::Font& font) {
  font_ = font;
  updateMargins();
  repaintNow(*this);
}

QWidget* tsizer::band() const { return band_ && band_->isVisible() ? band_.data() : nullptr; }

// --- layout

int tsizer::textHeight() const {
  platform::PainterDc dc;
  dc.selectFont(font_);
  return dc.textExtent("Ag").height;
}

platform::Rect tsizer::ClientRect() const {
  // Caption mode has no client height at all.
  if (cap_) return {bw_, 0, width() - bw_, 0};
  platform::Rect r{bw_, bw_, width() - bw_, height() - bw_};
  // The client area begins below the caption strip: a text height of 13 and a bw_ of 4 give a top
  // of 13 + 8 + 5 = 26.
  if (!caption_.empty()) r = {r.left + 1, textHeight() + 2 * bw_ + 5, r.right - 1, r.bottom - 1};
  return r;
}

void tsizer::updateMargins() {
  const platform::Rect r = ClientRect();
  // Margins are distances from the edges, so right and bottom are subtracted from the size, with a
  // floor of 0 for a panel smaller than its borders. In caption mode the bottom margin is the full
  // height, which leaves a layout no room.
  setContentsMargins(r.left, r.top, std::max(0, width() - r.right), std::max(0, height() - r.bottom));
}

// The close and anchor buttons keep to the right edge at every size; in caption mode every
// visible speed button in the bar lines up from the right.
void tsizer::layOutButtons() {
  const bool hasPicture = !anchor_->glyph().isNull() && anchor_->glyph().width() > 1;
  close_->move(width() - kGlyphSize - 12, 5);
  anchor_->move(width() - kGlyphSize - 28, 5);
  if (!cap_) {
    anchor_->setVisible(hasPicture && !caption_.empty());
    return;
  }
  anchor_->setVisible(hasPicture);
  // The first child in order ends up rightmost. At a width of 200, buttons 16 wide start at 179,
  // 163 and 146: the first two touch, later ones keep one pixel between them.
  int x = width() - 4;
  bool first = true;
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Buttons further down belong to the content, not the bar. Those placed here get y 4, so they
    // qualify again at the next layout.
    if (!w || w->isHidden() || w->y() >= 9) continue;
    if (!dynamic_cast<SpeedButton*>(w) && !dynamic_cast<Tspdbtn*>(w)) continue;
    w->setGeometry(x - w->width() - 1, 4, w->width(), 15);
    x -= w->width() + (first ? 0 : 1);
    first = false;
  }
}

void tsizer::onSize(const QSize& size) {
  if (cap_ && size.height() != kCaptionHeight) {
    // The corrected size brings its own call of onSize, which does the layout; returning here
    // spares the owner an Onresize for the refused height.
    resize(size.width(), kCaptionHeight);
    return;
  }
  updateMargins();
  layOutButtons();
  if (Onresize) Onresize(this);
}

// --- painting

void tsizer::onPaint(platform::Dc& dc, const QRegion&) {
  using namespace syscolours;
  platform::Rect r{0, 0, width(), height()};
  dc.selectFont(font_);
  dc.fillRect(r, platform::Brush::solid(btnFace));
  platform::Rect f;
  if (!caption_.empty() && !cap_) {
    // From here on right and bottom name the last pixel inside the panel, since the lines are
    // drawn at these coordinates.
    --r.right;
    --r.bottom;
    if (edge_ == 15) {
      drawLine(dc, r.left, r.bottom, r.right + 1, r.bottom, black);
      drawLine(dc, r.right, r.top, r.right, r.bottom, black);
      drawLine(dc, r.left, r.top, r.right, r.top, btnFace);
      drawLine(dc, r.left, r.top, r.left, r.bottom, btnFace);
    }
    close_->show();
    platform::Rect c{r.left + 2, r.top + 2, r.right - 2, 0};
    c.bottom = c.top + textHeight() + 8;
    captionRect_ = c;
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, btnFace));
    dc.selectBrush(platform::Brush::solid(navy));
    dc.rectangle(c.left, c.top, c.right, c.bottom);
    const int level = dc.save();
    // Keeps a long caption inside the strip.
    dc.intersectClipRect({c.left + 1, c.top + 1, c.right - 2, c.bottom - 2});
    dc.setTextColour(white);
    dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
    dc.textOut(c.left + 8, c.top + 2, caption_);
    dc.restore(level);
    f = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  } else {
    close_->hide();
    // An empty rectangle keeps later presses from counting as caption presses.
    captionRect_ = {};
    if (edge_ == 15) return;
    f = {1, 1, width() - 1, height() - 1};
  }
  --f.top;
  // Each bit stands for one side: 1 top, 2 right, 4 bottom, 8 left, so 6 draws the right and
  // bottom lines. The mouse handlers read bits 2 and 4 of aedge_ the same way, for the borders
  // that can be dragged.
  if (edge_ & 1) drawLine(dc, f.left, f.top, f.right + 1, f.top, white);
  if (edge_ & 2) drawLine(dc, f.right, f.top, f.right, f.bottom + 1, btnShadow);
  if (edge_ & 4) drawLine(dc, f.left, f.bottom, f.right + 1, f.bottom, btnShadow);
  if (edge_ & 8) drawLine(dc, f.left, f.bottom, f.left, f.top, white);
}

// --- resizing

void tsizer::showBand(int offset) {
  // The band reaches beyond the panel while it grows, so it cannot be the panel's own child, which
  // would be clipped. Its position is mapped to the host or the screen: with a width of 200, a bw_
  // of 4 and an offset of 30 it is 5 wide at x 226 of the panel.
  QWidget* host = window() != this ? window() : nullptr;
  if (!band_) band_ = new Band(host);
  // The border strip moved by the offset, one pixel larger to the right and bottom.
  QRect r = mode_ == 2 ? QRect(width() - bw_ + offset, 0, bw_ + 1, height() + 1)
                       : QRect(0, height() - bw_ + offset, width() + 1, bw_ + 1);
  r.moveTopLeft(host ? mapTo(host, r.topLeft()) : mapToGlobal(r.topLeft()));
  band_->setGeometry(r);
  band_->show();
  band_->raise();
  repaintNow(*band_);
}

void tsizer::mousePressEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  const bool onCaption = captionRect_.contains(x, y);
  // Here no drag begins, so dragging_ stays false and the release only raises its event. Outside
  // caption mode, presses off the caption are not reported.
  if (cap_ || aedge_ == 15) {
    if ((cap_ || onCaption) && OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), x, y);
    return;
  }
  if (e->button() == Qt::LeftButton) {
    dragging_ = true;
    noBar_ = true;
    mode_ = 0;
    if (!onCaption) {
      if (x >= width() - kGrip && (aedge_ & 2)) {
        mode_ = 2;
        startWidth_ = width();
        startX_ = x;
        platform::beep();
      }
      // Both tests run, so in the corner this one wins and the height is dragged.
      if (y >= height() - kGrip && (aedge_ & 4)) {
        mode_ = 3;
        startHeight_ = height();
        startY_ = y;
        platform::beep();
      }
    }
    lastX_ = x;
    lastY_ = y;
  }
  if (OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), x, y);
}

void tsizer::mouseMoveEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  // The button of a move event is always NoButton in Qt, so the left button is read from the set
  // of held ones.
  if (OnMouseMove) OnMouseMove(this, e->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton, e->modifiers(), x, y);
  if (!dragging_) {
    // The size cursors only where a resize would start.
    const bool resizable = !cap_ && aedge_ != 15;
    if (resizable && (aedge_ & 2) && x >= width() - bw_) {
      setCursor(Qt::SizeHorCursor);
    } else if (resizable && (aedge_ & 4) && y >= height() - bw_) {
      setCursor(Qt::SizeVerCursor);
    } else {
      unsetCursor();
    }
    return;
  }
  if (mode_ == 0 || (x == lastX_ && y == lastY_)) return;
  // The offset counts from the press point. The panel keeps its size and place during the drag, so
  // positions stay comparable.
  showBand(mode_ == 2 ? x - startX_ : y - startY_);
  noBar_ = false;
  lastX_ = x;
  lastY_ = y;
}

void tsizer::mouseReleaseEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  // Raised before the new size is applied, so the handler still sees the old one.
  if (Onmouseup) Onmouseup(this, e->button(), e->modifiers(), x, y);
  if (!dragging_ || e->button() != Qt::LeftButton) return;
  if (band_) band_->hide();
  if (mode_ == 2) {
    // Starting 200 wide, a press at x 197 and a release at 227 give 230. A drag far to the left
    // stops at 0 instead of a negative width.
    resize(std::max(0, startWidth_ + (x - startX_)), height());
  } else if (mode_ == 3) {
    resize(width(), std::max(0, startHeight_ + (y - startY_)));
  }
  if (mode_ != 0) repaintNow(*this);
  mode_ = 0;
  dragging_ = false;
}

void tsizer::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && OnHdClick) OnHdClick();
}

}  // namespace mapcontrol
