// The activity report: golden pages of recordings written by hand (their days, rows and totals
// worked out from the times and the 0.001 degree steps along a meridian), read back through
// xmllint's HTML parser and drawn by a headless Chromium; the flow with its save dialog, look-up,
// failures and the browser.
#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <regex>
#include <sstream>

#include "platform/core/numbers.h"
#include "platform/draw/imagecompare.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "reportfixture.h"
#include "viewer/common/activityreport.h"
#include "viewer/common/reportunits.h"

using namespace reporttest;
using viewer::ReportSettings;
namespace fs = std::filesystem;

namespace {

// One step of 0.001 degree along a meridian on the store's sphere (radius 6378.137 km).
constexpr double kStepKm = 0.001 * M_PI / 180 * 6378.137;
std::string km(int steps) { return platform::cformat("%5.1f", steps * kStepKm); }

std::string report(const recorder::CTrackApi& store, const ReportSettings& s = {}, viewer::AddressLookup* lookup = nullptr) {
  std::ostringstream out;
  EXPECT_TRUE(viewer::WriteActivityReportHtml(out, store, s, lookup).ok());
  return out.str();
}

// A look-up that names every point it is asked about by its latitude: "<lat> MAIN ST".
class NamingLookup : public CoordinateLookup {
 public:
  std::optional<std::string> closestStreet(double longitude, double latitude, double radius) override {
    const auto answer = CoordinateLookup::closestStreet(longitude, latitude, radius);
    if (answer && !answer->empty()) return answer;
    return platform::cformat("MAIN ST\tNORTHGATE\t%.0f\tCA\t95813\t%f\t%f\t0.001", latitude * 1000, longitude, latitude);
  }
};

struct Row {
  std::vector<std::string> cells;  // departed, driving, arrived, location, distance, stopped
};
struct Day {
  std::string date, departed, arrived, driving, mileage, speed;
  std::vector<Row> rows;
};

// The text of serialized markup: tags dropped, entities read.
std::string stripTags(const std::string& s) {
  std::string t = std::regex_replace(s, std::regex("<[^>]*>"), "");
  for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    t = std::regex_replace(t, std::regex(entity), c);
  return t;
}

std::string xpath(const fs::path& file, const std::string& expression) {
  std::string out;
  EXPECT_EQ(run("xmllint --html --xpath " + shellQuote(expression) + " " + shellQuote(file.string()) + " 2>&1", &out), 0)
      << out;
  return out;
}

// The page as xmllint's HTML parser reads it: per day its head texts and its rows' cells.
std::vector<Day> readDays(const fs::path& file) {
  std::vector<Day> days;
  const std::string heads = xpath(file, "//body/address/font | //body/address/b/font");
  const std::regex font("<font[^>]*>([\\s\\S]*?)</font>");
  std::vector<std::string> texts;
  for (std::sregex_iterator it(heads.begin(), heads.end(), font), end; it != end; ++it)
    texts.push_back(stripTags((*it)[1]));
  for (size_t i = 0; i + 5 < texts.size(); i += 6) {
    Day d;
    d.date = texts[i];
    auto after = [](const std::string& t) { return t.substr(t.find(" : ") + 3); };
    d.departed = after(texts[i + 1]), d.arrived = after(texts[i + 2]), d.driving = after(texts[i + 3]);
    d.mileage = after(texts[i + 4]), d.speed = after(texts[i + 5]);
    days.push_back(d);
  }
  const std::string count = xpath(file, "count(//table[@border='1'])");
  EXPECT_EQ(std::stoul(count), days.size());
  for (size_t k = 0; k < days.size(); ++k) {
    const std::string cells = xpath(file, "//table[@border='1'][" + std::to_string(k + 1) + "]/tr[position()>1]/td/font");
    std::vector<std::string> all;
    for (std::sregex_iterator it(cells.begin(), cells.end(), font), end; it != end; ++it)
      all.push_back(stripTags((*it)[1]));
    EXPECT_EQ(all.size() % 6, 0u);
    for (size_t i = 0; i + 5 < all.size(); i += 6) days[k].rows.push_back({{all.begin() + i, all.begin() + i + 6}});
  }
  return days;
}

// Writes the page, checks it against its golden file and xmllint, and reads it back.
std::vector<Day> checkPage(const std::string& name, const std::string& html) {
  expectGolden(name + ".htm", html);
  const fs::path file = scratch() / (name + ".htm");
  writeText(file, html);
  std::string out;
  EXPECT_EQ(run("xmllint --html --noout " + shellQuote(file.string()) + " 2>&1", &out), 0);
  EXPECT_EQ(out, "") << name;
  return readDays(file);
}

using Cells = std::vector<std::string>;

void expectRows(const Day& d, const std::vector<Cells>& rows) {
  ASSERT_EQ(d.rows.size(), rows.size()) << d.date;
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(d.rows[i].cells, rows[i]) << d.date << " row " << i + 1;
}

std::string street(double lat) { return platform::cformat("%.0f MAIN ST, NORTHGATE, CA 95813", lat * 1000); }

}  // namespace

// Without stops: one day, one row, stopped "-".
TEST(Report, NoStops) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.8, -87.6);
  t.drive(20, 5);
  auto l = load("no_stops", t.fixes);
  NamingLookup lookup;
  const auto days = checkPage("report_no_stops", report(l->store, {}, &lookup));
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].date, "Monday, 10 March 2008");
  EXPECT_EQ(days[0].departed, street(41.8));
  EXPECT_EQ(days[0].arrived, street(41.819));
  EXPECT_EQ(days[0].driving, "1 minutes, 35 seconds");
  EXPECT_EQ(days[0].mileage, "    2.1 km");
  EXPECT_EQ(days[0].speed, "   40.0 kmh");
  expectRows(days[0], {{"09:00:00", "01m:35s", "09:01:35", street(41.819), km(19), "-"}});
  // One look-up for each link written: departure and arrival of the day, the row's arrival.
  EXPECT_EQ(lookup.asked.size(), 3u);
}

// Three stops in one day; twelve-hour times.
TEST(Report, ThreeStopsInADay) {
  TrackBuilder t(2008, 3, 10, 11, 0, 0, 41.8, -87.6);
  t.drive(10).wait(1000 - 5).drive(10).wait(1200 - 5).drive(10).wait(1500 - 5).drive(10);
  auto l = load("three_stops", t.fixes);
  ASSERT_EQ(l->store.GetStopCount(), 3);
  ReportSettings s;
  s.twelveHour = true;
  NamingLookup lookup;
  const auto days = checkPage("report_three_stops", report(l->store, s, &lookup));
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].driving, "3 minutes, 0 seconds");
  EXPECT_EQ(days[0].arrived, street(41.839));
  // The stop list counts the step across each gap with the drive after it; the last drive is
  // summed from where the last stop ended.
  expectRows(days[0], {{"11:00:00am", "00m:45s", "11:00:45am", street(41.809), km(9), "16m:40s"},
                       {"11:17:25am", "00m:45s", "11:18:10am", street(41.819), km(10), "20m:00s"},
                       {"11:38:10am", "00m:45s", "11:38:55am", street(41.829), km(10), "25m:00s"},
                       {"12:03:55pm", "00m:45s", "12:04:40pm", street(41.839), km(9), "-"}});
}

// A stop, then a trip over midnight: it ends the first day as "overnight" and opens the next.
TEST(Report, StopThenTripOverMidnight) {
  TrackBuilder t(2008, 3, 10, 23, 0, 0, 41.8, -87.6);
  t.drive(10).wait(1000 - 5).drive(600).wait(1000 - 5).drive(10);
  auto l = load("stop_midnight", t.fixes);
  ASSERT_EQ(l->store.GetStopCount(), 2);
  NamingLookup lookup;
  const auto days = checkPage("report_stop_midnight", report(l->store, {}, &lookup));
  ASSERT_EQ(days.size(), 2u);
  // The trip from 23:17:25 to 00:07:20 drives 2555 s before midnight and 440 s after it; point
  // 521 passes midnight exactly and opens the second day.
  EXPECT_EQ(days[0].date, "Monday, 10 March 2008");
  EXPECT_EQ(days[0].driving, "43 minutes, 20 seconds");
  EXPECT_EQ(days[0].departed, street(41.8));
  EXPECT_EQ(days[0].arrived, street(41.8 + 0.520));
  EXPECT_EQ(days[1].date, "Tuesday, 11 March 2008");
  EXPECT_EQ(days[1].driving, "8 minutes, 5 seconds");
  EXPECT_EQ(days[1].departed, street(41.8 + 0.521));
  EXPECT_EQ(days[1].arrived, street(41.8 + 0.001 * 619));
  expectRows(days[0], {{"23:00:00", "00m:45s", "23:00:45", street(41.809), km(9), "16m:40s"},
                       {"23:17:25", "49m:55s", "overnight", "-", km(600), "-"}});
  expectRows(days[1], {{"overnight", "49m:55s", "00:07:20", street(41.809 + 0.6), km(600), "16m:40s"},
                       {"00:24:00", "00m:45s", "00:24:45", street(41.8 + 0.619), km(9), "-"}});
}

// A stop of 1 day, 2 hours, 3 minutes and 4 seconds: the days form, and the day it ends opens a
// section where the vehicle set off again.
TEST(Report, StopOfMoreThanADay) {
  TrackBuilder t(2008, 3, 10, 10, 0, 0, 41.8, -87.6);
  t.drive(5).wait(93784 - 5).drive(5);
  auto l = load("long_stop", t.fixes);
  ASSERT_EQ(l->store.GetStopCount(), 1);
  NamingLookup lookup;
  const auto days = checkPage("report_long_stop", report(l->store, {}, &lookup));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].date, "Tuesday, 11 March 2008");
  EXPECT_EQ(days[1].departed, street(41.805));
  expectRows(days[0], {{"10:00:00", "00m:20s", "10:00:20", street(41.804), km(4), "1days 2h:03m:04s"}});
  expectRows(days[1], {{"12:03:24", "00m:20s", "12:03:44", street(41.809), km(4), "-"}});
}

// The same day and month of two years are two days.
TEST(Report, OneDateInTwoYears) {
  TrackBuilder t(2007, 3, 1, 10, 0, 0, 41.8, -87.6);
  t.drive(5).wait(366 * 86400 + 1800 - 5).drive(5);
  auto l = load("two_years", t.fixes);
  NamingLookup lookup;
  const auto days = checkPage("report_two_years", report(l->store, {}, &lookup));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "Thursday, 1 March 2007");
  EXPECT_EQ(days[1].date, "Saturday, 1 March 2008");
  expectRows(days[0], {{"10:00:00", "00m:20s", "10:00:20", street(41.804), km(4), "366days 0h:30m:00s"}});
}

// DisplayUnit 2: nautical miles and knots.
TEST(Report, NauticalMiles) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.8, -87.6);
  t.drive(20, 5);
  auto l = load("units", t.fixes);
  ReportSettings s;
  s.displayUnit = 2;
  s.reportLink = 1;
  NamingLookup lookup;
  const std::string html = report(l->store, s, &lookup);
  const auto days = checkPage("report_units_nm", html);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].mileage, platform::cformat("%7.1f nm", 19 * kStepKm * 0.5399568034557235));
  EXPECT_EQ(days[0].speed, "   21.6 knots");
  EXPECT_NE(html.find("<font face=\"Arial\" size=\"1\">Distance (nm)</font>"), std::string::npos);
  expectRows(days[0], {{"09:00:00", "01m:35s", "09:01:35", street(41.819),
                        platform::cformat("%5.1f", 19 * kStepKm * 0.5399568034557235), "-"}});
  EXPECT_NE(html.find("https://www.bing.com/maps/default.aspx?v=2&amp;cp=41.819000~-87.600000"), std::string::npos);
}

// The driving-time texts of both reports, worked out by hand; a time that comes out negative (the
// clock went back) is no time.
TEST(Report, DrivingTimeTexts) {
  struct Case {
    int64_t seconds;
    const char* cell;
    const char* total;
  };
  for (const Case& c : {Case{0, "00m:00s", "0 minutes, 0 seconds"}, Case{59, "00m:59s", "0 minutes, 59 seconds"},
                        Case{3599, "59m:59s", "59 minutes, 59 seconds"},
                        Case{3600, "1h:00m:00s", "1 hours, 0 minutes, 0 seconds"},
                        Case{26 * 3600 + 5 * 60 + 7, "26h:05m:07s", "26 hours, 5 minutes, 7 seconds"},
                        Case{-1, "00m:00s", "0 minutes, 0 seconds"},
                        Case{-(2 * 3600 + 61), "00m:00s", "0 minutes, 0 seconds"}}) {
    EXPECT_EQ(viewer::drivingTimeText(c.seconds), c.cell) << c.seconds;
    EXPECT_EQ(viewer::totalDrivingTimeText(c.seconds), c.total) << c.seconds;
  }
}

// A recording whose clock went back ten minutes part way: the drive from its first to its last
// point has no driving time, not a negative one.
TEST(Report, ClockThatWentBack) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.8, -87.6);
  t.drive(10, 5).wait(-600).drive(10, 5);
  auto l = load("clock_back", t.fixes);
  ASSERT_EQ(l->store.GetPointCount(0), 20);
  ASSERT_EQ(l->store.GetStopCount(), 0);
  const std::string html = report(l->store);
  EXPECT_NE(html.find("Total Driving Time : 0 minutes, 0 seconds</font>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td width=\"70\" align=\"center\"><font face=\"Arial\" size=\"1\">00m:00s</font></td>"),
            std::string::npos)
      << html;
}

// A drive over two midnights: a section for each of the three days it drives.
TEST(Report, TripOverTwoMidnights) {
  TrackBuilder t(2008, 3, 10, 22, 0, 0, 41.8, -87.6);
  t.drive(1801, 60, 40, 0.0001);
  auto l = load("two_midnights", t.fixes);
  ASSERT_EQ(l->store.GetStopCount(), 0);
  NamingLookup lookup;
  const auto days = checkPage("report_two_midnights", report(l->store, {}, &lookup));
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].driving, "2 hours, 0 minutes, 0 seconds");
  EXPECT_EQ(days[1].driving, "24 hours, 0 minutes, 0 seconds");
  EXPECT_EQ(days[2].driving, "4 hours, 0 minutes, 0 seconds");
  EXPECT_EQ(days[1].date, "Tuesday, 11 March 2008");
  EXPECT_EQ(days[2].date, "Wednesday, 12 March 2008");
  const std::string whole = platform::cformat("%5.1f", 1800 * kStepKm / 10);
  expectRows(days[0], {{"22:00:00", "30h:00m:00s", "overnight", "-", whole, "-"}});
  expectRows(days[1], {{"overnight", "30h:00m:00s", "overnight", "-", whole, "-"}});
  expectRows(days[2], {{"overnight", "30h:00m:00s", "04:00:00", street(41.98), whole, "-"}});
  // Each day's mileage is its own share: 120, 1440 and 240 steps of 0.0001 degree.
  EXPECT_EQ(days[0].mileage, platform::cformat("%7.1f km", 120 * kStepKm / 10));
  EXPECT_EQ(days[1].mileage, platform::cformat("%7.1f km", 1440 * kStepKm / 10));
  EXPECT_EQ(days[2].mileage, platform::cformat("%7.1f km", 240 * kStepKm / 10));
}

// What the control answers is text, never markup.
TEST(Report, AddressWithAmpersandAndAngle) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.8, -87.6);
  t.drive(20, 5);
  auto l = load("escape", t.fixes);
  NamingLookup lookup;
  lookup.answer(41.819, -87.6, "<B>ARTS & CRAFTS</B> WAY\tSPRING & FALL\t7 < 9\tCA\t95813\t-87.6\t41.819\t0");
  const std::string html = report(l->store, {}, &lookup);
  const auto days = checkPage("report_escape", html);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].arrived, "7 < 9 <B>ARTS & CRAFTS</B> WAY, SPRING & FALL, CA 95813");
  EXPECT_NE(html.find(">7 &lt; 9 &lt;B&gt;ARTS &amp; CRAFTS&lt;/B&gt; WAY, SPRING &amp; FALL, CA 95813</a>"),
            std::string::npos);
}

TEST(Report, SameBytesUnderACommaDecimalLocale) {
  TrackBuilder t(2008, 3, 10, 23, 0, 0, 41.8, -87.6);
  t.drive(10).wait(1000 - 5).drive(600).wait(1000 - 5).drive(10);
  auto l = load("locale", t.fixes);
  NamingLookup lookup;
  const std::string before = report(l->store, {}, &lookup);
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/deps.sh makes it)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string after = report(l->store, {}, &lookup);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_STREQ(probe, "1,5");
  EXPECT_TRUE(before == after);
}

// A headless Chromium draws the page as the golden picture shows it.
TEST(Report, ChromiumDrawsThePage) {
  TrackBuilder t(2008, 3, 10, 23, 0, 0, 41.8, -87.6);
  t.drive(10).wait(1000 - 5).drive(600).wait(1000 - 5).drive(10);
  auto l = load("chromium", t.fixes);
  NamingLookup lookup;
  const fs::path page = scratch() / "page.htm";
  writeText(page, report(l->store, {}, &lookup));
  const fs::path profile = scratch() / "chromium-profile";
  fs::remove_all(profile);
  fs::create_directories(profile);
  const fs::path shot = scratch() / "page.png";
  std::string out;
  ASSERT_EQ(run("chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                "--disable-background-networking --disable-component-update --disable-sync --hide-scrollbars "
                "--force-device-scale-factor=1 --window-size=920,380 --user-data-dir=" +
                    shellQuote(profile.string()) + " --screenshot=" + shellQuote(shot.string()) + " " +
                    shellQuote("file://" + page.string()) + " 2>&1",
                &out),
            0)
      << out;
  QImage actual(QString::fromStdString(shot.string()));
  ASSERT_FALSE(actual.isNull()) << out;
  const fs::path golden = fs::path(PROJECT_SOURCE_DIR) / "tests/viewer_reports/golden/report_chromium.png";
  if (const char* u = std::getenv("UPDATE_GOLDEN"); u && std::string(u) == "1") {
    actual.save(QString::fromStdString(golden.string()));
    ADD_FAILURE() << "wrote " << golden;
    return;
  }
  const QImage expected(QString::fromStdString(golden.string()));
  ASSERT_FALSE(expected.isNull()) << golden;
  // Text drawing differs a little between Chromium builds; the layout may not.
  const auto c = platform::compareImages(actual.convertToFormat(QImage::Format_RGB32),
                                         expected.convertToFormat(QImage::Format_RGB32), {48, 0.01},
                                         scratch().string(), "report");
  EXPECT_TRUE(c.matches) << c.message;
}

// The writer's flow: the look-up lives from before the dialog to the end, also when cancelled;
// the proposal; the file saved whole and the browser on it; failures told and nothing started.
TEST(Report, TheFlow) {
  TrackBuilder t(2008, 3, 10, 9, 0, 0, 41.8, -87.6);
  t.drive(20, 5);
  auto l = load("flow", t.fixes);
  platform::ScopedTestPrompts prompts([](const std::string& f) { ADD_FAILURE() << f; });
  auto& p = platform::PromptService::instance();
  const fs::path bin = scratch() / "bin";
  fs::create_directories(bin);
  writeText(bin / "browser", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/opened.part\"\n"
                             "mv \"$(dirname \"$0\")/opened.part\" \"$(dirname \"$0\")/opened\"\n");
  fs::permissions(bin / "browser", fs::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString());
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser, QString::fromStdString((bin / "browser").string()));

  int made = 0, alive = 0;
  struct CountedLookup : NamingLookup {
    explicit CountedLookup(int& a) : alive(a) { ++alive; }
    ~CountedLookup() override { --alive; }
    int& alive;
  };
  const viewer::LookupFactory factory = [&] {
    ++made;
    EXPECT_EQ(p.history().size(), 0u) << "made before the save dialog";
    return std::make_unique<CountedLookup>(alive);
  };
  ReportSettings s;
  s.prefix = "Trips/of\\May";

  // Cancelled: nothing written, the look-up gone all the same.
  p.queue(platform::PromptAnswer::fileCancelled());
  EXPECT_EQ(viewer::WriteActivityReport(nullptr, *&l->store, s, factory).outcome, viewer::ReportOutcome::Cancelled);
  ASSERT_EQ(p.history().size(), 1u);
  EXPECT_EQ(p.history()[0].caption, "Trips_of_May 031008.htm");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(alive, 0);

  // Saved and opened.
  p.clearHistory();
  const fs::path target = scratch() / "my reports" / "r $(x).htm";
  fs::create_directories(target.parent_path());
  writeText(target, "old");
  p.queue(platform::PromptAnswer::file(QString::fromStdString(target.string())));
  const auto run1 = viewer::WriteActivityReport(nullptr, l->store, s, factory);
  EXPECT_EQ(run1.outcome, viewer::ReportOutcome::Opened) << run1.error;
  EXPECT_EQ(alive, 0);
  NamingLookup same;
  EXPECT_EQ(readText(target), report(l->store, s, &same));
  for (int i = 0; i < 300 && !fs::exists(bin / "opened"); ++i) ::usleep(20000);
  EXPECT_EQ(readText(bin / "opened"), "1\n" + target.string() + "\n");

  // A browser that gives up on the file after it started, as xdg-open does on a desktop with no
  // way to show it: the report is there, and the user hears so, with its path and the reason.
  writeText(bin / "giving-up", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
  fs::permissions(bin / "giving-up", fs::perms::owner_all);
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser,
                                            QString::fromStdString((bin / "giving-up").string()));
  p.clearHistory();
  p.queue(platform::PromptAnswer::file(QString::fromStdString(target.string())));
  p.queue(platform::PromptAnswer::messageButton(platform::kIdOk, "but the web browser could not show it"));
  EXPECT_EQ(viewer::WriteActivityReport(nullptr, l->store, s, factory).outcome, viewer::ReportOutcome::Opened);
  QElapsedTimer waited;
  waited.start();
  while (p.history().size() < 2 && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(p.history().size(), 2u);
  EXPECT_NE(p.history()[1].text.toStdString().find(target.string()), std::string::npos) << "where the report is";
  EXPECT_NE(p.history()[1].text.toStdString().find("no method available"), std::string::npos);
  EXPECT_EQ(readText(target), report(l->store, s, &same));
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser, QString::fromStdString((bin / "browser").string()));

  // The target cannot be written (its folder is missing): told, the old file kept, no browser.
  fs::remove(bin / "opened");
  p.clearHistory();
  p.queue(platform::PromptAnswer::file(QString::fromStdString((scratch() / "gone" / "r.htm").string())));
  p.queue(platform::PromptAnswer::messageButton(platform::kIdOk, "could not be written"));
  EXPECT_EQ(viewer::WriteActivityReport(nullptr, l->store, s, factory).outcome, viewer::ReportOutcome::WriteFailed);
  EXPECT_FALSE(fs::exists(scratch() / "gone"));
  ::usleep(200000);
  EXPECT_FALSE(fs::exists(bin / "opened"));

  // An empty period: told before anything is made.
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi empty(recorder::TrackApiVariant::Viewer, &services);
  p.queue(platform::PromptAnswer::messageButton(platform::kIdOk, "no track points"));
  EXPECT_EQ(viewer::WriteActivityReport(nullptr, empty, s, factory).outcome, viewer::ReportOutcome::NoPoints);
  EXPECT_EQ(made, 4);
  std::ostringstream none;
  EXPECT_FALSE(viewer::WriteActivityReportHtml(none, empty, s, nullptr).ok());
  EXPECT_EQ(none.str(), "");
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser, QString());
}
