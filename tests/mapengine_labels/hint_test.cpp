// The hover hint over a small street file: the name, kind and house numbers of what lies under a
// point, roads before other features, the user street before the map, a nested request, and the
// kinds of every feature code. The house numbers come from a stand-in for the search library.
#include <gtest/gtest.h>

#include <map>

#include "labelsfixture.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/hint.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkwriter.h"

using namespace mapengine;
using labelstest::FixedDc;

namespace {

// Features of the hint file (the fixture's view: map (x, y) is screen (x + 1000, 1150 - y)).
// Row of short vertical lines at screen x = 20 + 20 k, y 10..50, one for each code below.
constexpr int kRowCodes[] = {41, 229, 231, 17, 240, 5};

class HintTest : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    renderState().options.HintKind = true;
    renderer().hooks.segmentAddressRange = [this](const void* record, int32_t& from, int32_t& to) {
      const int code = static_cast<const uint8_t*>(record)[1];
      asked.push_back(code);
      if (inner) innerText = HintTextAt(*inner, 100, 130);
      const auto r = ranges.find(code);
      from = r == ranges.end() ? 0 : r->second.first;
      to = r == ranges.end() ? 0 : r->second.second;
    };
  }

  // A park (code 170, "CENTRAL PARK") whose south edge runs along screen y 130 from x 50 to 150,
  // a street (code 78, "MAPLE AVE") across it at screen x 100 from y 150 up to 90, and the row.
  int loadFile(bool parkFirst) {
    VjkWriter w;
    w.text("MAPLE AVE");
    w.text("CENTRAL PARK");
    w.text("FEATURE ROW");
    auto park = [&] {
      w.nameRef(2);
      w.featureCode(170);
      w.polyline(13, {}, true, -950, 1020, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
      w.separator();
    };
    auto street = [&] {
      w.nameRef(1);
      w.featureCode(78);
      w.polyline(13, {}, true, -900, 1000, {{0, 60}});
      w.separator();
    };
    if (parkFirst) park();
    street();
    if (!parkFirst) park();
    w.nameRef(3);
    for (size_t k = 0; k < std::size(kRowCodes); ++k) {
      w.featureCode(uint8_t(kRowCodes[k]));
      w.polyline(13, {}, true, -980 + 20 * int(k), 1100, {{0, 40}});
    }
    w.separator();
    return load(parkFirst ? "YHINT1.VJK" : "YHINT2.VJK", w);
  }

  std::string hint(int x, int y) {
    FixedDc dc;
    return HintTextAt(dc, x, y).str();
  }

  std::map<int, std::pair<int32_t, int32_t>> ranges{{78, {199, 101}}};
  std::vector<int> asked;
  platform::Dc* inner = nullptr;
  ShortStr innerText = "untouched";
};

}  // namespace

TEST_F(HintTest, AStreetGivesItsNameKindAndHouseNumbersAndWinsOverAParkEdge) {
  for (const bool parkFirst : {true, false}) {
    SCOPED_TRACE(parkFirst ? "park first" : "street first");
    mapFiles().clear();
    ASSERT_GT(loadFile(parkFirst), 0);
    EXPECT_EQ(hint(100, 110), " Maple Ave (A41) \r\n 101 - 199") << "ordered low to high";
    EXPECT_EQ(hint(100, 130), " Maple Ave (A41) \r\n 101 - 199") << "the street over the park's edge";
    EXPECT_EQ(hint(130, 130), "Central Park (D85)") << "the park alone";
    EXPECT_EQ(hint(180, 100), "") << "nothing there";
  }
  ranges[78] = {0, 0};
  EXPECT_EQ(hint(100, 110), "Maple Ave (A41)") << "no house numbers";
  ranges[78] = {250, 250};
  EXPECT_EQ(hint(100, 110), " Maple Ave (A41) \r\n 250") << "a one-number range";
  renderState().options.HintKind = false;
  ranges[78] = {0, 0};
  EXPECT_EQ(hint(100, 110), "Maple Ave");
}

TEST_F(HintTest, EveryFeatureCodeHasAKind) {
  ASSERT_GT(loadFile(true), 0);
  const char* kinds[] = {"Feature Row (A00)", "Feature Row (H80)",  "Feature Row (X00)",
                         "Rail Line (G17)",   "Feature Row (G240)", "Feature Row (G5)"};
  for (size_t k = 0; k < std::size(kRowCodes); ++k) EXPECT_EQ(hint(20 + 20 * int(k), 30), kinds[k]) << kRowCodes[k];
  const struct {
    int code;
    const char* kind;
  } table[] = {{0, "G0"},    {40, "G40"},  {41, "A00"},  {78, "A41"},   {170, "D85"},
               {229, "H80"}, {230, "H81"}, {231, "X00"}, {232, "G232"}, {255, "G255"}};
  for (const auto& t : table) EXPECT_EQ(FeatureKindText(t.code).str(), t.kind) << t.code;
}

TEST_F(HintTest, TheUserStreetLayerIsAskedFirst) {
  ASSERT_GT(loadFile(true), 0);
  ASSERT_TRUE(renderer().hooks.userStreetAt) << "the renderer's start plugs in the user streets";
  TUserStreet s;
  s.roadType = 79;
  s.name = "MY LANE";
  s.points = {{-900, 1010}, {-900, 1050}};
  s.minX = s.maxX = -900;
  s.minY = 1010;
  s.maxY = 1050;
  userStreetState().streets.push_back(s);
  EXPECT_EQ(hint(100, 120), "MY LANE (A42)") << "over the map's MAPLE AVE";
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(hint(100, 145), " Maple Ave (A41) \r\n 101 - 199") << "beyond the user street's end";
}

TEST_F(HintTest, AUserStreetWinsOverTheMapAndANestedRequestAnswersNothing) {
  ASSERT_GT(loadFile(true), 0);
  renderer().hooks.userStreetAt = [](int32_t x, int32_t, ShortStr& name, int32_t& roadType) {
    if (x != 100) return false;
    name = "My Lane";
    roadType = 79;
    return true;
  };
  EXPECT_EQ(hint(100, 110), "My Lane (A42)");
  EXPECT_TRUE(asked.empty()) << "the map was not searched";
  EXPECT_EQ(hint(130, 130), "Central Park (D85)");
  renderer().hooks.userStreetAt = nullptr;

  FixedDc dc;
  inner = &dc;
  EXPECT_EQ(hint(100, 110), " Maple Ave (A41) \r\n 101 - 199");
  EXPECT_EQ(innerText.str(), "") << "a request inside a request";
  inner = nullptr;
  // Afterwards the hit test is over and the view as it was.
  const TViewRec before = CurView();
  FixedDc after;
  after.setRop2(platform::Rop2::XorPen);
  HintTextAt(after, 100, 110);
  EXPECT_FALSE(renderState().HitTestMode);
  EXPECT_EQ(renderState().LineMode, LmScreen);
  EXPECT_TRUE(CurView() == before);
  EXPECT_EQ(after.rop2(), platform::Rop2::XorPen);
  EXPECT_EQ(hint(100, 110), " Maple Ave (A41) \r\n 101 - 199") << "the guard is released";
}
