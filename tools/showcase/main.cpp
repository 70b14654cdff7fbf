// A small window that shows what the platform layer can do so far: a dialog built from a
// template, a worker thread handing numbered messages to it, a timer driving a progress bar,
// shapes drawn through the device context in the paint cycle, and a rubber band drawn with XOR
// outside it while the mouse drags over the drawing.
#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/clock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/windowdc.h"
#include "platform/gui/workerthread.h"

using namespace platform;

namespace {

constexpr unsigned kFixMessage = kUserMessage + 1011;
constexpr int kProgressTimer = 2001;

enum : int {
  kStatusText = 1081,
  kProgress = 1084,
  kPortList = 1121,
  kEraseBox = 1086,
  kUnitList = 1072,
  kSpeedSlider = 1300,
  kSpeedEdit = 1142,
  kHelloButton = 1128,
  kDrawingFrame = 1156,
};

DialogTemplate showcaseTemplate() {
  DialogTemplate t;
  t.resourceId = 100;
  t.caption = "Quorix platform showcase";
  t.size = QSize(330, 190);
  t.controls = {
      {kIdStatic, ControlKind::Static, "Port:", kStyleNone, QRect(10, 12, 30, 8)},
      {kPortList, ControlKind::ComboBox, "", kStyleNone, QRect(45, 10, 70, 100)},
      {kEraseBox, ControlKind::CheckBox, "Erase logged data after download", kStyleNone, QRect(10, 30, 150, 10)},
      {kIdStatic, ControlKind::Static, "Units:", kStyleNone, QRect(10, 48, 30, 8)},
      {kUnitList, ControlKind::ListBox, "", kStyleNone, QRect(45, 46, 70, 36)},
      {kIdStatic, ControlKind::Static, "Speed limit:", kStyleNone, QRect(10, 92, 45, 8)},
      {kSpeedEdit, ControlKind::Edit, "", kStyleNumber | kStyleReadOnly, QRect(60, 90, 30, 12)},
      {kSpeedSlider, ControlKind::Slider, "", kStyleNone, QRect(10, 106, 150, 14)},
      {kProgress, ControlKind::Progress, "", kStyleNone, QRect(10, 128, 150, 10)},
      {kStatusText, ControlKind::Static, "Waiting for the recorder...", kStyleBorder, QRect(10, 144, 310, 12)},
      {kDrawingFrame, ControlKind::GroupBox, " Surface ", kStyleNone, QRect(170, 6, 150, 132)},
      {kHelloButton, ControlKind::PushButton, "Find Port", kStyleNone, QRect(10, 166, 60, 14)},
      {kIdCancel, ControlKind::PushButton, "Exit", kStyleDefault, QRect(260, 166, 60, 14)},
  };
  return t;
}

class ShowcaseDialog : public Dialog {
 public:
  ShowcaseDialog() : Dialog(showcaseTemplate()) {
    addCommand(kHelloButton, [this] {
      PromptService::instance().messageBox("Could not find module.  Please check unit power status and port assignment.",
                                           "Warning", MessageIcon::Warning, MessageButtons::Ok, this);
    });
    addCommand(kSpeedSlider, [this] { item(kSpeedEdit).setNumber(item(kSpeedSlider).pos()); }, Notify::Scrolled);
    setBackgroundColour(QColor(240, 240, 240));
  }
  ~ShowcaseDialog() override { worker_.stop(); }

  // Drags a band from a third to two thirds of the drawing, as a mouse would.
  void dragForSnapshot() {
    const QRect a = drawingArea();
    anchor_ = a.topLeft() + QPoint(a.width() / 3, a.height() / 3);
    moveBand(QRect(anchor_, QSize(1, 1)));
    moveBand(QRect(anchor_, a.topLeft() + QPoint(a.width() * 2 / 3, a.height() * 2 / 3)));
  }

  LResult onFix(WParam n, LParam) {
    fixes_ = static_cast<int>(n);
    item(kStatusText).setText(QString("Fix %1 received from the link thread").arg(n));
    invalidate(frameRect(), true);
    return 0;
  }

 protected:
  const MessageMap* messageMap() const override {
    static const MessageMap map = MessageMap::of<ShowcaseDialog>({{kFixMessage, &ShowcaseDialog::onFix}});
    return &map;
  }

  bool onInitDialog() override {
    for (int i = 1; i <= 8; ++i) item(kPortList).addString(QString("COM%1").arg(i));
    item(kPortList).setCurSel(2);
    for (const char* u : {"km/h", "mph", "knots"}) item(kUnitList).addString(u);
    item(kUnitList).setCurSel(0);
    item(kEraseBox).setCheck(1);
    item(kSpeedSlider).setRange(0, 250);
    item(kSpeedSlider).setPos(120);
    item(kSpeedEdit).setNumber(120);
    item(kProgress).setRange(0, 100);
    item(kProgress).setPos(35);
    setTimer(kProgressTimer, 200);
    // A link thread hands a numbered fix to the window every 300 ms.
    WindowRef me = ref();
    worker_.start([me](WorkerThread::Run& run) {
      for (WParam n = 1; !run.stopRequested(); ++n) {
        if (!run.send(me, kFixMessage, n, 0)) break;
        Clock::sleepMs(300);
      }
    });
    return Dialog::onInitDialog();
  }

  void onTimer(int id) override {
    if (id != kProgressTimer) return;
    item(kProgress).setPos((item(kProgress).pos() + 5) % 105);
  }

  void onDestroy() override { worker_.stop(); }

  void onPaint(Dc& dc, const QRegion& region) override {
    (void)region;  // the context is already limited to it
    const QRect a = frameRect().adjusted(8, 16, -8, -8);
    const Rect area{a.left(), a.top(), a.right() + 1, a.bottom() + 1};
    dc.fillRect(area, Brush::solid(ColorRef::rgb(250, 250, 235)));
    // A few streets.
    dc.selectPen(Pen(PenStyle::Solid, 5, ColorRef::rgb(200, 200, 200)));
    for (int i = 1; i < 4; ++i) {
      const int x = area.left + area.width() * i / 4;
      const int y = area.top + area.height() * i / 4;
      dc.moveTo(x, area.top);
      dc.lineTo(x, area.bottom);
      dc.moveTo(area.left, y);
      dc.lineTo(area.right, y);
    }
    // A park and a lake.
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::solid(ColorRef::rgb(170, 215, 160)));
    dc.rectangle(area.left + 6, area.top + 6, area.left + area.width() / 4 - 4, area.top + area.height() / 4 - 4);
    dc.selectBrush(Brush::solid(ColorRef::rgb(150, 190, 235)));
    const int lakeLeft = area.right - area.width() / 3, lakeTop = area.bottom - area.height() / 3;
    dc.ellipse(lakeLeft, lakeTop, lakeLeft + area.width() / 4, lakeTop + area.height() / 5);
    // The track, coloured by speed, and the marker moving with each fix.
    std::vector<Point> track;
    for (int i = 0; i <= 40; ++i) {
      const double t = i / 40.0;
      track.push_back({int(std::lround(area.left + 10 + t * (area.width() - 20))),
                       int(std::lround((area.top + area.bottom) / 2 + std::sin(t * 6.0) * area.height() * 0.3))});
    }
    for (int i = 0; i + 1 < int(track.size()); ++i) {
      const ColorRef c = i < 14 ? ColorRef::rgb(0, 160, 0) : i < 28 ? ColorRef::rgb(230, 160, 0) : ColorRef::rgb(210, 0, 0);
      dc.selectPen(Pen(PenStyle::Solid, 3, c));
      dc.moveTo(track[i].x, track[i].y);
      dc.lineTo(track[i + 1].x, track[i + 1].y);
    }
    const Point at = track[fixes_ % track.size()];
    dc.selectPen(Pen(PenStyle::Solid, 1, colors::black));
    dc.selectBrush(Brush::solid(ColorRef::rgb(30, 60, 200)));
    dc.ellipse(at.x - 5, at.y - 5, at.x + 6, at.y + 6);
    Font font;
    font.height = pointFontHeight(dc, 80);
    font.face = "MS Shell Dlg";
    dc.selectFont(font);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColour(colors::black);
    dc.textOut(area.left + 4, area.top + 2, QString("Fix %1").arg(fixes_).toStdString());
    // A band being dragged stays on the surface across repaints: put it back where it was painted over.
    if (band_) xorBand(dc, *band_);
  }

  // Dragging over the drawing draws a rubber band outside the paint cycle: each move takes the
  // old band off by drawing it again with XOR and draws the new one.
  void mousePressEvent(QMouseEvent* e) override {
    if (!drawingArea().contains(e->position().toPoint())) return Dialog::mousePressEvent(e);
    anchor_ = e->position().toPoint();
    moveBand(QRect(anchor_, anchor_));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!band_) return Dialog::mouseMoveEvent(e);
    moveBand(QRect(anchor_, e->position().toPoint()).normalized());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!band_) return Dialog::mouseReleaseEvent(e);
    moveBand(std::nullopt);
  }

 private:
  QRect drawingArea() const { return frameRect().adjusted(8, 16, -8, -8); }

  static void xorBand(Dc& dc, const QRect& r) {
    const int level = dc.save();
    dc.setRop2(Rop2::XorPen);
    dc.selectPen(Pen(PenStyle::Dot, 0, colors::white));
    dc.selectBrush(Brush::null());
    dc.rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    dc.restore(level);
  }

  void moveBand(std::optional<QRect> next) {
    WindowDc dc(*this, drawingArea());
    if (band_) xorBand(dc, *band_);
    band_ = next;
    if (band_) xorBand(dc, *band_);
  }

  QRect frameRect() const { return item(kDrawingFrame).widget() ? item(kDrawingFrame).widget()->geometry() : rect(); }

  WorkerThread worker_;
  int fixes_ = 0;
  QPoint anchor_;
  std::optional<QRect> band_;
};

// With "--snapshot <file.png>" the dialog runs modeless for a moment, a band is dragged over the
// drawing, and the window as shown is written to the file instead of waiting for the user.
int snapshot(ShowcaseDialog& dialog, const QString& file) {
  if (!dialog.create()) return 1;
  const auto until = Clock::nowMs() + 1000;
  while (Clock::nowMs() < until) QApplication::processEvents(QEventLoop::AllEvents, 20);
  dialog.dragForSnapshot();
  QApplication::processEvents();
  const bool saved = dialog.grab().save(file);
  dialog.endDialog(kIdCancel);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("showcase");
  ShowcaseDialog dialog;
  const QStringList args = QApplication::arguments();
  if (const qsizetype i = args.indexOf("--snapshot"); i >= 0 && i + 1 < args.size()) return snapshot(dialog, args[i + 1]);
  const int code = dialog.runModal();
  return code == kIdCancel || code == kIdOk ? 0 : 1;
}
