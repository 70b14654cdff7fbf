// The seven gauges: what each reads from the track store, where its needles point, what it
// writes, and what it does with a point that has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gaugefixture.h"
#include "platform/draw/recordingdc.h"
#include "viewer/common/altimetergauge.h"
#include "viewer/common/analogchannelgauge.h"
#include "viewer/common/clockgauge.h"
#include "viewer/common/compassgauge.h"
#include "viewer/common/coordinategauge.h"
#include "viewer/common/elapsedtimegauge.h"
#include "viewer/common/needleshapes.h"
#include "viewer/common/speedgauge.h"

using namespace viewer;
using namespace gaugetest;

namespace {

// The texts drawn, in order, as "x,y text".
std::vector<std::string> textsDrawn(const platform::RecordingDc& dc) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines()) {
    if (l.rfind("TextOut ", 0) != 0) continue;
    int x = 0, y = 0, n = 0;
    // %n stores how many characters were read, so n becomes the offset of the quoted text: 14 for
    // a line that starts with TextOut 50,30 and a space. The space before %n stops at the opening
    // quote, so leading blanks inside the text survive, which the clock's blanking tests rely on.
    std::sscanf(l.c_str(), "TextOut %d,%d %n", &x, &y, &n);
    std::string t = l.substr(static_cast<size_t>(n));
    // The substr drops the first and last character, the enclosing quotes. Escapes inside the text
    // stay as the recorder wrote them, so expected strings must contain them too.
    out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + t.substr(1, t.size() - 2));
  }
  return out;
}

// Asks the gauge itself for the box of a needle at this angle. A comparison with it checks the
// angle and the box fraction but not the box geometry; the literal boxes such as {47, -2, 8, 55}
// pin that down.
GaugeBox boxAt(CGauge& g, float angle, float fraction) {
  GaugeBox b;
  g.PlaceBox(angle, fraction, b);
  return b;
}

// Turns the saver's edges into position and size so that it compares with a GaugeBox: edges 47,
// -2, 55, 53 become {47, -2, 8, 55}.
GaugeBox savedBox(const TrackGauge& g) {
  const platform::Rect r = g.Saver().SavedArea();
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A gauge of 100 by 100 at the origin (centre 50, 50) drawing on `dc` from `store`.
template <typename G>
void place(G& g, platform::Dc& dc, const Store& store, int width = 100, int height = 100) {
  // The gauge gets the addresses of the DC and of the store's api, so both must outlive its use;
  // the tests declare them before the gauge for that reason.
  g.SetDC(&dc);
  g.SetRect(0, 0, width, height, width == height);
  g.SetTrackApi(&store.api);
}

Pt speedPoint(float kmh) {
  Pt p;
  p.kmh = kmh;
  return p;
}

}  // namespace

// The cases fix a linear scale of 270 degrees with its middle upright. In km/h that is 270 / 160 =
// 1.6875 degrees a unit, so the stop at 170 lies at (170 - 80) x 1.6875 = 151.875. In mph it is
// 2.7 degrees a unit, and the stop at 110 gives (110 - 50) x 2.7 = 162.
TEST(SpeedGauge, NeedleAnglesOfTheScaleAndPastItsEnd) {
  struct Case {
    int unit;
    float kmh;
    float angle;
  } cases[] = {
      {0, 80, 0},                // straight up
      {0, 0, -135},              // scale start
      {0, 160, 135},             // scale end
      {0, 300, 151.875f},        // past the end: stops at 170 instead of going round
      {1, 160.9344f, 135},       // 100 mph
      {1, 400, 162},             // past 110 mph
      {2, 92.6f, 0},             // 50 knots
  };
  for (const Case& c : cases) {
    Store store({speedPoint(c.kmh)});
    platform::RecordingDc dc;
    CSpeedGauge g;
    place(g, dc, store);
    g.SetUnit(c.unit);
    // The angle comes from the speed the store returns, not from the table: the boxes below are
    // compared exactly, while the table value may be off by up to 0.01 degree.
    const float angle = g.NeedleAngle(static_cast<float>(store.api.GetSpeed(0, 0, c.unit)));
    EXPECT_NEAR(angle, c.angle, 0.01) << c.unit << " " << c.kmh;
    g.Update(0, 0);
    EXPECT_EQ(savedBox(g), boxAt(g, angle, needles::kSlimBox)) << c.unit << " " << c.kmh;
  }
  // 80 km/h is exactly 0 degrees: the box is the upright one.
  Store store({speedPoint(80)});
  platform::RecordingDc dc;
  CSpeedGauge g;
  place(g, dc, store);
  g.Update(0, 0);
  // The upright box starts at y = -2, so the saved area reaches two pixels above the gauge's own
  // rectangle.
  EXPECT_EQ(savedBox(g), (GaugeBox{47, -2, 8, 55}));
}

TEST(SpeedGauge, LabelNamesTheUnitAndAMissingSpeedKeepsTheNeedle) {
  const char* labels[] = {"kmh", "mph", "knot"};
  for (int unit = 0; unit < 3; ++unit) {
    Store store({speedPoint(50)});
    platform::RecordingDc dc;
    CSpeedGauge g;
    place(g, dc, store);
    g.SetUnit(unit);
    g.Update(0, 0);
    // ASSERT rather than EXPECT, because the next line indexes element 0 and must not run on an
    // empty list.
    ASSERT_EQ(textsDrawn(dc).size(), 1u);
    EXPECT_EQ(textsDrawn(dc)[0], std::string("50,30 ") + labels[unit]);
  }
  // 120 km/h puts the needle at (120 - 80) x 1.6875 = 67.5 degrees.
  Store store({speedPoint(120)});  // a needle clear of the label, which every update draws again
  QImage image = mapPicture(100, 100);
  platform::PainterDc dc(image);
  CSpeedGauge g;
  place(g, dc, store);
  g.DrawDial();
  g.Update(0, 0);
  // A deep copy is needed, since the DC goes on drawing into the image itself.
  const QImage withNeedle = image.copy();
  g.Update(0, 5);  // no such point: speed -1
  EXPECT_EQ(differingPixels(image, withNeedle), 0);
  EXPECT_EQ(g.Saver().IsSaved(), 1);
}

TEST(CompassGauge, NeedleAtTheCourseAndNoneWithoutOne) {
  Pt east = at(2007, 3, 9, 10, 0, 0);
  east.course = 90;
  Pt north = at(2007, 3, 9, 10, 0, 1);
  north.course = 0;
  Store store({east, north});
  QImage image = mapPicture(100, 100);
  platform::PainterDc dc(image);
  CCompassGauge g;
  place(g, dc, store);
  g.DrawDial();
  // Taken after the dial and before the first needle, this is the picture that must come back once
  // the needle is gone.
  const QImage dial = image.copy();
  g.Update(0, 0);
  EXPECT_EQ(savedBox(g), boxAt(g, 90, needles::kSlimBox));
  EXPECT_EQ(pixelAt(image, 85, 50), gaugecolours::white);  // the needle points right
  g.Update(0, 1);
  EXPECT_EQ(savedBox(g), (GaugeBox{47, -2, 8, 55}));
  // A point without a course (-1 from the store) shows no needle rather than one at -1 degree.
  g.Update(0, 7);
  // Unlike the speed gauge, which keeps its old needle when the value is missing, the compass puts
  // the background back and saves no new one.
  EXPECT_EQ(g.Saver().IsSaved(), 0);
  EXPECT_EQ(differingPixels(image, dial), 0);
}

// A full turn is 10000 for the thousands needle, 1000 for the hundreds and 100000 for the
// ten-thousands. Angles are not reduced to one turn: 1250 gives 1250 x 0.36 = 450 for the
// hundreds. For 12500 the hundreds needle uses the remaining 2500, giving 900 and not 4500.
// Negative altitudes turn backwards.
TEST(AltimeterGauge, ThreeNeedleAnglesFromOneAltitude) {
  struct Case {
    int altitude;
    float thousands, hundreds, tenThousands;
  } cases[] = {
      {1250, 45, 450, 4.5f},       // hundreds at 450: points like 90
      {0, 0, 0, 0},                //
      {12500, 450, 900, 45},       // the whole ten-thousands come off the hundreds as whole turns
      {-300, -10.8f, -108, -1.08f},
      {99999, 3599.964f, 3599.64f, 359.9964f},
  };
  for (const Case& c : cases) {
    const CAltimeterGauge::Angles a = CAltimeterGauge::NeedleAngles(c.altitude);
    EXPECT_NEAR(a.thousands, c.thousands, 1e-3) << c.altitude;
    EXPECT_NEAR(a.hundreds, c.hundreds, 1e-2) << c.altitude;
    EXPECT_NEAR(a.tenThousands, c.tenThousands, 1e-4) << c.altitude;
  }
}

TEST(AltimeterGauge, SavesTheJoinOfItsNeedlesAndReadsFeetWhenItSaysFeet) {
  Pt p;
  p.metres = 1250;
  Store store({p});
  struct Case {
    int unit;
    const char* label;
    int altitude;  // what the needles show
  } cases[] = {{0, "m", 1250}, {1, "ft.", 4101}, {2, "ft.", 4101}};  // 1250 m = 4101 ft
  for (const Case& c : cases) {
    platform::RecordingDc dc;
    CAltimeterGauge g;
    place(g, dc, store);
    g.SetUnit(c.unit);
    g.Update(0, 0);
    ASSERT_EQ(textsDrawn(dc).size(), 1u);
    EXPECT_EQ(textsDrawn(dc)[0], std::string("50,30 ") + c.label);
    const CAltimeterGauge::Angles a = CAltimeterGauge::NeedleAngles(c.altitude);
    // The three needles share one saved area, so it has to cover the union of their boxes. Each
    // needle has its own box fraction, and pairing an angle with the wrong one changes the
    // expected union.
    GaugeBox want = joinBoxes(boxAt(g, a.thousands, needles::kBroadBox), boxAt(g, a.hundreds, needles::kSlimBox));
    want = joinBoxes(want, boxAt(g, a.tenThousands, needles::kRimPointerBox));
    EXPECT_EQ(savedBox(g), want) << c.unit;
    // Three needles: two filled polygons of six points and the rim pointer.
    int fills = 0;
    for (const std::string& l : dc.lines()) fills += l.rfind("FillRgn", 0) == 0;
    EXPECT_EQ(fills, 3);
  }
}

TEST(AltimeterGauge, NoAltitudeDrawsNothingAtAll) {
  Pt with = at(2007, 3, 9, 10, 0, 0);
  with.metres = 500;
  Pt without = at(2007, 3, 9, 10, 0, 1);
  // The fixture writes this value into the record as an altitude field of 0, which the store
  // reports as no altitude.
  without.metres = recorder::kNoAltitude;
  Store store({with, without});
  QImage image = mapPicture(100, 100);
  platform::PainterDc dc(image);
  CAltimeterGauge g;
  place(g, dc, store);
  g.DrawDial();
  g.Update(0, 0);
  const QImage before = image.copy();
  g.Update(0, 1);
  // The needles of the 500 m point stay in place: the update returns without restoring the
  // background, so the saver still holds it.
  EXPECT_EQ(differingPixels(image, before), 0);
  EXPECT_EQ(g.Saver().IsSaved(), 1);
}

// The scale is (reading - 2048) x 135 / 2048 degrees, so the top reading 4095 ends just short of
// 135, at 2047 x 135 / 2048 = 134.934.
TEST(AnalogChannelGauge, ReadingSweepsTheScaleAndNoReadingDrawsNoLabelOrNeedle) {
  Pt p;
  p.analog[3] = 2048;
  p.analog[5] = 4095;
  Store store({p});
  EXPECT_FLOAT_EQ(CAnalogChannelGauge::NeedleAngle(2048), 0);
  EXPECT_FLOAT_EQ(CAnalogChannelGauge::NeedleAngle(0), -135);
  EXPECT_NEAR(CAnalogChannelGauge::NeedleAngle(4095), 134.934f, 1e-3);
  {
    platform::RecordingDc dc;
    CAnalogChannelGauge g;
    place(g, dc, store);
    // The channel number is the index into analog, counted from 0, and the label shows the same
    // number. Just analog[3] holds 2048, so the upright box below also proves that the right
    // channel was read.
    g.SetChannel(3);
    g.Update(0, 0);
    EXPECT_EQ(textsDrawn(dc), std::vector<std::string>{"50,30 V Ch.3"});
    EXPECT_EQ(savedBox(g), (GaugeBox{47, -2, 8, 55}));  // 2048 is exactly upright
  }
  {
    platform::RecordingDc dc;
    CAnalogChannelGauge g;
    place(g, dc, store);
    g.SetChannel(5);
    g.Update(0, 3);  // no such point: -1
    EXPECT_TRUE(textsDrawn(dc).empty());
    int fills = 0;
    for (const std::string& l : dc.lines()) fills += l.rfind("FillRgn", 0) == 0;
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(g.Saver().IsSaved(), 1);  // the box is saved all the same
    // The missing reading -1 still goes through the angle formula, so the saved box lies slightly
    // before the scale start, at about -135.07 degrees.
    EXPECT_EQ(savedBox(g), boxAt(g, CAnalogChannelGauge::NeedleAngle(-1), needles::kSlimBox));
  }
}

// Hours above 12 lose 12 but 12 itself stays, hence 375 at 12:30. The hour and minute hands creep
// with the smaller units: at 13:15:30 the minute hand is at 15.5 x 6 = 93. The second hand moves 6
// degrees a second.
TEST(ClockGauge, HandsAndHalfOfTheDay) {
  struct Case {
    int h, m, s;
    float hour, minute, second;
    const char* half;
  } cases[] = {
      {12, 30, 0, 375, 180, 0, "pm"},  // 12.5 x 30: like 15 degrees
      {0, 0, 0, 0, 0, 0, "am"},
      {11, 59, 59, 359.9917f, 359.9f, 354, "am"},
      {13, 15, 30, 37.75f, 93, 180, "pm"},
      {23, 59, 59, 359.9917f, 359.9f, 354, "pm"},
  };
  for (const Case& c : cases) {
    const CClockGauge::Angles a = CClockGauge::HandAngles(c.h, c.m, c.s);
    EXPECT_NEAR(a.hour, c.hour, 1e-3) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_NEAR(a.minute, c.minute, 1e-3) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_NEAR(a.second, c.second, 1e-3) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_STREQ(CClockGauge::HalfOfDay(c.h), c.half);
  }
  Store store({at(2007, 3, 9, 12, 30, 0)});
  platform::RecordingDc dc;
  CClockGauge g;
  place(g, dc, store);
  g.Update(0, 0, 0);
  EXPECT_EQ(textsDrawn(dc), std::vector<std::string>{"50,30 pm"});
  GaugeBox want = joinBoxes(boxAt(g, 375, needles::kBroadBox), boxAt(g, 180, needles::kSlimBox));
  want = joinBoxes(want, boxAt(g, 0, needles::kSecondHandBox));
  EXPECT_EQ(savedBox(g), want);
}

// The gauge blanks when the half of the day differs from the one it drew last. The first update
// has nothing to blank, and 12:00:01 to 23:59:59 stays within pm, so a long step alone causes no
// blanking.
TEST(ClockGauge, NoonAndMidnightBlankTheOldHalfFirst) {
  Store store({at(2007, 3, 9, 11, 59, 59), at(2007, 3, 9, 12, 0, 0), at(2007, 3, 9, 12, 0, 1),
               at(2007, 3, 9, 23, 59, 59), at(2007, 3, 10, 0, 0, 0)});
  platform::RecordingDc dc;
  CClockGauge g;
  place(g, dc, store);
  const std::vector<std::vector<std::string>> want = {
      {"50,30 am"}, {"50,30       ", "50,30 pm"}, {"50,30 pm"}, {"50,30 pm"}, {"50,30       ", "50,30 am"}};
  for (int i = 0; i < 5; ++i) {
    dc.clear();
    g.Update(0, i, 0);
    EXPECT_EQ(textsDrawn(dc), want[static_cast<size_t>(i)]) << "point " << i;
  }
  // A jump from morning to night (a rewind, a day switch) blanks too.
  dc.clear();
  g.Update(0, 0, 0);
  // Point 2, the one stored before point 3, is already pm, so comparing neighbouring points would
  // miss this change; the gauge has to remember what it drew.
  g.Update(0, 3, 0);
  EXPECT_EQ(textsDrawn(dc), (std::vector<std::string>{"50,30 am", "50,30       ", "50,30 pm"}));
}

TEST(ClockGauge, LivePointsCrossingNoonBlankToo) {
  Store store({}, {at(2007, 3, 9, 11, 59, 58), at(2007, 3, 9, 11, 59, 59)});
  platform::RecordingDc dc;
  CClockGauge g;
  place(g, dc, store);
  g.Update(1, -1, 0);
  // Index -1 means the newest live point, so adding one changes what the same Update call shows.
  store.api.AddLivePoint(record(at(2007, 3, 9, 12, 0, 0), false), 0, 0);
  dc.clear();
  g.Update(1, -1, 0);  // the newest live point has no index before it to compare with
  EXPECT_EQ(textsDrawn(dc), (std::vector<std::string>{"50,30       ", "50,30 pm"}));
}

TEST(ClockGauge, CompanionFormPassesItsHourArgumentAndDrawsTheHalfAtRise17) {
  // The companion's store adds the zone to a live point's hour when its flag is set.
  Store store({}, {at(2007, 3, 9, 11, 0, 0)}, recorder::TrackApiVariant::Companion);
  // The zone is set after the live point was added, so it takes effect when the hour is read: 11 +
  // 2 = 13, which turns am into pm if the flag is passed.
  store.api.SetTimeZone(0, 2);
  struct Case {
    GaugeForm form;
    int hourArgument;
    std::vector<std::string> texts;
  } cases[] = {
      {GaugeForm::Companion, 0, {"50,33 am"}},
      {GaugeForm::Companion, 1, {"50,33 pm"}},  // 13 o'clock
      {GaugeForm::Viewer, 1, {"50,30 am"}},     // the viewer's form asks with the zone flag only
  };
  for (const Case& c : cases) {
    platform::RecordingDc dc;
    CClockGauge g(c.form);
    place(g, dc, store);
    g.Update(1, 0, 0, c.hourArgument);
    EXPECT_EQ(textsDrawn(dc), c.texts);
  }
  // Blanking keeps rise 20 in both forms.
  Store day({at(2007, 3, 9, 11, 59, 59), at(2007, 3, 9, 12, 0, 0)}, {}, recorder::TrackApiVariant::Companion);
  platform::RecordingDc dc;
  CClockGauge g(GaugeForm::Companion);
  place(g, dc, day);
  g.Update(0, 0, 1, 0);
  dc.clear();
  g.Update(0, 1, 1, 0);
  // The blank goes out at y = 50 - 20 = 30 and the new text at 50 - 17 = 33, so the two positions
  // differ in the companion's form.
  EXPECT_EQ(textsDrawn(dc), (std::vector<std::string>{"50,30       ", "50,33 pm"}));
}

// Hours run on past 24 instead of turning into days: two days and three hours read 51:00:00. A
// point before the start gives one minus sign in front of the whole time.
TEST(ElapsedTimeGauge, DifferenceOfPointTimesAcrossDaysMonthsAndYears) {
  struct Case {
    Pt start, point;
    const char* text;
  } cases[] = {
      {at(2007, 3, 9, 10, 0, 0), at(2007, 3, 9, 11, 59, 30), "1:59:30"},
      {at(2007, 3, 9, 10, 0, 0), at(2007, 3, 9, 9, 59, 30), "-0:00:30"},
      {at(2007, 3, 9, 10, 0, 0), at(2007, 3, 11, 13, 0, 0), "51:00:00"},
      {at(2007, 3, 9, 10, 0, 0), at(2007, 3, 9, 10, 0, 1), "0:00:01"},
      {at(2007, 1, 31, 23, 0, 0), at(2007, 2, 1, 1, 30, 0), "2:30:00"},      // over a month end
      {at(2007, 2, 1, 0, 0, 10), at(2007, 1, 31, 23, 59, 40), "-0:00:30"},   // back over one
      {at(2007, 12, 31, 23, 59, 50), at(2008, 1, 1, 0, 0, 10), "0:00:20"},   // over a year end
      {at(2008, 2, 28, 12, 0, 0), at(2008, 3, 1, 12, 0, 1), "48:00:01"},     // over a leap day
      {at(2007, 4, 30, 22, 0, 0), at(2007, 5, 2, 1, 2, 3), "27:02:03"},
  };
  for (const Case& c : cases) {
    Store store({c.start, c.point});
    platform::RecordingDc dc;
    CElapsedTimeGauge g;
    place(g, dc, store, 100, 50);
    // Index 0 is the start and index 1 the point measured against it.
    g.Update(0, 0, 1);
    const auto texts = textsDrawn(dc);
    ASSERT_EQ(texts.size(), 1u);
    // Cuts off the position, leaving the time text to compare.
    EXPECT_EQ(texts[0].substr(texts[0].find(' ') + 1), c.text);
  }
}

TEST(ElapsedTimeGauge, LivePointsCountFromTheFirstLivePoint) {
  {
    Store store({}, {at(2007, 3, 31, 23, 58, 0), at(2007, 4, 1, 0, 3, 7)});
    CElapsedTimeGauge g;
    g.SetTrackApi(&store.api);
    // From 23:58:00 to midnight is 2:00 and from there 3:07, so 5:07 across the month end. No DC
    // or rectangle is set, as computing the seconds draws nothing.
    EXPECT_EQ(CElapsedTimeGauge::FormatElapsed(g.ElapsedSeconds(1, 0, -1)), "0:05:07");
  }
  {
    Store store({at(2007, 3, 9, 10, 0, 0)});  // stored points only: no live start
    CElapsedTimeGauge g;
    g.SetTrackApi(&store.api);
    EXPECT_EQ(g.ElapsedSeconds(1, 0, -1), 0);
  }
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "0:00:00"}, {59, "0:00:59"}, {360000, "100:00:00"}, {-1, "-0:00:01"}, {-90061, "-25:01:01"}};
  for (const Case& c : cases) EXPECT_EQ(CElapsedTimeGauge::FormatElapsed(c.seconds), c.text);
}

TEST(CoordinateGauge, LatitudeAboveLongitudeBelowWithTheDegreeSign) {
  Pt p;
  p.lat = 40.5;
  p.lon = -75.25;
  Store store({p});
  platform::RecordingDc dc;
  CCoordinateGauge g;
  place(g, dc, store, 165, 70);
  g.Update(0, 0);
  const auto texts = textsDrawn(dc);
  ASSERT_EQ(texts.size(), 2u);
  int lonX = 0, lonY = 0, latX = 0, latY = 0;
  std::sscanf(texts[0].c_str(), "%d,%d", &lonX, &lonY);
  std::sscanf(texts[1].c_str(), "%d,%d", &latX, &latY);
  // The literal is split after \xB0 because a hex escape swallows following hex digits, here the 1
  // and 5 of the minutes. The backslash before the closing quote is the recorder's escape of the
  // seconds mark.
  EXPECT_EQ(texts[0].substr(texts[0].find(' ') + 1), "W 75\xC2\xB0" "15'00.0000\\\"");
  EXPECT_EQ(texts[1].substr(texts[1].find(' ') + 1), "N 40\xC2\xB0" "30'00.0000\\\"");
  EXPECT_EQ(lonX, 82);
  EXPECT_EQ(latX, 82);
  // Integer division gives 70 / 6 = 11, so the lines are 22 pixels apart. Longitude is drawn first
  // yet has the larger y, so it stands below.
  EXPECT_EQ(lonY - latY, 2 * (70 / 6));  // h/6 either side of the centre
}

// A lone B0 byte is not valid UTF-8 and is taken as Latin-1, becoming C2 B0. Text that is already
// valid passes unchanged, so converting twice does no harm.
TEST(CoordinateGauge, DisplayTextKeepsUtf8AndReadsSingleBytesAsLatin1) {
  EXPECT_EQ(displayText("N 40\xB0" "30'"), "N 40\xC2\xB0" "30'");
  EXPECT_EQ(displayText("N 40\xC2\xB0" "30'"), "N 40\xC2\xB0" "30'");
  EXPECT_EQ(displayText(""), "");
}
