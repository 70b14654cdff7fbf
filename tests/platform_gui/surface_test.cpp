#include "platform/gui/window.h"

#include <gtest/gtest.h>

#include "guitestapp.h"
#include "platform/core/clock.h"
#include "platform/gui/beep.h"
#include "platform/gui/waitpopup.h"
#include "platform/gui/windowdc.h"

using namespace platform;

namespace {

constexpr ColorRef kRed = ColorRef::rgb(255, 0, 0);
constexpr ColorRef kGreen = ColorRef::rgb(0, 255, 0);
constexpr ColorRef kBlue = ColorRef::rgb(0, 0, 255);

ColorRef at(const QImage& image, int x, int y) { return ColorRef::fromArgb(image.pixel(x, y)); }

// The window as the screen shows it: what its paint event copies.
QImage shown(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class Canvas : public Window {
 public:
  std::vector<std::string> passes;
  QRegion lastRegion;
  Rect lastClipBox;
  bool fillAll = false;  // the paint pass tries to cover the whole window

  // Shown at 100 by 80 on white, with its first paint cycle done.
  void showPainted() {
    setBackgroundColour(Qt::white);
    resize(100, 80);
    show();
    invalidate();
    updateWindow();
    Window::dispatchPending();
  }

 protected:
  void onEraseBackground(Dc& dc, const QRegion& region) override {
    passes.push_back("erase");
    Window::onEraseBackground(dc, region);
  }
  void onPaint(Dc& dc, const QRegion& region) override {
    passes.push_back("paint");
    lastRegion = region;
    lastClipBox = dc.clipBox();
    // A red square with a black one-pixel outline, drawn as the classic rules have it: the
    // outline covers 10..29, the fill inside it.
    dc.selectPen(Pen(PenStyle::Solid, 0, colors::black));
    dc.selectBrush(Brush::solid(kRed));
    dc.rectangle(10, 10, 30, 30);
    if (fillAll) {
      // Neither a clip of its own nor removing the clip lets a pass reach outside its region.
      dc.selectClipRegion(Region::rect({0, 0, width(), height()}));
      dc.removeClip();
      dc.fillRect({0, 0, width(), height()}, Brush::solid(kGreen));
    }
  }
};

}  // namespace

TEST(WindowSurface, PaintCycleErasesThenPaintsThroughTheDcAndThePaintEventOnlyCopies) {
  guiApp();
  Canvas w;
  w.showPainted();
  EXPECT_EQ(w.passes, (std::vector<std::string>{"erase", "paint"}));
  const QImage& surface = w.surfaceImage();
  EXPECT_EQ(surface.size(), QSize(100, 80));
  EXPECT_EQ(at(surface, 10, 10), colors::black);
  EXPECT_EQ(at(surface, 29, 29), colors::black);
  EXPECT_EQ(at(surface, 15, 15), kRed);
  EXPECT_EQ(at(surface, 30, 30), colors::white);  // right and bottom edges are outside
  EXPECT_EQ(at(surface, 50, 50), colors::white);
  EXPECT_EQ(w.lastClipBox, (Rect{0, 0, 100, 80}));

  // The paint event copies the surface as it is: no pass runs for it.
  const int cycles = w.paintCycles();
  EXPECT_EQ(shown(w), surface.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(w.passes.size(), 2u);
  EXPECT_EQ(w.paintCycles(), cycles);

  // Invalidating without erase runs only the paint pass, limited to the region asked for;
  // invalidations before the cycle runs gather into one cycle.
  w.passes.clear();
  w.fillAll = true;
  w.invalidate(QRect(0, 0, 12, 12), false);
  w.invalidate(QRect(60, 40, 10, 10), false);
  Window::dispatchPending();
  EXPECT_EQ(w.passes, (std::vector<std::string>{"paint"}));
  EXPECT_EQ(w.paintCycles(), cycles + 1);
  EXPECT_EQ(w.lastRegion, QRegion(QRect(0, 0, 12, 12)) + QRegion(QRect(60, 40, 10, 10)));
  EXPECT_EQ(w.lastClipBox, (Rect{0, 0, 70, 50}));
  EXPECT_EQ(at(surface, 5, 5), kGreen);
  EXPECT_EQ(at(surface, 65, 45), kGreen);
  EXPECT_EQ(at(surface, 15, 15), kRed);          // outside the region: kept
  EXPECT_EQ(at(surface, 50, 50), colors::white);  // likewise
  EXPECT_EQ(shown(w), surface.convertToFormat(QImage::Format_RGB32));

  // A resize keeps what is drawn and repaints the whole window with erase.
  w.fillAll = false;
  w.passes.clear();
  w.resize(120, 90);
  w.updateWindow();
  EXPECT_EQ(w.surfaceImage().size(), QSize(120, 90));
  EXPECT_EQ(w.passes, (std::vector<std::string>{"erase", "paint"}));
  EXPECT_EQ(at(w.surfaceImage(), 5, 5), colors::white);
  EXPECT_EQ(at(w.surfaceImage(), 115, 85), colors::white);
}

TEST(WindowSurface, AnXorBandDrawnTwiceOutsideAPaintCycleRestoresTheSurface) {
  guiApp();
  Canvas w;
  w.showPainted();
  const QImage before = w.surfaceImage().copy();
  const int cycles = w.paintCycles();

  auto band = [&] {
    WindowDc dc(w);
    dc.setRop2(Rop2::XorPen);
    dc.selectPen(Pen(PenStyle::Solid, 0, colors::white));
    dc.selectBrush(Brush::null());
    dc.rectangle(20, 20, 60, 50);  // its top edge crosses the red square
  };
  band();
  Window::dispatchPending();
  EXPECT_NE(w.surfaceImage(), before);
  EXPECT_EQ(at(w.surfaceImage(), 40, 20), colors::black);               // white ^ white
  EXPECT_EQ(at(w.surfaceImage(), 22, 20), ColorRef::rgb(0, 255, 255));  // red ^ white
  EXPECT_EQ(at(w.surfaceImage(), 5, 5), colors::white);                 // untouched
  // The band is on the screen without a paint cycle.
  EXPECT_EQ(shown(w), w.surfaceImage().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(w.paintCycles(), cycles);

  band();
  Window::dispatchPending();
  EXPECT_EQ(w.surfaceImage(), before);
  EXPECT_EQ(shown(w), before.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(w.paintCycles(), cycles);
}

TEST(WindowSurface, AContextOnPartOfTheWindowReachesOnlyThatPartAndHoldsPaintCyclesBack) {
  guiApp();
  Canvas w;
  w.showPainted();
  {
    WindowDc dc(w, QRect(40, 30, 20, 20));
    EXPECT_EQ(dc.reach(), QRegion(QRect(40, 30, 20, 20)));
    EXPECT_EQ(dc.clipBox(), (Rect{40, 30, 60, 50}));
    dc.fillRect({0, 0, 100, 80}, Brush::solid(kBlue));
    // A paint cycle asked for now waits until the context goes, so the surface under it stays.
    w.passes.clear();
    w.invalidate();
    w.updateWindow();
    Window::dispatchPending();
    EXPECT_TRUE(w.passes.empty());
    EXPECT_EQ(at(w.surfaceImage(), 45, 35), kBlue);
    EXPECT_EQ(at(w.surfaceImage(), 15, 15), kRed);
    EXPECT_EQ(at(w.surfaceImage(), 39, 35), colors::white);
  }
  EXPECT_EQ(at(shown(w), 45, 35), kBlue);
  Window::dispatchPending();
  EXPECT_EQ(w.passes, (std::vector<std::string>{"erase", "paint"}));
  EXPECT_EQ(at(w.surfaceImage(), 45, 35), colors::white);
}

TEST(WindowSurface, PaintHandlerDrawsForCodeThatIsNoSubclass) {
  guiApp();
  Window w;
  w.resize(40, 40);
  int calls = 0;
  w.setPaintHandler([&](Dc& dc, const QRegion& region) {
    ++calls;
    EXPECT_EQ(dc.rop2(), Rop2::CopyPen);  // each pass starts from the default state
    dc.fillRegion(Region::fromQRegion(region), Brush::solid(kGreen));
  });
  w.invalidate();
  w.updateWindow();
  w.updateWindow();  // nothing pending: no second cycle
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at(shown(w), 5, 5), kGreen);
}

TEST(WaitPopup, CentredOverAWindowAndClosingItselfAfterThePause) {
  guiApp();
  ScopedTimeScale fast(0.01);
  QWidget owner;
  owner.setGeometry(200, 150, 600, 400);
  owner.show();
  WaitPopup popup(&owner);
  popup.show("It is now safe to turn the unit off.", &owner);
  EXPECT_TRUE(popup.isShown());
  EXPECT_EQ(popup.text(), "It is now safe to turn the unit off.");
  const QRect g = popup.geometry();
  const QPoint ownerCentre = QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size()).center();
  EXPECT_LE(std::abs(g.center().x() - ownerCentre.x()), 1);
  EXPECT_LE(std::abs(g.center().y() - ownerCentre.y()), 1);
  EXPECT_TRUE(popup.widget()->windowFlags() & Qt::FramelessWindowHint);
  popup.closeAfter(2000);  // 20 ms at this scale
  EXPECT_TRUE(popup.isShown());
  EXPECT_TRUE(pumpUntil([&] { return !popup.isShown(); }, 2000));

  popup.show("Searching for the recording unit...");  // on the screen this time
  EXPECT_TRUE(popup.isShown());
  popup.close();
  EXPECT_FALSE(popup.isShown());
}

TEST(WaitPopup, WaitCursorScopesNestAndBeepsAreCounted) {
  guiApp();
  EXPECT_EQ(WaitCursor::depth(), 0);
  {
    WaitCursor outer;
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      WaitCursor inner;
      EXPECT_EQ(WaitCursor::depth(), 2);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(WaitCursor::depth(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  resetBeeps();
  beep(BeepKind::Warning);
  beep();
  EXPECT_EQ(beepCount(), 2);
}

TEST(WindowSurface, MovesAndSizesAreToldToTheWindow) {
  guiApp();
  struct Watcher : Window {
    std::vector<QPoint> moves;
    std::vector<QSize> sizes;
    void onMove(const QPoint& p) override { moves.push_back(p); }
    void onSize(const QSize& s) override { sizes.push_back(s); }
  } w;
  w.setGeometry(100, 100, 200, 150);
  w.show();
  Window::dispatchPending();
  w.moves.clear();
  w.sizes.clear();
  w.move(300, 220);
  w.resize(250, 160);
  Window::dispatchPending();
  ASSERT_FALSE(w.moves.empty());
  EXPECT_EQ(w.moves.back(), w.frameGeometry().topLeft());
  ASSERT_FALSE(w.sizes.empty());
  EXPECT_EQ(w.sizes.back(), QSize(250, 160));
  w.destroyWindow();
  w.move(10, 10);
  Window::dispatchPending();
  EXPECT_NE(w.moves.back(), QPoint(10, 10));  // a window that no longer exists hears nothing
}
