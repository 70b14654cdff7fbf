// The animation strip: frames cut from the strip, the frame timer, the module's animator.
#include "mapcontrol/widgets/tbmpavi.h"

#include <gtest/gtest.h>

#include <memory>

#include "mapcontrol/widgets/controlpictures.h"
#include "platform/core/clock.h"
#include "platform/draw/gdicolor.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// A strip whose frame n (1-based) is filled with colour (n, 255 - n, 7), on a silver
// top-left pixel.
platform::Bitmap numberedStrip(int width, int height, int frames) {
  platform::Bitmap strip = platform::Bitmap::create(width, height, platform::Bitmap::Format::Rgb32);
  // Whole-number division, so height must be at least frames, or the division by fh below would be
  // by zero.
  const int fh = height / frames;
  for (int y = 0; y < height; ++y) {
    // Rows left over by the division go to the last frame. With 4300 rows and 50 frames fh is 86:
    // row 85 gives 1, row 86 gives 2 and row 4299 gives 50.
    const int n = std::min(y / fh, frames - 1) + 1;
    // Both n and 255 - n must fit a colour byte, so frames can be told apart by colour up to 255
    // of them.
    for (int x = 0; x < width; ++x) strip.setPixel(x, y, platform::ColorRef::rgb(n, 255 - n, 7));
  }
  strip.setPixel(0, 0, syscolours::btnFace);
  return strip;
}

// Reads the surface as it was last painted and forces no repaint, so a wrong colour also reveals a
// frame that was set but not drawn.
platform::ColorRef centre(const TBmpAVI& avi) {
  return platform::ColorRef::fromArgb(avi.surfaceImage().pixel(avi.width() / 2, avi.height() / 2));
}

}  // namespace

TEST(TBmpAVIFrames, FiftyFramesOfA67By4300StripAre86HighAndWrap) {
  TBmpAVI avi;
  // Larger than the 67 by 86 frame, so a margin stays around it for the background check at (2,
  // 2).
  avi.resize(80, 100);
  avi.setAVI(numberedStrip(67, 4300, 50));
  avi.setFrames(50);
  EXPECT_EQ(avi.frameHeight(), 86);
  int frames = 0;
  avi.OnFrame = [&](QWidget*) { ++frames; };
  // Paints and raises OnFrame before it returns: both are checked below without pumping events.
  avi.setCurframe(50);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(centre(avi), platform::ColorRef::rgb(50, 205, 7));
  // Outside the frame: the strip's top-left colour.
  EXPECT_EQ(platform::ColorRef::fromArgb(avi.surfaceImage().pixel(2, 2)), syscolours::btnFace);

  // The frame timer's next frame after the last is the first, painted as such.
  std::vector<std::pair<int, platform::ColorRef>> shown;
  // Replaces the counting handler. It records the colour inside the callback, so the new frame
  // must already be painted when OnFrame is raised.
  avi.OnFrame = [&](QWidget*) { shown.emplace_back(avi.Curframe(), centre(avi)); };
  platform::ScopedTimeScale fast(0.05);
  avi.show();
  avi.setSpeed(20);
  avi.setEnabled(true);
  // Waits for a frame other than 50 as well as for three calls, because the wrap is what is
  // tested.
  ASSERT_TRUE(pumpUntil([&] { return shown.size() >= 3 && avi.Curframe() != 50; }));
  avi.setEnabled(false);
  // Skips calls that still report frame 50, to find the first one after the wrap.
  size_t first = 0;
  while (first < shown.size() && shown[first].first == 50) ++first;
  // Guards the indexing below in case no other frame was recorded.
  ASSERT_LT(first, shown.size());
  EXPECT_EQ(shown[first].first, 1);
  EXPECT_EQ(shown[first].second, platform::ColorRef::rgb(1, 254, 7));
  EXPECT_TRUE(avi.activeTimers().empty());
}

TEST(TBmpAVIFrames, FramesAndSpeedKeepToTheirLowerLimits) {
  TBmpAVI avi;
  avi.setFrames(0);
  EXPECT_EQ(avi.Frames(), 1);
  avi.setFrames(-3);
  EXPECT_EQ(avi.Frames(), 1);
  avi.setAVI(globeAnimationStrip());
  EXPECT_EQ(avi.frameHeight(), 4300) << "one frame: the whole strip";
  avi.setSpeed(-5);
  EXPECT_EQ(avi.Speed(), 0);
  avi.setEnabled(true);
  EXPECT_TRUE(avi.activeTimers().empty()) << "a frame time of 0 runs no timer";
  // The control is still enabled, so a frame time above 0 starts the timer with no new setEnabled
  // call.
  avi.setSpeed(40);
  EXPECT_EQ(avi.activeTimers().size(), 1u);
}

// The animator is shared by the whole module and serves one control at a time, which animated()
// returns. The steps depend on each other: the first control must hold it while the second asks.
TEST(TBmpAVIAnimator, OneControlAtATimeAndStoppingOrDestroyingEndsIt) {
  platform::ScopedTimeScale fast(0.05);
  TBmpAVI first;
  first.setAVI(globeAnimationStrip());
  first.setFrames(kGlobeFrames);
  first.setEnabled(true);
  first.show();
  first.StartFrameThread();
  EXPECT_EQ(TBmpAVI::animated(), &first);
  EXPECT_FALSE(first.Enabled()) << "the frame timer gives way to the animator";
  ASSERT_TRUE(pumpUntil([&] { return first.Curframe() >= 3; }));

  auto second = std::make_unique<TBmpAVI>();
  // A start while another control is animated is ignored; it does not take the animator over.
  second->StartFrameThread();
  EXPECT_EQ(TBmpAVI::animated(), &first);
  second.reset();  // destroying another control leaves the animator alone
  EXPECT_EQ(TBmpAVI::animated(), &first);

  TBmpAVI::StopFrameThread();
  EXPECT_EQ(TBmpAVI::animated(), nullptr);
  EXPECT_TRUE(first.activeTimers().empty());
  const int stopped = first.Curframe();
  // Gives a leftover timer the chance to fire, so an unchanged frame shows that the animation has
  // really ended.
  pumpFor(50);
  EXPECT_EQ(first.Curframe(), stopped);

  {
    // Destroyed at the end of the block while still animated. Its destructor must give the
    // animator up, or animated() would point to a dead control.
    TBmpAVI third;
    third.StartFrameThread();
    EXPECT_EQ(TBmpAVI::animated(), &third);
  }
  EXPECT_EQ(TBmpAVI::animated(), nullptr);
}

TEST(TBmpAVIMouse, MouseEventsReachTheOwnerWithTheShiftState) {
  TBmpAVI avi;
  Qt::KeyboardModifiers seen;
  int downs = 0, ups = 0;
  avi.Onmousedown = [&](QWidget*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    EXPECT_EQ(b, Qt::LeftButton);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);
    seen = m;
    ++downs;
  };
  avi.OnmouseUp = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };
  int moves = 0;
  avi.OnMouseMove = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++moves; };
  // Shift is held for the press alone, so the modifiers recorded by the handler can come from no
  // other event.
  press(&avi, QPoint(10, 12), Qt::LeftButton, Qt::ShiftModifier);
  release(&avi, QPoint(10, 12));
  move(&avi, QPoint(20, 20), Qt::NoButton);  // moves without a button held reach the owner too
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(seen & Qt::ShiftModifier);
}
