// The track overlay on its own: which segments are joined and in which colour, what is culled,
// when time bubbles appear, the distance bubble's texts, the paper parts, golden pictures of a
// recording with every bubble kind, and the fast path against drawing segment by segment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <regex>

#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/recordingdc.h"
#include "tests/viewer_trackview/trackfixtures.h"
#include "viewer/trackoverlay.h"

using namespace tvfix;
using viewer::OverlayOptions;
using viewer::OverlayRequest;
using viewer::TrackOverlay;

namespace {

void guiApp() {
  static int argc = 1;
  static char name[] = "overlay_tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    guiApp();
    dir = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::unique_ptr<recorder::CTrackApi> store(const std::vector<Pt>& pts, int stopDuration = 60) {
    const auto path = dir / "track.qrv";
    writeRecords(path, records(pts));
    return loadStore(path, stopDuration);
  }
  std::filesystem::path dir;
};

// The map's extent around the store's bounds with a tenth of room on each side.
recorder::GeoArea around(const recorder::CTrackApi& s, double room = 0.1) {
  int i = 0;
  const double w = s.GetWestBound(&i), e = s.GetEastBound(&i), n = s.GetNorthBound(&i), so = s.GetSouthBound(&i);
  return {w - (e - w) * room, n + (n - so) * room, e + (e - w) * room, so - (n - so) * room};
}

OverlayOptions plainOptions() {
  OverlayOptions o;
  o.normalColour = 0xFFFF00;  // cyan
  o.lowColour = 0x0000FF;     // red
  o.highColour = 0xFF00FF;    // magenta
  o.displayUnit = 0;
  o.twelveHour = false;
  return o;
}

OverlayRequest screen(const recorder::CTrackApi& s, QSize size = {640, 480}) {
  OverlayRequest r;
  r.mode = viewer::kOverlayScreen;
  r.rect = QRect(QPoint(0, 0), size);
  r.map = around(s);
  r.magnitude = 12;
  r.elapsedStart = -1;
  return r;
}

// What a recorded drawing did: each line with its pen's colour, and every text.
struct Drawn {
  std::vector<std::pair<uint32_t, std::string>> lines;
  std::vector<std::string> texts;
  int count(uint32_t colour) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [colour](auto& l) { return l.first == colour; }));
  }
  bool hasText(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

Drawn drawnBy(const platform::RecordingDc& dc) {
  Drawn d;
  uint32_t pen = 0;
  static const std::regex penRe(R"(SelectPen pen\(\w+ \d+ 0x([0-9A-F]{8})\))");
  static const std::regex textRe(R"(TextOut -?\d+,-?\d+ \"(.*)\")");
  for (const std::string& line : dc.lines()) {
    std::smatch m;
    if (std::regex_search(line, m, penRe)) pen = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
    if (line.rfind("LineTo", 0) == 0 || line.rfind("Polyline", 0) == 0) d.lines.emplace_back(pen, line);
    if (std::regex_search(line, m, textRe)) d.texts.push_back(m[1].str());
  }
  return d;
}

Drawn drawSegments(recorder::CTrackApi& s, const OverlayOptions& o, const OverlayRequest& r) {
  platform::RecordingDc dc({r.rect.width(), r.rect.height()});
  TrackOverlay overlay;
  overlay.SetPerSegment(true);
  overlay.Draw(dc, s, o, r);
  return drawnBy(dc);
}

QImage paint(recorder::CTrackApi& s, const OverlayOptions& o, const OverlayRequest& r, bool perSegment,
             TrackOverlay::Stats* stats = nullptr) {
  QImage img(r.rect.size(), QImage::Format_RGB32);
  img.fill(QColor(236, 232, 220));
  {
    platform::PainterDc dc(img);
    TrackOverlay overlay;
    overlay.SetPerSegment(perSegment);
    overlay.Draw(dc, s, o, r);
    if (stats) *stats = overlay.LastStats();
  }
  return img;
}

}  // namespace

// The gap rule looks at whole minutes of the points' times: forward by at most five joins, back
// or further apart breaks. An hour later at the same minute is a gap too (the minute field alone
// would have joined it). With slow points shown every pair is joined.
TEST_F(Overlay, PairsAreJoinedWithinFiveMinutesForward) {
  struct Case {
    const char* name;
    int h0, m0, s0, h1, m1, s1;
    bool joined;
  } cases[] = {
      {"10:58 to 11:02", 10, 58, 0, 11, 2, 0, true},   {"10:20 to 10:26", 10, 20, 0, 10, 26, 0, false},
      {"10:30 to 10:20", 10, 30, 0, 10, 20, 0, false}, {"10:30 to 11:30", 10, 30, 0, 11, 30, 0, false},
      {"10:25:59 to 10:30:00", 10, 25, 59, 10, 30, 0, true}, {"23:58 to 00:02", 23, 58, 0, 0, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int day2 = c.h1 < c.h0 && c.h0 == 23 ? 15 : 14;
    auto s =
        store({{2007, 6, 14, c.h0, c.m0, c.s0, 37.70, -121.85}, {2007, 6, day2, c.h1, c.m1, c.s1, 37.71, -121.84}});
    ASSERT_EQ(s->GetPointCount(0), 2);
    OverlayOptions o = plainOptions();
    EXPECT_EQ(drawSegments(*s, o, screen(*s)).lines.size(), c.joined ? 1u : 0u);
    o.displayLowSpeed = true;
    EXPECT_EQ(drawSegments(*s, o, screen(*s)).lines.size(), 1u);
  }
}

// Speed colours with limits 20 and 60 km/h: 15 low, 40 normal, 70 high, and the limits
// themselves; without speed colours every segment is normal. A segment ending at 0 km/h shows
// only with IfViewZeroSpeed.
TEST_F(Overlay, SegmentsTakeTheColourOfTheSpeedAtTheirEnd) {
  std::vector<Pt> pts;
  const float speeds[] = {40, 15, 40, 0, 70, 20, 60};
  for (int i = 0; i < 7; ++i) {
    Pt p{2007, 6, 14, 10, i / 6, 10 * (i % 6), 37.70 + 0.001 * i, -121.85 + 0.001 * i};
    p.kmh = speeds[i];
    pts.push_back(p);
  }
  auto s = store(pts);
  ASSERT_EQ(s->GetPointCount(0), 7);
  OverlayOptions o = plainOptions();
  Drawn d = drawSegments(*s, o, screen(*s));
  ASSERT_EQ(d.lines.size(), 6u);
  const uint32_t expected[] = {0x0000FF, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x0000FF, 0xFF00FF};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(d.lines[k].first, expected[k]) << "segment " << k + 1;

  o.viewZeroSpeed = false;
  EXPECT_EQ(drawSegments(*s, o, screen(*s)).lines.size(), 5u);
  o.speedColours = false;
  d = drawSegments(*s, o, screen(*s));
  EXPECT_EQ(d.count(0xFFFF00), 5);
}

// Segments with both ends off one side of the rectangle are culled; one that crosses it is drawn.
TEST_F(Overlay, OnlySegmentsThatMayShowAreDrawn) {
  std::vector<Pt> pts;
  for (int i = 0; i < 21; ++i) pts.push_back({2007, 6, 14, 10, 0, i, 37.70, -121.90 + 0.01 * i});
  auto s = store(pts);
  OverlayOptions o = plainOptions();
  OverlayRequest r = screen(*s);
  // The middle quarter of the track: points 8 to 12 inside, 7 and 13 just outside.
  r.map = {-121.8225, 37.75, -121.7775, 37.65};
  const Drawn d = drawSegments(*s, o, r);
  EXPECT_EQ(d.lines.size(), 6u);  // 7-8 .. 12-13
}

TEST(OverlayRules, BubblePeriodFollowsTheMagnitude) {
  const std::pair<int, int> table[] = {{0, 30}, {4, 30}, {5, 15}, {6, 15}, {7, 10}, {8, 10}, {9, 5}, {10, 1}, {15, 1}};
  for (auto [magnitude, minutes] : table) EXPECT_EQ(TrackOverlay::BubblePeriod(magnitude), minutes) << magnitude;
}

// With Magnitude 9 one bubble stands at the first point of each minute that is a multiple of 5;
// at Magnitude 12 one at each minute's first second; 101 points or fewer get only the bubble of
// the last point.
TEST_F(Overlay, TimeBubblesComeEveryPeriodAtItsFirstPoint) {
  auto track = [&](int n) {
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
      const int t = 10 * 3600 + 2 * 60 + 30 + i;  // from 10:02:30, 1 Hz
      pts.push_back({2007, 6, 14, t / 3600, t / 60 % 60, t % 60, 37.70 + 0.00001 * i, -121.85 + 0.00001 * i});
    }
    return store(pts);
  };
  auto s = track(1200);  // to 10:22:29
  OverlayOptions o = plainOptions();
  o.timeBubbles = true;
  OverlayRequest r = screen(*s);
  r.magnitude = 9;
  Drawn d = drawSegments(*s, o, r);
  EXPECT_EQ(d.texts, (std::vector<std::string>{"10:05:00", "10:10:00", "10:15:00", "10:20:00", "10:22:29"}));
  r.magnitude = 12;
  d = drawSegments(*s, o, r);
  EXPECT_EQ(d.texts.size(), 18u + 1u);  // 10:04:00 .. 10:21:00, then the last point's
  EXPECT_TRUE(d.hasText("10:04:00"));
  EXPECT_FALSE(d.hasText("10:03:00"));  // within the first 50 points

  auto small = track(101);
  r = screen(*small);
  r.magnitude = 12;
  d = drawSegments(*small, o, r);
  EXPECT_EQ(d.texts, (std::vector<std::string>{"10:04:10"}));
}

// The distance bubble: the duration from the 64-bit times (either order, over a minute, an hour
// and a month end), every segment between the two points summed, and the unit's words.
TEST_F(Overlay, DistanceBubbleTexts) {
  // Four points along a meridian, 0.01 degree (1.113195 km on the store's sphere) apart.
  auto s = store({{2007, 1, 31, 23, 59, 50, 37.70, -121.85},
                  {2007, 2, 1, 0, 0, 0, 37.71, -121.85},
                  {2007, 2, 1, 0, 0, 10, 37.72, -121.85},
                  {2007, 2, 1, 0, 0, 20, 37.73, -121.85}});
  ASSERT_EQ(s->GetPointCount(0), 4);
  EXPECT_NEAR(TrackOverlay::TrackDistance(*s, 0, 3, 0), 3.339585, 1e-4);
  EXPECT_NEAR(TrackOverlay::TrackDistance(*s, 3, 0, 0), 3.339585, 1e-4);
  // 3.34 km in 30 s: 400.75 km/h.
  EXPECT_EQ(TrackOverlay::DistanceText(*s, 0, 3, 0),
            "Duration: 0:00:30  Average Speed: 400.8kmh\r\nDistance Covered:     3.3km\r\n");
  EXPECT_EQ(TrackOverlay::DistanceText(*s, 3, 0, 1),
            "Duration: 0:00:30  Average Speed: 249.0mph\r\nDistance Covered:     2.1miles\r\n");
  EXPECT_EQ(TrackOverlay::DistanceText(*s, 0, 3, 2),
            "Duration: 0:00:30  Average Speed: 216.4knots\r\nDistance Covered:     1.8nm\r\n");
  EXPECT_EQ(TrackOverlay::DistanceText(*s, 1, 1, 0),
            "Duration: 0:00:00  Average Speed:   0.0kmh\r\nDistance Covered:     0.0km\r\n");

  auto t = store({{2007, 6, 14, 10, 59, 30, 37.70, -121.85}, {2007, 6, 14, 11, 0, 10, 37.70, -121.84}});
  EXPECT_EQ(TrackOverlay::SecondsBetween(*t, 0, 1), 40);
  EXPECT_EQ(TrackOverlay::SecondsBetween(*t, 1, 0), 40);
  const std::pair<int64_t, const char*> durations[] = {
      {40, "Duration: 0:00:40  "}, {3600 + 61, "Duration: 1:01:01  "}, {26 * 3600 + 5, "Duration: 26:00:05  "}};
  for (auto [seconds, text] : durations) EXPECT_EQ(TrackOverlay::DurationText(seconds), text);
}

// Stop bubbles: the start, each stop with its length, the end; with view by date and a hidden
// first day, the start is the first point of the second day and the day's stops are left out.
TEST_F(Overlay, StopBubblesNameTheStartEveryStopAndTheEnd) {
  auto s = store(everyBubbleTrip());
  ASSERT_EQ(s->GetPointCount(0), 146);
  // The two-minute stop, the eight-minute gap and the night.
  const std::vector<recorder::StopEntry>& stops = s->GetStopList();
  ASSERT_EQ(stops.size(), 3u);
  ASSERT_EQ(stops[0].firstIndex, 30);
  const std::string firstStop = platform::cformat("for %d hour, %d minutes and %d seconds", stops[0].hours,
                                                  stops[0].minutes, stops[0].seconds);
  EXPECT_EQ(stops[0].minutes * 60 + stops[0].seconds, 120);
  OverlayOptions o = plainOptions();
  o.stopBubbles = true;
  Drawn d = drawSegments(*s, o, screen(*s));
  std::string date;
  s->FormatLongDate(0, 0, date, 0);
  EXPECT_TRUE(d.hasText("Start")) << ::testing::PrintToString(d.texts);
  EXPECT_TRUE(d.hasText(date + " 15:00:00"));
  EXPECT_TRUE(d.hasText("Stopped " + date + " 15:05:00"));  // the stop's first slow point
  EXPECT_TRUE(d.hasText(firstStop));
  EXPECT_EQ(std::count(d.texts.begin(), d.texts.end(), "End"), 1);

  s->GetDayList()[0].visible = 0;
  o.viewByDate = true;
  d = drawSegments(*s, o, screen(*s));
  std::string second;
  s->FormatLongDate(0, 140, second, 0);
  EXPECT_TRUE(d.hasText(second + " 08:00:00"));
  EXPECT_FALSE(d.hasText(firstStop));
  EXPECT_EQ(d.lines.size(), 5u);  // only the second day's segments
}

// Paper: the title a third of an inch above the map, the period lines below its corners, the
// frames, a pen of dpi / 36; on a one-colour device the track is black.
TEST_F(Overlay, PaperHasTitlePeriodAndFrames) {
  auto s = store(everyBubbleTrip());
  OverlayOptions o = plainOptions();
  OverlayRequest r;
  r.mode = viewer::kOverlayPrint;
  r.rect = QRect(100, 400, 2000, 1500);
  r.map = around(*s);
  r.title = "Northgate";
  r.elapsedStart = -1;
  platform::RecordingDc dc({2400, 3000}, true, 300);
  TrackOverlay overlay;
  overlay.SetPerSegment(true);
  overlay.Draw(dc, *s, o, r);
  const std::string log = dc.text();
  EXPECT_NE(log.find("SetTextAlign centre|bottom"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("TextOut 1100,300 \"Northgate\""), std::string::npos);
  std::string date;
  s->FormatLongDate(0, 0, date, 0);
  const int y = 400 + 1500 + 2 * 8 + 16;  // pen 300 / 36 = 8; four points at 300 dpi
  EXPECT_NE(log.find(platform::cformat("TextOut 84,%d \"Start: %s  15:00:00\"", y, date.c_str())), std::string::npos);
  std::string last;
  s->FormatLongDate(0, 145, last, 0);
  EXPECT_NE(log.find(platform::cformat("TextOut 2116,%d \"End: %s  08:00:50\"", y, last.c_str())), std::string::npos);
  EXPECT_NE(log.find("FrameRect 84,384,2116,1916"), std::string::npos);
  EXPECT_NE(log.find("FrameRect 99,399,2101,1901"), std::string::npos);
  EXPECT_NE(log.find("SelectPen pen(solid 8 0x00FFFF00)"), std::string::npos);

  r.monochrome = true;
  const Drawn d = drawSegments(*s, o, r);
  ASSERT_FALSE(d.lines.empty());
  EXPECT_EQ(d.count(0x000000), static_cast<int>(d.lines.size()));
}

// Golden pictures of the recording with every bubble kind: start, stops and end, the timer
// start, periodic and last-point time bubbles and the two distance bubbles, on screen and on paper.
TEST_F(Overlay, GoldenPicturesWithEveryBubbleKind) {
  auto s = store(everyBubbleTrip());
  OverlayOptions o = plainOptions();
  o.timeBubbles = o.stopBubbles = o.elapsedTimer = true;
  OverlayRequest r = screen(*s);
  r.map = around(*s, 0.3);
  r.magnitude = 9;
  r.elapsedStart = 25;
  r.distanceMode = true;
  r.distanceFirst = 5;
  r.distanceSecond = 80;
  const QImage onScreen = paint(*s, o, r, false);
  EXPECT_EQ(goldenDifference(onScreen, "every-bubble-screen"), 0);

  r.mode = viewer::kOverlayPrint;
  r.rect = QRect(40, 80, 560, 340);
  r.title = "Every bubble";
  QImage paper(640, 480, QImage::Format_RGB32);
  paper.fill(Qt::white);
  paper.setDotsPerMeterX(3937);  // 100 dpi
  paper.setDotsPerMeterY(3937);
  {
    platform::PainterDc dc(static_cast<QPaintDevice&>(paper), true);
    TrackOverlay overlay;
    overlay.Draw(dc, *s, o, r);
  }
  EXPECT_EQ(goldenDifference(paper, "every-bubble-paper"), 0);
}

// The fast path paints the same pixels as drawing segment by segment: whole recording, zoomed in
// (culled), speed colours, time bubbles, a hidden day, slow points joined, and paper; and it draws
// far fewer lines than there are segments.
TEST_F(Overlay, FastPathPaintsWhatSegmentBySegmentPaints) {
  const auto path = dir / "city.qrv";
  ASSERT_TRUE(pointgen::writeFile(path.string(), pointgen::generate(threeCityDays(9000))));
  auto s = loadStore(path, 600);
  ASSERT_GE(s->GetDayList().size(), 3u);
  struct Case {
    const char* name;
    std::function<void(OverlayOptions&, OverlayRequest&)> set;
  } cases[] = {
      {"whole", [](OverlayOptions&, OverlayRequest&) {}},
      {"zoomed in", [](OverlayOptions&, OverlayRequest& r) {
         const double cx = (r.map.west + r.map.east) / 2, cy = (r.map.north + r.map.south) / 2;
         r.map = {cx - 0.02, cy + 0.015, cx + 0.02, cy - 0.015};
       }},
      {"one colour", [](OverlayOptions& o, OverlayRequest&) { o.speedColours = false; }},
      {"time bubbles", [](OverlayOptions& o, OverlayRequest& r) {
         o.timeBubbles = true;
         r.magnitude = 7;
       }},
      {"slow points joined", [](OverlayOptions& o, OverlayRequest&) { o.displayLowSpeed = true; }},
      {"no zero speed", [](OverlayOptions& o, OverlayRequest&) { o.viewZeroSpeed = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayOptions o = plainOptions();
    o.lowSpeedLimit = 50;
    o.highSpeedLimit = 90;
    OverlayRequest r = screen(*s, {1024, 768});
    c.set(o, r);
    TrackOverlay::Stats fast, slow;
    const QImage a = paint(*s, o, r, true, &slow);
    const QImage b = paint(*s, o, r, false, &fast);
    EXPECT_EQ(differingPixels(a, b), 0) << saveOutput(a, std::string(c.name) + "-segments") << " "
                                        << saveOutput(b, std::string(c.name) + "-fast");
    EXPECT_EQ(fast.segmentsDrawn, slow.segmentsDrawn);
    EXPECT_EQ(fast.bubbles, slow.bubbles);
    if (slow.polylines > 1000) EXPECT_LT(fast.polylines * 10, slow.polylines);
  }
  s->GetDayList()[1].visible = 0;
  OverlayOptions o = plainOptions();
  OverlayRequest r = screen(*s, {1024, 768});
  EXPECT_EQ(differingPixels(paint(*s, o, r, true), paint(*s, o, r, false)), 0);
}
