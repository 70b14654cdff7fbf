// The map-control wrapper against the fake control: members by DISPID, results and failures
// returned (never thrown), device contexts as handles, the 15 events, two wrappers apart, and a
// control that is not registered.
#include "viewer/cvexel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/dispatch.h"
#include "platform/comlite/handletable.h"
#include "platform/draw/dcpainter.h"
#include "tests/support/mapstandin.h"
#include "tests/viewer/viewertest.h"

using namespace viewer;

namespace {

// Records what the control tells its host.
struct Recorder : VexelEvents {
  std::vector<std::string> heard;
  void OnClick() override { heard.push_back("Click"); }
  void OnDblClick() override { heard.push_back("DblClick"); }
  void OnMouseUp(int b, int s, int x, int y) override {
    heard.push_back("MouseUp " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
                    std::to_string(y));
  }
  void OnMouseDown(int b, int s, int x, int y) override {
    heard.push_back("MouseDown " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
                    std::to_string(y));
  }
  void OnMouseMove(int b, int s, int x, int y) override {
    heard.push_back("MouseMove " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
                    std::to_string(y));
  }
  void OnPaintAfter(uint32_t dc) override {
    auto resolved = comlite::HandleTable::instance().lookup(dc, comlite::HandleKind::DeviceContext);
    heard.push_back(resolved ? "PaintAfter dc" : "PaintAfter no dc");
  }
  void OnOtherEvent(int id) override { heard.push_back("other " + std::to_string(id)); }
};

comlite::Dispatch* dispatchOf(CVexel& v) { return v.dispatch(); }

comlite::Variant fakeGet(CVexel& v, int32_t id) {
  comlite::Variant out;
  EXPECT_TRUE(comlite::succeeded(comlite::getProperty(dispatchOf(v), id, out)));
  return out;
}

class VexelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vtest::guiApp();
    vtest::registerFakeControl();
  }
  void SetUp() override {
    host.resize(400, 300);
    other.resize(400, 300);
  }
  QWidget host, other;
  Recorder heardA, heardB;
};

}  // namespace

TEST_F(VexelTest, MembersGoByDispidAndTheirResultsComeBack) {
  CVexel v;
  ASSERT_TRUE(v.Create(vexel::kViewerWindowName, true, QRect(0, 0, 400, 300), &host, vexel::kViewerControlId, &heardA));
  ASSERT_TRUE(v.IsCreated());
  EXPECT_EQ(v.ControlId(), 2001);
  ASSERT_NE(v.ControlWidget(), nullptr);
  EXPECT_EQ(v.ControlWidget()->objectName(), "VEXEL");
  EXPECT_EQ(v.ControlWidget()->parentWidget(), &host);

  ASSERT_TRUE(v.ZoomWindow(-121.9, 37.9, -121.5, 37.6));
  EXPECT_DOUBLE_EQ(*v.GetLonLeft(), -121.9);
  EXPECT_DOUBLE_EQ(*v.GetLatTop(), 37.9);
  EXPECT_DOUBLE_EQ(*v.GetLonRight(), -121.5);
  EXPECT_DOUBLE_EQ(*v.GetLatBottom(), 37.6);
  EXPECT_DOUBLE_EQ(v.LonLeft(), -121.9);  // the extents the heading marker reads

  ASSERT_TRUE(v.FindClosest(-121.75, 37.8, 0.5));
  EXPECT_EQ(*v.GetResult(), "MAIN ST\tNORTHGATE\t100 - 198\tCA\t95811\t-121.7500\t37.8000\t0.10");
  ASSERT_TRUE(v.SetPath_data1("/maps/data"));
  ASSERT_TRUE(v.SetMapmode(0));
  ASSERT_TRUE(v.SetEdgePan(true));
  ASSERT_TRUE(v.ZoomPan(vexel::pan::East));
  EXPECT_DOUBLE_EQ(*v.GetLonLeft(), -121.7);
  ASSERT_TRUE(v.InvokeMethod(vexel::dispid::ZoomIn));
  EXPECT_GT(*v.GetScale(), 0.0);
  EXPECT_GE(*v.GetMagnitude(), 0);
  for (auto op : {&CVexel::ExecZipcode, &CVexel::ExecStreet, &CVexel::ExecPlace, &CVexel::ExecPhone, &CVexel::Redraw,
                  &CVexel::ZoomAll, &CVexel::ZoomOut})
    EXPECT_TRUE((v.*op)());

  // Device contexts travel as handles that name the caller's context for the call only.
  QImage page(200, 100, QImage::Format_RGB32);
  platform::PainterDc dc(page);
  const size_t handlesBefore = comlite::HandleTable::instance().size();
  ASSERT_TRUE(v.DrawScalebar(dc, 20, 80));
  EXPECT_EQ(fakeGet(v, mapstandin::kDcSeen).str(), dc.describe());
  ASSERT_TRUE(v.DirectDraw(dc, 0, 0, 200, 100, true, true, false));
  EXPECT_EQ(comlite::HandleTable::instance().size(), handlesBefore);

  EXPECT_EQ(fakeGet(v, mapstandin::kCallLog).str(),
            "ZoomWindow;LonLeft;LatTop;LonRight;LatBottom;LonLeft;FindClosest;Result;Path_data1;Mapmode;EdgePan;"
            "ZoomPan;LonLeft;ZoomIn;Scale;Magnitude;ExecZipcode;ExecStreet;ExecPlace;ExecPhone;Redraw;ZoomAll;"
            "ZoomOut;DrawScalebar 20,80;DirectDraw 0,0,200,100;");
}

// A call the control refuses comes back as a failure with the control's reason; nothing throws
// and the extents read as "not a number" instead of a made-up edge.
TEST_F(VexelTest, FailuresOfTheControlAreReturnedWithItsReason) {
  CVexel v;
  ASSERT_TRUE(v.Create("VEXEL", true, QRect(0, 0, 100, 100), &host, 2001, &heardA));
  ASSERT_TRUE(comlite::succeeded(comlite::putProperty(dispatchOf(v), mapstandin::kFailing, comlite::Variant(true))));
  const platform::Status zoom = v.ZoomWindow(1, 2, 3, 4);
  ASSERT_FALSE(zoom);
  EXPECT_NE(zoom.message().find(mapstandin::kFailureText), std::string::npos) << zoom.message();
  EXPECT_NE(zoom.message().find("Zooming the map to an area"), std::string::npos);
  const auto left = v.GetLonLeft();
  ASSERT_FALSE(left);
  EXPECT_NE(left.error().message.find(mapstandin::kFailureText), std::string::npos);
  EXPECT_TRUE(std::isnan(v.LonLeft()));
  EXPECT_FALSE(v.GetResult());

  CVexel none;  // never created: every member says so
  EXPECT_FALSE(none.Redraw());
  EXPECT_FALSE(none.GetScale());
}

// Each of the 15 events reaches the sink; the six the viewer uses arrive with their arguments
// (the mouse events' 16-bit button and shift as integers), the nine others are taken and let go.
TEST_F(VexelTest, TheSinkTakesAllFifteenEvents) {
  CVexel v;
  ASSERT_TRUE(v.Create("VEXEL", true, QRect(0, 0, 100, 100), &host, 2001, &heardA));
  const int32_t all[] = {vexel::event::FindRte,  vexel::event::PaintAfter,   vexel::event::PaintBefore,
                         vexel::event::FindDir,  vexel::event::Find,         vexel::event::FindPlace,
                         vexel::event::Status,   vexel::event::Direct,       vexel::event::DirectBefore,
                         vexel::event::Click,    vexel::event::DblClick,     vexel::event::Resize,
                         vexel::event::MouseDown, vexel::event::MouseMove,   vexel::event::MouseUp};
  static_assert(std::size(all) == vexel::event::kCount);
  heardA.heard.clear();
  for (int32_t id : all) {
    ASSERT_TRUE(comlite::succeeded(comlite::callMethod(dispatchOf(v), mapstandin::kFireEvent, {comlite::Variant::i4(id)})));
  }
  EXPECT_EQ(heardA.heard, (std::vector<std::string>{"other 1", "PaintAfter dc", "other 3", "other 4", "other 5",
                                                     "other 6", "other 7", "other 8", "other 9", "Click", "DblClick",
                                                     "other 12", "MouseDown 2 2 40 30", "MouseMove 2 2 40 30",
                                                     "MouseUp 2 2 40 30"}));
}

// Two wrappers in one process, both control id 2001 under different parents: each hears only its
// own control's events and reads only its own control's results.
TEST_F(VexelTest, TwoWrappersKeepEventsAndResultsApart) {
  CVexel a, b;
  ASSERT_TRUE(a.Create("VEXEL", true, QRect(0, 0, 100, 100), &host, 2001, &heardA));
  ASSERT_TRUE(b.Create("VEXEL", false, QRect(0, 0, 100, 100), &other, 2001, &heardB));
  EXPECT_FALSE(b.ControlWidget()->isVisibleTo(&other));  // the hidden report control
  heardA.heard.clear();
  heardB.heard.clear();
  ASSERT_TRUE(a.FindClosest(-100, 40, 1));
  ASSERT_TRUE(b.FindClosest(-90, 30, 1));
  ASSERT_TRUE(a.ZoomWindow(-10, 10, 10, -10));
  EXPECT_NE(a.GetResult()->find("\t-100.0000\t40.0000\t"), std::string::npos);
  EXPECT_NE(b.GetResult()->find("\t-90.0000\t30.0000\t"), std::string::npos);
  EXPECT_DOUBLE_EQ(*a.GetLonLeft(), -10);
  EXPECT_DOUBLE_EQ(*b.GetLonLeft(), -100);  // the other still has its own view

  comlite::callMethod(dispatchOf(a), mapstandin::kFireEvent, {comlite::Variant::i4(vexel::event::Click)});
  comlite::callMethod(dispatchOf(b), mapstandin::kFireEvent, {comlite::Variant::i4(vexel::event::DblClick)});
  EXPECT_EQ(heardA.heard, std::vector<std::string>{"Click"});
  EXPECT_EQ(heardB.heard, std::vector<std::string>{"DblClick"});

  // A wrapper that goes leaves the other alone.
  b.Destroy();
  comlite::callMethod(dispatchOf(a), mapstandin::kFireEvent, {comlite::Variant::i4(vexel::event::Click)});
  EXPECT_EQ(heardA.heard.size(), 2u);
  EXPECT_EQ(heardB.heard.size(), 1u);
}

// Without the control registered, creation fails with a text that names the control; the
// wrapper holds nothing and nothing crashes.
TEST_F(VexelTest, AnUnregisteredControlFailsCleanly) {
  vtest::unregisterFakeControl();
  CVexel v;
  const platform::Status st = v.Create("VEXEL", true, QRect(0, 0, 100, 100), &host, 2001, &heardA);
  vtest::registerFakeControl();
  ASSERT_FALSE(st);
  EXPECT_NE(st.message().find("Geodrel40 is not registered"), std::string::npos) << st.message();
  EXPECT_FALSE(v.IsCreated());
  EXPECT_EQ(v.ControlWidget(), nullptr);
  EXPECT_FALSE(v.ZoomAll());
  EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
}
