// The map control as a host shows it: its tool bar over the map, and its property pages in the
// property frame the host opens over it.
#include "layouttest.h"
#include "platform/comlite/propertyframe.h"
#include "vexelhost.h"

using namespace vexeltest;
using namespace vexel::dispid;

namespace {

class HostedControlLayout : public VexelTest {};

TEST_F(HostedControlLayout, TheToolBarOverTheMap) {
  auto c = makeControl(800, 600);
  ASSERT_FALSE(comlite::failed(c->created()));
  c->put(Toolbarmode, comlite::Variant::i4(1));  // docked along the map's top
  pumpEvents();
  layouttest::checkShown(c->host(), "mapcontrol-tool-bar");
}

TEST_F(HostedControlLayout, ThePropertyFrame) {
  auto c = makeControl(400, 300);
  ASSERT_FALSE(comlite::failed(c->created()));
  bool shown = false;
  answerDialog(platform::kIdCancel, [&shown](platform::Window& w) {
    auto& frame = dynamic_cast<comlite::PropertyFrame&>(w);
    shown = true;
    ASSERT_EQ(frame.pageCount(), 4);
    const char* names[] = {"screen", "paths", "overlays", "underlay"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(frame.setActivePage(i));
      layouttest::checkShown(&frame, QStringLiteral("mapcontrol-properties-%1").arg(names[i]));
    }
  });
  comlite::PropertyFrame::run(c->dispatch(), "Geodrel40 Properties");
  EXPECT_TRUE(shown);
}

}  // namespace
