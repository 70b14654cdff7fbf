#include "platform/gui/window.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "guitestapp.h"
#include "platform/core/clock.h"
#include "platform/gui/beep.h"
#include "platform/gui/waitpopup.h"

using namespace platform;

namespace {

class Canvas : public Window {
 public:
  std::vector<std::string> passes;
  QRegion lastRegion;

 protected:
  void onEraseBackground(QImage& image, const QRegion& region) override {
    passes.push_back("erase");
    Window::onEraseBackground(image, region);
  }
  void onPaint(QImage& image, const QRegion& region) override {
    passes.push_back("paint");
    lastRegion = region;
    QPainter p(&image);
    p.fillRect(QRect(10, 10, 20, 20), Qt::red);
  }
};

}  // namespace

TEST(WindowSurface, PaintCycleErasesThenPaintsAndThePaintEventOnlyCopies) {
  guiApp();
  Canvas w;
  w.setBackgroundColour(Qt::white);
  w.resize(100, 80);
  w.show();
  w.invalidate();
  w.updateWindow();
  Window::dispatchPending();
  EXPECT_EQ(w.passes, (std::vector<std::string>{"erase", "paint"}));
  EXPECT_EQ(w.surfaceImage().size(), QSize(100, 80));
  EXPECT_EQ(w.surfaceImage().pixelColor(15, 15), QColor(Qt::red));
  EXPECT_EQ(w.surfaceImage().pixelColor(50, 50), QColor(Qt::white));

  // Drawing outside a paint cycle stays on the surface and is what the window shows.
  {
    QPainter p(&w.surfaceImage());
    p.fillRect(QRect(60, 40, 10, 10), Qt::blue);
  }
  w.surfaceUpdated(QRect(60, 40, 10, 10));
  const QImage shown = w.grab().toImage();
  EXPECT_EQ(shown.pixelColor(65, 45), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(Qt::red));
  EXPECT_EQ(w.passes.size(), 2u);  // copying is no paint cycle

  // Invalidating without erase runs only the paint pass, on the region asked for; invalidations
  // before the cycle runs gather into one cycle.
  w.passes.clear();
  w.invalidate(QRect(0, 0, 10, 10), false);
  w.invalidate(QRect(20, 20, 10, 10), false);
  const int cycles = w.paintCycles();
  Window::dispatchPending();
  EXPECT_EQ(w.passes, (std::vector<std::string>{"paint"}));
  EXPECT_EQ(w.paintCycles(), cycles + 1);
  EXPECT_EQ(w.lastRegion, QRegion(QRect(0, 0, 10, 10)) + QRegion(QRect(20, 20, 10, 10)));
  EXPECT_EQ(w.surfaceImage().pixelColor(65, 45), QColor(Qt::blue));  // kept: not erased

  // A resize keeps what is drawn and repaints the whole window with erase.
  w.passes.clear();
  w.resize(120, 90);
  w.updateWindow();
  EXPECT_EQ(w.surfaceImage().size(), QSize(120, 90));
  EXPECT_EQ(w.passes, (std::vector<std::string>{"erase", "paint"}));
}

TEST(WindowSurface, PaintHandlerDrawsForCodeThatIsNoSubclass) {
  guiApp();
  Window w;
  w.resize(40, 40);
  int calls = 0;
  w.setPaintHandler([&](QImage& image, const QRegion&) {
    ++calls;
    QPainter(&image).fillRect(image.rect(), Qt::green);
  });
  w.invalidate();
  w.updateWindow();
  w.updateWindow();  // nothing pending: no second cycle
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(w.grab().toImage().pixelColor(5, 5), QColor(Qt::green));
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
