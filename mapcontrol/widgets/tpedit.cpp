/*
 * Wraps a child line edit as a captioned number field. The text is the only store of the value: it
 * is parsed on each read and rewritten on each write. A press on the stepper or a Page key sets
 * currentStep_ and goes through repeat_, whose callback calls step to read, add, limit and write
 * back. The child holds the focus, so its focus, key and click events are caught by the event
 * filter. Layout, painting and hit tests all take the button's place from buttonRect.
 */
#include "mapcontrol/widgets/tpedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

#include <climits>
#include <cmath>

#include "mapcontrol/widgets/controlpictures.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"
#include "platform/gui/dialogunits.h"

namespace mapcontrol {
namespace {

using platform::ColorRef;

// Frame kinds of the button: top-left colour, then bottom-right colour.
struct FrameColours {
  ColorRef topLeft;
  ColorRef bottomRight;
};
constexpr FrameColours kFrames[3] = {
    {syscolours::btnShadow, syscolours::white},    // 0: sunken well
    {syscolours::black, syscolours::btnFace},      // 1: pressed
    {syscolours::white, syscolours::btnShadow},    // 2: raised
};

// Right and bottom of the rectangle are exclusive, hence the extra 1: a rectangle from 0 to 20
// with inset 1 is framed from pixel 1 to pixel 18.
void frame(platform::Dc& dc, const platform::Rect& r, int inset, int kind) {
  drawEdges(dc, r.left + inset, r.top + inset, r.right - 1 - inset, r.bottom - 1 - inset, kFrames[kind].topLeft,
            kFrames[kind].bottomRight);
}

int textWidth(const platform::Font& font, const QString& text) {
  platform::PainterDc dc;
  dc.selectFont(font);
  return dc.textExtent(text.toStdString()).width;
}

}  // namespace

TPEdit::TPEdit(QWidget* parent)
    : Window(parent), repeat_(*this, kRepeatTimer, [this] { step(currentStep_); }) {
  setBackgroundColour(colour_.toQColor());
  setFocusPolicy(Qt::StrongFocus);
  edit_ = new QLineEdit(this);
  edit_->setFont(platform::dialogFont(QStringLiteral("MS Sans Serif"), 8));
  edit_->setMaxLength(16);
  edit_->installEventFilter(this);
  setFocusProxy(edit_);
  QObject::connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (OnMod) OnMod(this);
  });
  // The focus holder before the edit, for Escape on an empty edit.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Moves from the edit or this control are left out, or Escape would send the focus back to
    // where it already is. A null old widget is stored too, and Escape then leaves the focus
    // alone.
    if (now == edit_ && old != edit_ && old != this) previousFocus_ = old;
  });
  const QSize hint = edit_->sizeHint();
  resize(hint.width(), hint.height() + 2);
  layOut();
}

TPEdit::~TPEdit() {
  // The child edit is deleted later, by the base class destructor, when the members used by the
  // timer callback and the filter are gone. Both are therefore cut off first.
  repeat_.stop();
  edit_->removeEventFilter(this);
}

// --- properties

std::string TPEdit::Text() const { return edit_->text().toStdString(); }

void TPEdit::setText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }

void TPEdit::setButton(bool on) {
  button_ = on;
  layOut();
  updateCursor(on);
  repaintNow(*this);
}

void TPEdit::setUpdn(bool on) {
  updn_ = on;
  // The cursor follows the latest call of setButton or setUpdn: the stepper takes the custom
  // cursor off, the button puts it on.
  updateCursor(!on);
  repaintNow(*this);
}

void TPEdit::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  repaintNow(*this);
}

void TPEdit::setMargin(int margin) {
  margin_ = margin < 0 ? 0 : margin;
  layOut();
  repaintNow(*this);
}

void TPEdit::setEllipse(bool on) {
  ellipse_ = on;
  repaintNow(*this);
}

int TPEdit::Maxlength() const { return edit_->maxLength(); }

void TPEdit::setMaxlength(int n) { edit_->setMaxLength(n); }

void TPEdit::setColor(ColorRef c) {
  colour_ = c;
  setBackgroundColour(c.toQColor());
  repaintNow(*this);
}

void TPEdit::setTextFont(const platform::Font& font) {
  font_ = font;
  repaintNow(*this);
}

std::string TPEdit::shownCaption() const {
  const QString text = QString::fromStdString(caption_);
  // With Ellipse off the full caption is returned and onPaint clips it to the margin.
  if (!ellipse_ || textWidth(font_, text) <= margin_) return caption_;
  // The longest prefix that fits with the dots; whole characters only.
  for (qsizetype n = text.size() - 1; n > 0; --n) {
    // A cut after a high surrogate would split a character that takes two UTF-16 units, so this
    // length is passed over.
    if (text[n - 1].isHighSurrogate()) continue;
    const QString cut = text.left(n) + QStringLiteral("...");
    if (textWidth(font_, cut) <= margin_) return cut.toStdString();
  }
  return "...";
}

// --- values

double TPEdit::numberOrMinimum(bool* isNumber) const {
  QString text = edit_->text();
  const QString separator = QLocale().decimalPoint();
  // The parser is given a point. With a comma as the locale's separator, "12,5" is read as "12.5",
  // while a text typed with a point has no comma to replace and goes through as it is.
  if (separator != QStringLiteral(".")) {
    if (const qsizetype at = text.indexOf(separator); at >= 0) text.replace(at, separator.size(), QStringLiteral("."));
  }
  const auto v = platform::parseDouble(text.toStdString());
  if (isNumber) *isNumber = v.has_value();
  return v ? *v : minVal_;
}

double TPEdit::Valr() const {
  double v = numberOrMinimum();
  // The handler runs on every read and may replace the value; for a text that is no number it is
  // handed the minimum. The cast is needed because the sender parameter is not const.
  if (Onval) Onval(const_cast<TPEdit*>(this), v);
  return v;
}

void TPEdit::setValr(double v) {
  std::string text;
  // Rounding takes 2.5 to 3 and -2.5 to -3; -0.4 gives a negative zero, which adding 0.0 turns
  // positive. The other form keeps 15 significant digits, so the sum of 0.1 and 0.2 is written as
  // 0.3.
  if (int_) {
    // Half away from zero, and never "-0".
    text = platform::cformat("%.0f", std::round(v) + 0.0);
  } else {
    text = platform::cformat("%.15G", v);
  }
  if (text.size() > 40) text.resize(40);
  setText(text);
}

int TPEdit::Vali() const {
  const auto v = platform::parseInt(edit_->text().toStdString());
  if (v && *v >= INT_MIN && *v <= INT_MAX) return static_cast<int>(*v);
  // Reached when the text is no integer or lies outside the range of int. The minimum is limited
  // before the cast, since converting an out-of-range double to int is undefined. Unlike Valr,
  // this path uses neither Onval nor the locale's separator.
  const double m = std::round(minVal_);
  return m < INT_MIN ? INT_MIN : m > INT_MAX ? INT_MAX : static_cast<int>(m);
}

void TPEdit::setVali(int v) { setText(std::to_string(v)); }

void TPEdit::step(double delta) {
  double v = Valr() + delta;
  // The negated comparison also catches NaN, which would pass a plain "less than" test. With
  // limits 0 and 5 and a step of 2, going up from 4 gives 6 and is cut to 5, going down from 1
  // gives -1 and is raised to 0.
  if (!(v >= minVal_)) v = minVal_;
  if (maxVal_ != 0 && v > maxVal_) v = maxVal_;
  setValr(v);
  // A step is reported like leaving the edit, with a black caption and OnExit, so an owner that
  // handles OnExit gets stepped values as well as typed ones.
  captionColour_ = syscolours::black;
  repaintNow(*this);
  if (OnExit) OnExit(this);
}

// --- layout and painting

platform::Rect TPEdit::buttonRect() const {
  // For a width of 100, a margin of 8 and a button, the edit is 72 wide and the button spans 80 to
  // 100. The floor of 0 keeps the edit's width from going negative in a very narrow control.
  const int editWidth = std::max(0, width() - margin_ - (button_ ? kButtonWidth : 0));
  return {margin_ + editWidth, 0, width(), height()};
}

void TPEdit::layOut() {
  const platform::Rect button = buttonRect();
  edit_->setGeometry(margin_, 0, button.left - margin_, height());
}

void TPEdit::onSize(const QSize&) { layOut(); }

void TPEdit::updateCursor(bool customCursor) {
  if (customCursor) {
    setCursor(editCursor());
  } else {
    unsetCursor();
  }
}

void TPEdit::onPaint(platform::Dc& dc, const QRegion&) {
  const int level = dc.save();
  // The text is anchored by its right end at the margin, so a caption that is too long loses its
  // beginning here. Restoring the level lifts the clip before the button is painted.
  dc.intersectClipRect({0, 0, margin_, height()});
  dc.selectFont(font_);
  dc.setTextColour(captionColour_);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Top);
  dc.textOut(margin_, 2, shownCaption());
  dc.restore(level);
  if (button_) paintButton(dc);
}

void TPEdit::paintButton(platform::Dc& dc) {
  const platform::Rect r = buttonRect();
  if (r.isEmpty()) return;
  platform::PainterDc source;
  if (updn_) {
    frame(dc, r, 0, 0);
    frame(dc, r, 1, 1);
    frame(dc, r, 2, 2);
    source.selectBitmap(stepperStrip());
    // The state picks a 16-pixel cell of the strip: 0 starts at x 0, 1 at 16 and 2 at 32.
    dc.bitBlt(r.left + 2, r.top + 2, 16, 16, source, state_ * 16, 0, platform::BlitOp::SrcCopy);
    return;
  }
  const bool down = state_ != 0;
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
  dc.selectBrush(platform::Brush::solid(syscolours::btnFace));
  dc.rectangle(r.left, r.top, r.right, r.bottom);
  frame(dc, r, 1, down ? 1 : 2);
  platform::Rect face{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  // The pressed face moves one pixel right and down, so the button looks pushed in.
  if (down) face = {face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
  source.selectBitmap(plainButtonFace());
  dc.bitBlt(face.left, face.top, face.width() - 1, face.height() - 1, source, 1, 1, platform::BlitOp::SrcCopy);
}

// --- mouse

void TPEdit::mousePressEvent(QMouseEvent* e) {
  const int px = static_cast<int>(e->position().x()), py = static_cast<int>(e->position().y());
  if (e->button() == Qt::RightButton) {
    edit_->clear();
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  edit_->setFocus();
  pressed_ = true;
  if (!updn_) {
    // A press on the caption sets pressed_ too, so dragging from there onto the button and
    // releasing still raises OnDblClick.
    state_ = button_ && buttonRect().contains(px, py) ? 1 : 0;
    repaintNow(*this);
    return;
  }
  state_ = 0;
  currentStep_ = 0;
  // Positions are relative to the button, and the diagonal x + y = 16 divides its halves. The
  // point (5, 4) sums to 9 and steps up, (12, 10) sums to 22 and steps down; a sum of exactly 16
  // beeps but takes no step.
  const int x = px - buttonRect().left, y = py - buttonRect().top;
  if (button_ && x > 1 && x < 16) {
    platform::beep();
    if (x + y < 16) {
      currentStep_ = inc_;
      state_ = 1;
    } else if (x + y > 16) {
      currentStep_ = -inc_;
      state_ = 2;
    }
  }
  if (state_ == 0) return;
  // currentStep_ has to be set by now, because the callback of repeat_ reads it at each step.
  repeat_.start();
  repaintNow(*this);
  repeat_.pressStep();
}

void TPEdit::mouseMoveEvent(QMouseEvent* e) {
  // Only the plain button follows the pointer; a stepper keeps the half and direction of the
  // press.
  if (!pressed_ || updn_ || !button_) return;
  const int px = static_cast<int>(e->position().x()), py = static_cast<int>(e->position().y());
  const platform::Rect r = buttonRect();
  const int now = px >= r.left && px <= r.right && py >= r.top && py <= r.bottom ? 1 : 0;
  if (now != state_) {
    state_ = now;
    repaintNow(*this);
  }
}

void TPEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  const int px = static_cast<int>(e->position().x()), py = static_cast<int>(e->position().y());
  // The repeat is ended and the button redrawn as released before OnDblClick, so a handler that
  // takes long or opens a window does not leave it looking pressed.
  repeat_.finish();
  pressed_ = false;
  state_ = 0;
  repaintNow(*this);
  const platform::Rect r = buttonRect();
  const bool inside = px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
  if (!updn_ && button_ && inside && OnDblClick) OnDblClick(this);
}

void TPEdit::onTimer(int id) {
  if (id == kRepeatTimer) repeat_.tick();
}

// --- the edit's focus and keys

bool TPEdit::eventFilter(QObject* watched, QEvent* e) {
  // Events of the edit are only observed and still reach it, as false is returned; editKey alone
  // can swallow one.
  if (watched != edit_) return Window::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::FocusIn:
      captionColour_ = syscolours::blue;
      repaintNow(*this);
      if (OnEnter) OnEnter(this);
      break;
    case QEvent::FocusOut:
      captionColour_ = syscolours::black;
      repaintNow(*this);
      if (OnExit) OnExit(this);
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && OnClick) OnClick(this);
      break;
    case QEvent::KeyPress:
      return editKey(static_cast<QKeyEvent*>(e));
    default:
      break;
  }
  return false;
}

bool TPEdit::editKey(QKeyEvent* e) {
  int key = e->key();
  if (OnKeyDown) {
    // The handler gets the key by reference. A changed value steers the switch below, but an event
    // passed on to the edit still carries the original key.
    OnKeyDown(this, key, e->modifiers());
    if (key == 0) return true;
  }
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (!updn_) return false;
      currentStep_ = key == Qt::Key_PageUp ? inc_ : -inc_;
      // The repeat timer is not started here; a held key repeats through the keyboard's own
      // auto-repeat.
      repeat_.pressStep();
      return true;
    case Qt::Key_Up:
      focusNeighbour(-1);
      return true;
    case Qt::Key_Down:
      focusNeighbour(+1);
      return true;
    case Qt::Key_F9:
      platform::beep();
      if (oncalc) {
        // The handler works on a copy that is written back afterwards, so text it sets on the
        // control directly is overwritten.
        std::string text = Text();
        oncalc(this, text);
        setText(text);
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Clearing the focus leads to the FocusOut case above, so Enter also raises OnExit.
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      return true;
    case Qt::Key_Escape:
      if (!edit_->text().isEmpty()) {
        edit_->clear();
      } else if (previousFocus_) {
        previousFocus_->setFocus();
      }
      return true;
    default:
      return false;
  }
}

// The form's components in order: every widget of the window, except the parts inside a
// numeric edit (its own line edit).
void TPEdit::focusNeighbour(int direction) {
  QWidget* form = window();
  std::vector<QWidget*> components;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    bool inner = false;
    // Looks for a TPEdit among the ancestors only, so a TPEdit itself stays in the list while its
    // line edit drops out.
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
      if (dynamic_cast<TPEdit*>(p)) inner = true;
    }
    if (!inner) components.push_back(w);
  }
  const auto self = std::find(components.begin(), components.end(), this);
  if (self == components.end() || components.size() < 2) return;
  const auto n = static_cast<long>(components.size());
  // Adding n keeps the remainder from going negative: with 5 components, going back from index 0
  // gives (0 - 1 + 5) % 5 = 4. Only this one neighbour is tried; if it is not a TPEdit the focus
  // stays.
  const long at = ((self - components.begin()) + direction + n) % n;
  if (auto* next = dynamic_cast<TPEdit*>(components[static_cast<size_t>(at)])) next->edit_->setFocus();
}

}  // namespace mapcontrol
