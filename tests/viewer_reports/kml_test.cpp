// The KML document: golden files of the frame's, the view's and the companion's forms of one
// recording, the route rules as tables (which points a route takes, where it breaks, which short
// runs are dropped), the stop texts, the colour and the file name, the mends (unpadded numbers,
// escaped text, points without a position), and what xmllint and gpsbabel make of the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <regex>
#include <sstream>

#include "platform/core/numbers.h"
#include "reportfixture.h"
#include "tools/pointgen/pointgenerator.h"
#include "viewer/common/kmlwriter.h"
#include "viewer/common/reporttext.h"

using namespace reporttest;
using viewer::KmlForm;
using viewer::KmlSettings;

namespace {

std::string kml(const recorder::CTrackApi& store, const KmlSettings& s, const KmlForm& form,
                const std::string& logo = {}) {
  std::ostringstream out;
  EXPECT_TRUE(viewer::WriteKml(out, store, s, form, logo).ok());
  return out.str();
}

void expectWellFormed(const std::string& name, const std::string& text) {
  const auto path = scratch() / (name + ".kml");
  writeText(path, text);
  std::string out;
  EXPECT_EQ(run("xmllint --noout " + shellQuote(path.string()) + " 2>&1", &out), 0) << out;
  EXPECT_EQ(out, "") << name;
}

// The recording of the golden files, all on 31 December 2007 from 08:00:00: a run of 12 points,
// a stop of 1005 s in five slow points, a run of 12 with the fastest point, a 2000 s gap (the
// second stop), a short run of 4 points, a 400 s gap (no stop) and a last run of 12.
TrackBuilder goldenTrack() {
  TrackBuilder t(2007, 12, 31, 8, 0, 0, 41.8, -87.6);
  t.drive(12).stand(5, 250).drive(12, 5, 40, 0.001, -0.0005);  // points 0..11, 12..16, 17..28
  t.setSpeed(21, 90.5f);
  t.wait(2000 - 5).drive(4).wait(400 - 5).drive(12);  // 29..32, 33..44
  return t;
}

KmlSettings goldenSettings() {
  KmlSettings s;
  s.google = 1;
  s.breakInterval = 300;
  s.minSegment = 10;
  return s;
}

// The routes of a document: for each "RouteN" placemark, the indexes of the points it holds
// (points at one position are told apart by their order).
struct Route {
  std::string name;
  std::vector<int> points;
};

std::vector<Route> routesOf(const std::string& text, const recorder::CTrackApi& store) {
  std::map<std::string, std::vector<int>> index;
  for (int i = 0; i < store.GetPointCount(0); ++i)
    index[viewer::fixed6(store.GetLongitude(0, i)) + "," + viewer::fixed6(store.GetLatitude(0, i))].push_back(i);
  int lastPicked = -1;
  std::vector<Route> routes;
  const std::regex name("<name>(Route\\d+)</name>");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    Route r{(*it)[1], {}};
    const size_t from = text.find("<coordinates>\r\n", static_cast<size_t>(it->position()));
    const size_t to = text.find("</coordinates>", from);
    if (from == std::string::npos || to == std::string::npos) {
      ADD_FAILURE() << r.name << " has no coordinates";
      break;
    }
    std::istringstream items(text.substr(from + 15, to - from - 15));
    std::string item;
    while (items >> item) {
      auto at = index.find(item);
      if (at == index.end()) {
        ADD_FAILURE() << "item " << item << " is no point";
        r.points.push_back(-1);
        continue;
      }
      auto next = std::upper_bound(at->second.begin(), at->second.end(), lastPicked);
      lastPicked = next == at->second.end() ? at->second.front() : *next;
      r.points.push_back(lastPicked);
    }
    routes.push_back(r);
  }
  return routes;
}

std::vector<int> range(int from, int to, int step = 1) {
  std::vector<int> v;
  for (int i = from; i <= to; i += step) v.push_back(i);
  return v;
}

}  // namespace

TEST(Kml, GoldenFramesViewAndCompanion) {
  auto l = load("golden", goldenTrack().fixes);
  ASSERT_EQ(l->store.GetStopCount(), 2);
  EXPECT_EQ(l->store.GetStopList()[0].firstIndex, 12);
  EXPECT_EQ(l->store.GetStopList()[0].lastIndex, 17);
  EXPECT_EQ(l->store.GetStopList()[1].firstIndex, 28);
  EXPECT_EQ(l->store.GetStopList()[1].lastIndex, 29);
  EXPECT_EQ(l->store.GetMaxSpeedIndex(), 21);
  const std::string logo = "file:///usr/share/quorix/logo%20one.png";
  const std::string frame = kml(l->store, goldenSettings(), KmlForm::frame(), logo);
  const std::string view = kml(l->store, goldenSettings(), KmlForm::view(), logo);
  const std::string companion = kml(l->store, goldenSettings(), KmlForm::companion(), logo);
  expectGolden("kml_frame.kml", frame);
  expectGolden("kml_view.kml", view);
  expectGolden("kml_companion.kml", companion);
  for (const auto& [name, text] : {std::pair{"frame", frame}, {"view", view}, {"companion", companion}}) {
    expectWellFormed(name, text);
    // Every line ends with CR LF, and no coordinate carries a blank after its comma.
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << name;
    EXPECT_EQ(std::regex_search(text, std::regex("[^\r]\n")), false) << name;
    EXPECT_FALSE(std::regex_search(text, std::regex("\\d, +-?\\d"))) << name;
  }
  // The short run between the two gaps: the frame and the view drop it, the companion keeps it.
  const auto frameRoutes = routesOf(frame, l->store);
  ASSERT_EQ(frameRoutes.size(), 2u);
  EXPECT_EQ(frameRoutes[0].points, range(0, 28));
  EXPECT_EQ(frameRoutes[1].points, range(33, 44));
  const auto companionRoutes = routesOf(companion, l->store);
  ASSERT_EQ(companionRoutes.size(), 3u);
  EXPECT_EQ(companionRoutes[1].points, range(29, 32));
  EXPECT_EQ(companion.find("ScreenOverlay"), std::string::npos);
}

// Which points each route takes. Fixes are 1 s apart unless a case puts a gap in.
TEST(Kml, RoutesTakeEveryNthPointAndBreakAtGaps) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> runs;  // (points, gap in seconds before the next run)
    int google, breakInterval, minSegment;
    bool disableFilter;
    KmlForm form;
    std::vector<std::vector<int>> routes;
  };
  const std::vector<Case> cases = {
      {"GOOGLE 3 over 10 points", {{10, 0}}, 3, 60, 1, false, KmlForm::frame(), {{0, 3, 6, 9}}},
      {"a gap between points 4 and 5 is never tested with GOOGLE 3", {{5, 1000}, {5, 0}}, 3, 60, 1, false,
       KmlForm::frame(), {{0, 3, 6, 9}}},
      {"a gap of exactly BREAKINTERVAL", {{12, 60}, {12, 0}}, 1, 60, 10, false, KmlForm::frame(), {range(0, 23)}},
      {"a gap one second longer", {{12, 61}, {12, 0}}, 1, 60, 10, false, KmlForm::frame(),
       {range(0, 11), range(12, 23)}},
      {"a short run is dropped and the route goes on", {{12, 100}, {4, 100}, {12, 0}}, 1, 60, 10, false,
       KmlForm::view(), {range(0, 11), range(16, 27)}},
      {"DISABLE FILTER keeps it as a route of its own", {{12, 100}, {4, 100}, {12, 0}}, 1, 60, 10, true,
       KmlForm::frame(), {range(0, 11), range(12, 15), range(16, 27)}},
      {"the companion never drops a run", {{12, 100}, {4, 100}, {12, 0}}, 1, 60, 10, false, KmlForm::companion(),
       {range(0, 11), range(12, 15), range(16, 27)}},
      {"a short first run is dropped too", {{3, 100}, {12, 0}}, 1, 60, 10, false, KmlForm::frame(), {range(3, 14)}},
      {"the last route is written however short", {{12, 100}, {2, 0}}, 1, 60, 10, false, KmlForm::frame(),
       {range(0, 11), {12, 13}}},
      {"MIN SEGMENT counts taken points", {{12, 100}, {12, 0}}, 3, 60, 4, false, KmlForm::frame(),
       {{0, 3, 6, 9}, {12, 15, 18, 21}}},
      {"route numbers run on without gaps", {{12, 100}, {2, 100}, {12, 100}, {3, 100}, {12, 0}}, 1, 60, 10, false,
       KmlForm::frame(), {range(0, 11), range(14, 25), range(29, 40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackBuilder t(2008, 6, 1, 10, 0, 0, 41.8, -87.6);
    for (const auto& [points, gap] : c.runs) {
      t.drive(points, 1);
      t.wait(gap > 0 ? gap - 1 : 0);
    }
    auto l = load("routes", t.fixes, 100000);
    KmlSettings s;
    s.google = c.google;
    s.breakInterval = c.breakInterval;
    s.minSegment = c.minSegment;
    s.disableFilter = c.disableFilter;
    const std::string text = kml(l->store, s, c.form);
    const auto routes = routesOf(text, l->store);
    ASSERT_EQ(routes.size(), c.routes.size());
    for (size_t i = 0; i < routes.size(); ++i) {
      EXPECT_EQ(routes[i].name, "Route" + std::to_string(i + 1));
      EXPECT_EQ(routes[i].points, c.routes[i]) << routes[i].name;
    }
    expectWellFormed("routes", text);
  }
}

// The stop placemarks: numbered from 1, at the stop's first point, with the length in the
// largest form that fits.
TEST(Kml, StopDescriptions) {
  struct Case {
    int64_t length;
    const char* form;
  };
  for (const Case& c : {Case{93784, "1 Days 2 Hours 3 Min 4 Sec"}, Case{3599, "59 Min 59 Sec"},
                        Case{3600, "1 Hours 0 Min 0 Sec"}, Case{86400 * 3 + 59, "3 Days 0 Hours 0 Min 59 Sec"}}) {
    SCOPED_TRACE(c.form);
    // A gap is a stop from the last point before it to the first after it.
    TrackBuilder t(2008, 2, 28, 23, 0, 0, 41.8, -87.6);
    t.drive(3, 1).wait(c.length - 1).drive(3, 1);
    auto l = load("stop", t.fixes);
    ASSERT_EQ(l->store.GetStopCount(), 1);
    const std::string text = kml(l->store, KmlSettings{}, KmlForm::frame());
    EXPECT_NE(text.find("<name>Stop #1</name>\r\n<open>1</open>\r\n<description>Arrived on Thursday, 28 February 2008 "
                        "at 23:00:02. Stopped for " +
                        std::string(c.form) + "</description>\r\n<LookAt>\r\n<longitude>-87.600000</longitude>\r\n"
                                              "<latitude>41.802000</latitude>\r\n"),
              std::string::npos)
        << text;
  }
  // No stops, no Stop placemarks; twelve-hour times.
  TrackBuilder t(2008, 2, 28, 13, 5, 9, 41.8, -87.6);
  t.drive(5, 1);
  auto l = load("nostop", t.fixes);
  KmlSettings s;
  s.twelveHour = true;
  const std::string text = kml(l->store, s, KmlForm::frame());
  EXPECT_EQ(text.find("Stop #"), std::string::npos);
  EXPECT_NE(text.find("<description>01:05:09pm. Thursday, 28 February 2008</description>"), std::string::npos);
  EXPECT_NE(text.find("<description>01:05:13pm, Thursday, 28 February 2008</description>"), std::string::npos);
}

TEST(Kml, LineColourUnitsAndFileName) {
  TrackBuilder t(2007, 12, 31, 23, 59, 50, 41.8, -87.6);
  t.drive(5, 1).setSpeed(3, 100);
  auto l = load("colour", t.fixes);
  struct Colour {
    uint32_t setting;
    const char* line;
  };
  for (const Colour& c : {Colour{13566052, "<color>ffcf0064</color>"}, Colour{0x0000FF, "<color>ff0000ff</color>"},
                          Colour{0, "<color>ff000000</color>"}}) {
    KmlSettings s;
    s.lineColor = c.setting;
    EXPECT_NE(kml(l->store, s, KmlForm::frame()).find(std::string("<LineStyle>\r\n") + c.line + "\r\n<width>6</width>"),
              std::string::npos)
        << c.line;
  }
  struct Unit {
    int unit;
    const char* name;
  };
  for (const Unit& u : {Unit{0, "<name>Max Speed 100.0kmh</name>"}, Unit{1, "<name>Max Speed 62.1mph</name>"},
                        Unit{2, "<name>Max Speed 54.0knots</name>"}, Unit{7, "<name>Max Speed 100.0kmh</name>"}}) {
    KmlSettings s;
    s.displayUnit = u.unit;
    EXPECT_NE(kml(l->store, s, KmlForm::frame()).find(u.name), std::string::npos) << u.name;
  }
  // The last point's date: 31 December 2007 is 123107, whose low 16 bits are 0xE0E3.
  EXPECT_EQ(viewer::KmlDateNumber(l->store), 123107);
  EXPECT_EQ(viewer::KmlFileName(123107), "QRVE0E3.kml");
  struct Name {
    int number;
    const char* file;
  };
  for (const Name& n : {Name{10108, "QRV277C.kml"}, Name{123199, "QRVE13F.kml"}, Name{70400, "QRV1300.kml"}})
    EXPECT_EQ(viewer::KmlFileName(n.number), n.file);
}

// Out-of-range positions get no LookAt, no Point and no route item; nothing else changes. (A
// load drops such points; a store filled otherwise, live, may hold them.)
TEST(Kml, PointsWithoutAPositionAreLeftOut) {
  TrackBuilder t(2008, 6, 1, 10, 0, 0, 41.8, -87.6);
  t.drive(6, 1);
  auto l = load("range", t.fixes);
  ASSERT_EQ(l->store.GetPointCount(0), 6);
  l->store.GetRecords(0)[0].latitude = 95;    // the start
  l->store.GetRecords(0)[3].longitude = -200;  // a route point
  const std::string text = kml(l->store, KmlSettings{}, KmlForm::frame());
  expectWellFormed("range", text);
  EXPECT_NE(text.find("<name>Start</name>\r\n<open>1</open>\r\n<description>10:00:00. Sunday, 1 June 2008</description>\r\n"
                      "<styleUrl>root://styleMaps#default+nicon=0x406+hicon=0x416</styleUrl>\r\n</Placemark>"),
            std::string::npos);
  const auto routes = routesOf(text, l->store);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(routes[0].points, std::vector<int>({1, 2, 4, 5}));
  EXPECT_EQ(text.find("95.0"), std::string::npos);
  EXPECT_EQ(text.find("-200."), std::string::npos);
}

TEST(Kml, EscapesTextAndRefusesAnEmptyStore) {
  TrackBuilder t(2008, 6, 1, 10, 0, 0, 41.8, -87.6);
  t.drive(3, 1);
  auto l = load("escape", t.fixes);
  const std::string text = kml(l->store, KmlSettings{}, KmlForm::view(), "file:///tmp/a&b/<x>\"y\".png");
  EXPECT_NE(text.find("<href>file:///tmp/a&amp;b/&lt;x&gt;&quot;y&quot;.png</href>"), std::string::npos);
  expectWellFormed("escape", text);

  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi empty(recorder::TrackApiVariant::Viewer, &services);
  std::ostringstream out;
  EXPECT_FALSE(viewer::WriteKml(out, empty, KmlSettings{}, KmlForm::frame()).ok());
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(viewer::KmlDateNumber(empty), 0);
}

// Numbers are the same under a comma-decimal locale, byte for byte.
TEST(Kml, SameBytesUnderACommaDecimalLocale) {
  auto l = load("locale", goldenTrack().fixes);
  const std::string before = kml(l->store, goldenSettings(), KmlForm::frame(), "file:///logo.png");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/deps.sh makes it)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string after = kml(l->store, goldenSettings(), KmlForm::frame(), "file:///logo.png");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_STREQ(probe, "1,5") << "the locale is in force";
  EXPECT_TRUE(before == after) << "the document changed under the comma-decimal locale";
}

// The fast six-decimal text is printf's, ties and signs included.
TEST(Kml, SixDecimalsAsPrintfWritesThem) {
  for (double v : {0.0, -0.0, -1e-9, 41.75, -87.5, 0.0000005, 0.0000015, -0.0000025, 179.9999995, -179.9999995,
                   37.1234565, 1e8 + 0.5, 123.456789012, -0.5e-6, 89.99999949999999})
    EXPECT_EQ(viewer::fixed6(v), platform::cformat("%.6f", v)) << v;
  for (int i = 0; i < 200000; ++i) {
    const double v = (i * 7919 % 360000) / 1000.0 - 180.0 + i * 1e-7;
    ASSERT_EQ(viewer::fixed6(v), platform::cformat("%.6f", v)) << v;
  }
}

// gpsbabel reads the placemarks and every route point at the exact coordinates written.
TEST(Kml, GpsbabelReadsPlacemarksAndRoutes) {
  pointgen::Options o;
  o.points = 6000;
  o.latitude = 37.80;  // the synthetic city
  o.longitude = -121.70;
  o.spikes = false;
  o.damaged = false;
  o.startYear = 2007, o.startMonth = 6, o.startDay = 15, o.startHour = 9;
  const auto g = pointgen::generate(o);
  const std::string path = (scratch() / "city.qrv").string();
  ASSERT_TRUE(pointgen::writeFile(path, g));
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi store(recorder::TrackApiVariant::Viewer, &services);
  store.SetTimeZone(0, 0);
  ASSERT_GT(store.LoadFile(path), 1000);
  ASSERT_GE(store.GetStopCount(), 2);
  KmlSettings s;
  s.google = 7;
  s.breakInterval = 60;
  const std::string text = kml(store, s, KmlForm::frame());
  const auto file = scratch() / "city.kml";
  writeText(file, text);
  std::string points, tracks, err;
  ASSERT_EQ(run("gpsbabel -i kml -f " + shellQuote(file.string()) + " -o unicsv -F - 2>&1", &points), 0) << points;
  ASSERT_EQ(run("gpsbabel -t -i kml -f " + shellQuote(file.string()) + " -o unicsv -F - 2>&1", &tracks), 0) << tracks;
  EXPECT_EQ(points.find("malformed"), std::string::npos) << points;
  EXPECT_EQ(tracks.find("malformed"), std::string::npos) << tracks;

  // Waypoints: No,Latitude,Longitude,Name,...
  std::map<std::string, std::string> named;
  std::istringstream in(points);
  std::string row;
  std::getline(in, row);
  while (std::getline(in, row)) {
    std::vector<std::string> f;
    std::stringstream cells(row);
    for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
    if (f.size() >= 4) named[f[3].substr(1, f[3].size() - 2 - (f[3].back() == '\r'))] = f[1] + "," + f[2];
  }
  auto at = [&](int i) { return viewer::fixed6(store.GetLatitude(0, i)) + "," + viewer::fixed6(store.GetLongitude(0, i)); };
  EXPECT_EQ(named["Start"], at(0));
  EXPECT_EQ(named["End"], at(store.GetPointCount(0) - 1));
  for (int k = 0; k < store.GetStopCount(); ++k)
    EXPECT_EQ(named["Stop #" + std::to_string(k + 1)], at(store.GetStopList()[k].firstIndex)) << k;
  const std::string fastest = platform::cformat("Max Speed %.1fkmh", store.GetMaxSpeed(0));
  EXPECT_EQ(named[fastest], at(store.GetMaxSpeedIndex())) << points;

  // Track points, in order, are exactly the route items.
  std::vector<std::string> want;
  for (const Route& r : routesOf(text, store))
    for (int i : r.points) want.push_back(at(i));
  std::vector<std::string> got;
  std::istringstream tin(tracks);
  std::getline(tin, row);
  while (std::getline(tin, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const size_t a = row.find(',');
    if (a != std::string::npos) got.push_back(row.substr(a + 1));
  }
  EXPECT_GT(want.size(), 500u);
  EXPECT_EQ(got, want);
}
