// A small window that shows what the platform layer can do so far: a dialog built from a
// template, a worker thread handing numbered messages to it, a timer driving a progress bar,
// and shapes drawn on the window's retained surface.
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <atomic>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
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

  void onPaint(QImage& image, const QRegion& region) override {
    QPainter p(&image);
    p.setClipRegion(region);
    const QRect area = frameRect().adjusted(8, 16, -8, -8);
    p.fillRect(area, QColor(250, 250, 235));
    // A few streets.
    p.setPen(QPen(QColor(200, 200, 200), 5));
    for (int i = 1; i < 4; ++i) {
      const int x = area.left() + area.width() * i / 4;
      const int y = area.top() + area.height() * i / 4;
      p.drawLine(x, area.top(), x, area.bottom());
      p.drawLine(area.left(), y, area.right(), y);
    }
    // A park and a lake.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 215, 160));
    p.drawRect(QRect(area.left() + 6, area.top() + 6, area.width() / 4 - 10, area.height() / 4 - 10));
    p.setBrush(QColor(150, 190, 235));
    p.drawEllipse(QRect(area.right() - area.width() / 3, area.bottom() - area.height() / 3, area.width() / 4,
                        area.height() / 5));
    // The track, coloured by speed, and the heading marker moving with each fix.
    QPolygonF track;
    for (int i = 0; i <= 40; ++i) {
      const double t = i / 40.0;
      track << QPointF(area.left() + 10 + t * (area.width() - 20),
                       area.center().y() + std::sin(t * 6.0) * area.height() * 0.3);
    }
    for (int i = 0; i + 1 < track.size(); ++i) {
      const QColor c = i < 14 ? QColor(0, 160, 0) : i < 28 ? QColor(230, 160, 0) : QColor(210, 0, 0);
      p.setPen(QPen(c, 3));
      p.drawLine(track[i], track[i + 1]);
    }
    const QPointF at = track[fixes_ % track.size()];
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(30, 60, 200));
    p.drawEllipse(at, 5, 5);
    p.setPen(Qt::black);
    p.setFont(dialogFont());
    p.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, QString("Fix %1").arg(fixes_));
  }

 private:
  QRect frameRect() const { return item(kDrawingFrame).widget() ? item(kDrawingFrame).widget()->geometry() : rect(); }

  WorkerThread worker_;
  int fixes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("showcase");
  ShowcaseDialog dialog;
  const int code = dialog.runModal();
  return code == kIdCancel || code == kIdOk ? 0 : 1;
}
