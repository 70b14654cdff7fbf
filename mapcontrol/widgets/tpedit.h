#pragma once
// TPEdit: the control's captioned numeric edit. A caption on the left (right-justified in
// `Margin` pixels, blue while the edit has the focus), a one-line edit, and optionally a
// 20-pixel button on the right: a plain button (released over it: OnDblClick) or an up/down
// stepper whose upper-left half steps up and lower-right half steps down, repeating while held
// (400 ms, then every 100 ms; see HoldRepeat).
//
// Values: `Valr` reads the text as a real (the locale's decimal separator or a point) and
// `Vali` as an integer; a text that is not such a number reads as `MinVal`, never as an error.
// `Valr` writes the shortest text of the value (no decimals with `Int`, rounded half away from
// zero), `Vali` the decimal integer. A step adds `Inc` (the stepper, PageUp and PageDown in
// stepper mode) and keeps the value within `MinVal` and `MaxVal` (0: no upper limit).
//
// Keys in the edit, after OnKeyDown (which may clear the key to 0): Up and Down move the focus
// to the previous or next component of the form when that one is a TPEdit (wrapping around);
// F9 beeps and lets `oncalc` rewrite the text; Enter takes the focus away from every widget;
// Escape clears the text, or with the text empty gives the focus back to where it came from.
// A right press on the caption or button clears the text.
//
// Properties read as `X()` and write as `setX(v)`; events are the public members below, all
// raised synchronously on the user-interface thread.
#include <QPointer>

#include <functional>
#include <string>

#include "mapcontrol/widgets/holdrepeat.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/gui/window.h"

class QLineEdit;

namespace mapcontrol {

class TPEdit : public platform::Window {
 public:
  static constexpr int kButtonWidth = 20;

  explicit TPEdit(QWidget* parent = nullptr);
  ~TPEdit() override;

  // --- published properties
  std::string Text() const;
  void setText(const std::string& text);
  bool Button() const { return button_; }
  void setButton(bool on);
  bool Updn() const { return updn_; }
  void setUpdn(bool on);
  const std::string& Caption() const { return caption_; }
  void setCaption(const std::string& caption);
  int Margin() const { return margin_; }
  void setMargin(int margin);
  double Valr() const;
  void setValr(double v);
  int Vali() const;
  void setVali(int v);
  double Inc() const { return inc_; }
  void setInc(double v) { inc_ = v; }
  bool Int() const { return int_; }
  void setInt(bool on) { int_ = on; }
  int Maxlength() const;
  void setMaxlength(int n);
  double MaxVal() const { return maxVal_; }
  void setMaxVal(double v) { maxVal_ = v; }
  double MinVal() const { return minVal_; }
  void setMinVal(double v) { minVal_ = v; }
  bool Ellipse() const { return ellipse_; }
  void setEllipse(bool on);
  platform::ColorRef Color() const { return colour_; }
  void setColor(platform::ColorRef c);
  const platform::Font& TextFont() const { return font_; }
  void setTextFont(const platform::Font& font);

  // --- events
  std::function<void(QWidget* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  NotifyEvent OnClick;     // the edit was clicked
  NotifyEvent OnDblClick;  // released over the plain button
  NotifyEvent OnEnter;     // the edit gained the focus
  NotifyEvent OnExit;      // the edit lost the focus, or a step was taken
  std::function<void(QWidget* sender, std::string& text)> oncalc;  // F9
  std::function<void(QWidget* sender, double& value)> Onval;        // evaluates the text for Valr
  NotifyEvent OnMod;       // the text changed

  // --- state, for the form and for tests
  // The caption as shown: shortened with "..." to fit Margin when Ellipse is on.
  std::string shownCaption() const;
  platform::ColorRef captionColour() const { return captionColour_; }
  // From the end of the edit to the right edge (empty without Button).
  platform::Rect buttonRect() const;
  // 0 not pressed, 1 pressed (the up half of a stepper), 2 the down half.
  int buttonState() const { return state_; }
  QLineEdit* edit() const { return edit_; }
  const HoldRepeat& repeat() const { return repeat_; }
  // One step of the current direction, as the stepper and the Page keys take it.
  void step(double delta);

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onTimer(int id) override;
  void onSize(const QSize& size) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  static constexpr int kRepeatTimer = 1;

  void layOut();
  void updateCursor(bool customCursor);
  bool editKey(QKeyEvent* e);
  void focusNeighbour(int direction);
  void paintButton(platform::Dc& dc);
  double numberOrMinimum(bool* isNumber = nullptr) const;

  QLineEdit* edit_ = nullptr;
  int margin_ = 8;
  bool button_ = false;
  bool updn_ = false;
  bool int_ = false;
  bool ellipse_ = false;
  double inc_ = 0.1;
  double minVal_ = 0;
  double maxVal_ = 0;
  std::string caption_;
  platform::ColorRef colour_ = syscolours::window;
  platform::ColorRef captionColour_ = syscolours::black;
  platform::Font font_ = controlFont();
  bool pressed_ = false;
  int state_ = 0;
  double currentStep_ = 0;
  QPointer<QWidget> previousFocus_;
  HoldRepeat repeat_;
};

}  // namespace mapcontrol
