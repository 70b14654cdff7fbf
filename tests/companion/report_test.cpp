// The companion's activity report of generated recordings: the days, rows and totals worked out
// by hand from what the generator was asked for, the whole text against golden files, and the
// page as xmllint and a headless Chromium read it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cleandrive.h"
#include "companion/activityreport.h"
#include "companion/recordingload.h"
#include "platform/core/numbers.h"
#include "recorder/drivedays.h"
#include "recorder/recorderservices.h"
#include "tools/pointgen/pointgenerator.h"

using namespace companion;
namespace fs = std::filesystem;

namespace {

fs::path scratch() {
  const fs::path dir = fs::path(::testing::TempDir()) / ("companion_report_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

using comptest::cleanDrive;

struct Loaded {
  recorder::ConsoleRecorderServices services{true};
  recorder::CTrackApi store{recorder::TrackApiVariant::Companion, &services};
  std::string path;
};

std::unique_ptr<Loaded> load(const std::string& name, const pointgen::Options& o) {
  auto l = std::make_unique<Loaded>();
  l->path = (scratch() / (name + ".dat")).string();
  EXPECT_TRUE(pointgen::writeFile(l->path, pointgen::generate(o)));
  CompanionSettings s;
  s.usePcTime = 0;
  s.timeZone = 0;
  s.stopPeriod = 900;
  EXPECT_EQ(loadRecording(l->store, s, l->path), LoadOutcome::Loaded);
  return l;
}

std::string report(const recorder::CTrackApi& store, int unit = 0) {
  std::ostringstream out;
  EXPECT_TRUE(writeActivityReport(out, store, {unit, 1, 0}));
  return out.str();
}

// The report read back: each day's date, totals and rows (cells as text).
struct Day {
  std::string date, driving, mileage;
  std::vector<std::array<std::string, 7>> rows;
};

std::string between(const std::string& s, size_t& at, const std::string& open, const std::string& close) {
  const size_t a = s.find(open, at);
  if (a == std::string::npos) {
    at = std::string::npos;
    return {};
  }
  const size_t b = s.find(close, a + open.size());
  at = b == std::string::npos ? b : b + close.size();
  return s.substr(a + open.size(), b - a - open.size());
}

std::vector<Day> readDays(const std::string& html) {
  std::vector<Day> days;
  const std::string font = "<font face=\"Arial\" size=\"1\">";
  size_t at = 0;
  for (;;) {
    Day d;
    d.date = between(html, at, "<b>" + font, "</font></b>");
    if (at == std::string::npos) break;
    d.driving = between(html, at, font + "Total Driving Time : ", "</font>");
    d.mileage = between(html, at, font + "Total Mileage Driven : ", "</font>");
    const size_t tableEnd = html.find("</table>", at);
    between(html, at, "<tr>", "</tr>");  // the head
    while (at != std::string::npos && at < tableEnd) {
      size_t rowAt = at;
      const std::string row = between(html, rowAt, "<tr>", "</tr>");
      if (rowAt == std::string::npos || rowAt > tableEnd) break;
      at = rowAt;
      std::array<std::string, 7> cells;
      size_t c = 0;
      for (auto& cell : cells) cell = between(row, c, font, "</font></td>");
      d.rows.push_back(cells);
    }
    at = tableEnd;
    days.push_back(d);
  }
  return days;
}

// A row without its location and distance, which depend on the generated path.
using Row = std::array<std::string, 5>;
Row timesOf(const std::array<std::string, 7>& r) { return {r[0], r[1], r[2], r[3], r[6]}; }

struct ExpectedDay {
  std::string date, driving;
  std::vector<Row> rows;
};

void expectDays(const std::string& html, const std::vector<ExpectedDay>& expected) {
  const std::vector<Day> days = readDays(html);
  ASSERT_EQ(days.size(), expected.size());
  for (size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE("day " + std::to_string(i + 1));
    EXPECT_EQ(days[i].date, expected[i].date);
    EXPECT_EQ(days[i].driving, expected[i].driving);
    ASSERT_EQ(days[i].rows.size(), expected[i].rows.size());
    for (size_t r = 0; r < days[i].rows.size(); ++r) EXPECT_EQ(timesOf(days[i].rows[r]), expected[i].rows[r]) << r;
  }
}

int runCapture(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string writeTemp(const std::string& name, const std::string& text) {
  const fs::path p = scratch() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// The whole text against tests/companion/golden/<name>.htm; COMPANION_WRITE_GOLDEN=1 writes it.
void expectGolden(const std::string& name, const std::string& html) {
  const fs::path golden = fs::path(PROJECT_SOURCE_DIR) / "tests/companion/golden" / (name + ".htm");
  if (std::getenv("COMPANION_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << html;
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(html, want) << "differs from " << golden;
}

void expectValidHtml(const std::string& name, const std::string& html) {
  std::string out;
  const std::string path = writeTemp(name + ".htm", html);
  EXPECT_EQ(runCapture("xmllint --html --noout '" + path + "' 2>&1", out), 0);
  EXPECT_EQ(out, "") << name;
}

}  // namespace

// Stops at 12:29:59 (the slow run to 12:50:00 is left out), 1:19:59 (a recording gap to 1:44:59)
// and 2:46:58 pm; a short slow run of 2 minutes at 2:14:58 is no stop.
TEST(CompanionReport, ThreeStopsInADay) {
  auto l = load("three_stops", cleanDrive("2007-06-15T12:00:00", 10320, 1800));
  ASSERT_EQ(l->store.GetStopCount(), 3);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007",
                     "2 hours, 11 minutes, 56 seconds",
                     {{"1", "12:00:00pm", "29m:59s", "12:29:59pm", "20m:01s"},
                      {"2", "12:50:00pm", "29m:59s", "01:19:59pm", "25m:00s"},
                      {"3", "01:44:59pm", "1h:01m:59s", "02:46:58pm", "20m:01s"},
                      {"-", "03:06:59pm", "09m:59s", "03:16:58pm", "-"}}}});
  EXPECT_NE(html.find("Date Span : Friday, 15 June 2007&nbsp; ~&nbsp; Friday, 15 June 2007"), std::string::npos);
  expectGolden("three_stops", html);
  expectValidHtml("three_stops", html);
}

// The slow run from 11:40 pm to 00:10 am is a stop over midnight: the next day begins where the
// vehicle set off again.
TEST(CompanionReport, StopOverMidnight) {
  auto l = load("stop_midnight", cleanDrive("2007-06-15T23:00:00", 5400, 2400, 1800));
  ASSERT_EQ(l->store.GetStopCount(), 1);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007", "39 minutes, 59 seconds",
                     {{"1", "11:00:00pm", "39m:59s", "11:39:59pm", "30m:01s"}}},
                    {"Saturday, 16 June 2007", "19 minutes, 59 seconds",
                     {{"-", "12:10:00am", "19m:59s", "12:29:59am", "-"}}}});
  expectGolden("stop_midnight", html);
  expectValidHtml("stop_midnight", html);
}

// A drive from 10 pm to 00:59:59 is shown on both days; each day counts its own driving time.
TEST(CompanionReport, DriveOverOneMidnight) {
  auto l = load("drive_midnight", cleanDrive("2007-06-15T22:00:00", 12600, 10800));
  ASSERT_EQ(l->store.GetStopCount(), 1);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007", "2 hours, 0 minutes, 0 seconds",
                     {{"-", "10:00:00pm", "2h:59m:59s", "overnight", "-"}}},
                    {"Saturday, 16 June 2007", "1 hours, 9 minutes, 58 seconds",
                     {{"1", "overnight", "2h:59m:59s", "12:59:59am", "20m:01s"},
                      {"-", "01:20:00am", "09m:59s", "01:29:59am", "-"}}}});
  const std::vector<Day> days = readDays(html);
  EXPECT_EQ(days[0].rows[0][4], "-");
  // The first day ends where the vehicle was at midnight, the second begins there.
  const recorder::DriveDays plan = recorder::splitDrivesByDay(l->store);
  ASSERT_EQ(plan.days.size(), 2u);
  EXPECT_EQ(plan.days[0].arrived + 1, plan.days[1].departed);
  EXPECT_EQ(l->store.GetHour(0, plan.days[1].departed, 0), 0);
  EXPECT_EQ(l->store.GetHour(0, plan.days[0].arrived, 0), 23);
  // Every segment of the drive is counted on exactly one of the two days.
  double drive = 0;
  for (int j = 1; j <= l->store.GetStopList()[0].firstIndex; ++j) {
    double d = 0;
    l->store.GetDistanceAndBearing(l->store.GetLatitude(0, j - 1), l->store.GetLongitude(0, j - 1),
                                   l->store.GetLatitude(0, j), l->store.GetLongitude(0, j), &d, 0, nullptr);
    drive += d;
  }
  double last = 0;
  for (int j = l->store.GetStopList()[0].lastIndex + 1; j < l->store.GetPointCount(0); ++j) {
    double d = 0;
    l->store.GetDistanceAndBearing(l->store.GetLatitude(0, j - 1), l->store.GetLongitude(0, j - 1),
                                   l->store.GetLatitude(0, j), l->store.GetLongitude(0, j), &d, 0, nullptr);
    last += d;
  }
  EXPECT_NEAR(plan.days[0].km + plan.days[1].km, drive + last, 1e-9);
  expectGolden("drive_midnight", html);
  expectValidHtml("drive_midnight", html);
}

// A 30-hour drive from 10 pm: a whole day of driving in between.
TEST(CompanionReport, DriveOverTwoMidnights) {
  auto l = load("drive_two_midnights", cleanDrive("2007-06-15T22:00:00", 109800, 108000));
  ASSERT_EQ(l->store.GetStopCount(), 1);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007", "2 hours, 0 minutes, 0 seconds",
                     {{"-", "10:00:00pm", "29h:59m:59s", "overnight", "-"}}},
                    {"Saturday, 16 June 2007", "24 hours, 0 minutes, 0 seconds",
                     {{"-", "overnight", "29h:59m:59s", "overnight", "-"}}},
                    {"Sunday, 17 June 2007", "4 hours, 9 minutes, 58 seconds",
                     {{"1", "overnight", "29h:59m:59s", "03:59:59am", "20m:01s"},
                      {"-", "04:20:00am", "09m:59s", "04:29:59am", "-"}}}});
  expectGolden("drive_two_midnights", html);
  expectValidHtml("drive_two_midnights", html);

  // What a browser makes of it: three days, each with its head row and rows.
  std::string dom;
  const std::string page = writeTemp("drive_two_midnights.htm", html);
  const fs::path profile = scratch() / "chromium-profile";
  fs::remove_all(profile);
  fs::create_directories(profile);
  ASSERT_EQ(runCapture("chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                       "--disable-background-networking --disable-component-update --disable-sync "
                       "--user-data-dir='" + profile.string() + "' --dump-dom 'file://" + page + "' 2>/dev/null",
                       dom),
            0);
  for (const char* date : {"Friday, 15 June 2007", "Saturday, 16 June 2007", "Sunday, 17 June 2007"}) {
    EXPECT_NE(dom.find(date), std::string::npos) << date;
  }
  size_t rows = 0;
  for (size_t at = dom.find("<tr>"); at != std::string::npos; at = dom.find("<tr>", at + 1)) ++rows;
  EXPECT_EQ(rows, 1u + 3 + 4);  // the title table, three heads, four drive rows
  EXPECT_EQ(readDays(dom).size(), 3u);
}

// Without stops: one day section, one row numbered 1, the mileage in the short form.
TEST(CompanionReport, NoStops) {
  auto l = load("no_stops", cleanDrive("2007-06-15T12:00:00", 3000, 100000));
  ASSERT_EQ(l->store.GetStopCount(), 0);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007", "49 minutes, 59 seconds",
                     {{"1", "12:00:00pm", "49m:59s", "12:49:59pm", "-"}}}});
  EXPECT_EQ(readDays(html)[0].mileage, platform::cformat("%7.1f km", l->store.GetTotalDistance()));
  expectGolden("no_stops", html);
  expectValidHtml("no_stops", html);
}

// Without stops, over midnight: the drive is numbered where it arrives.
TEST(CompanionReport, NoStopsOverMidnight) {
  auto l = load("no_stops_midnight", cleanDrive("2007-06-15T23:30:00", 3600, 100000));
  ASSERT_EQ(l->store.GetStopCount(), 0);
  const std::string html = report(l->store);
  expectDays(html, {{"Friday, 15 June 2007", "30 minutes, 0 seconds",
                     {{"-", "11:30:00pm", "59m:59s", "overnight", "-"}}},
                    {"Saturday, 16 June 2007", "29 minutes, 59 seconds",
                     {{"1", "overnight", "59m:59s", "12:29:59am", "-"}}}});
  for (const Day& d : readDays(html)) EXPECT_EQ(d.mileage.substr(d.mileage.size() - 3), " km");
  expectValidHtml("no_stops_midnight", html);
}

// 1 March 2007 and 1 March 2008 are different days. (The gap is a minute longer than 366 days:
// a point at the very clock time of the point before it is taken for a repeated fix.)
TEST(CompanionReport, OneDateInTwoYears) {
  auto l = load("two_years", cleanDrive("2007-03-01T10:00:00", 6600, 1800, 1200, 31622460));
  ASSERT_EQ(l->store.GetStopCount(), 2);
  const std::string html = report(l->store);
  expectDays(html, {{"Thursday, 1 March 2007", "59 minutes, 58 seconds",
                     {{"1", "10:00:00am", "29m:59s", "10:29:59am", "20m:01s"},
                      {"2", "10:50:00am", "29m:59s", "11:19:59am", "366days 0h:01m:00s"}}},
                    {"Saturday, 1 March 2008", "29 minutes, 59 seconds",
                     {{"-", "11:20:59am", "29m:59s", "11:50:58am", "-"}}}});
  expectGolden("two_years", html);
  expectValidHtml("two_years", html);
}

// The distance unit: the column, the day's mileage and every distance cell.
TEST(CompanionReport, Units) {
  auto l = load("units", cleanDrive("2007-06-15T12:00:00", 10320, 1800));
  const std::vector<Day> km = readDays(report(l->store, 0));
  struct Case {
    int unit;
    const char* column;
    const char* mileageUnit;
    double factor;
  };
  for (const Case& c : {Case{0, "Distance  (KM)", " KM", 1.0}, Case{1, "Distance  (Miles)", " Miles", 0.621371192237334},
                        Case{2, "Distance  (nm)", " nm", 0.5399568034557235}}) {
    SCOPED_TRACE(c.unit);
    const std::string html = report(l->store, c.unit);
    EXPECT_NE(html.find(c.column), std::string::npos);
    const std::vector<Day> days = readDays(html);
    ASSERT_EQ(days.size(), 1u);
    const double dayKm = l->store.GetStopList()[0].distance + l->store.GetStopList()[1].distance +
                         l->store.GetStopList()[2].distance;
    EXPECT_EQ(days[0].mileage.substr(days[0].mileage.size() - std::string(c.mileageUnit).size()), c.mileageUnit);
    EXPECT_GT(std::stod(days[0].mileage), dayKm * c.factor);  // the last drive adds to the three stops' drives
    for (size_t r = 0; r < days[0].rows.size(); ++r) {
      EXPECT_NEAR(std::stod(days[0].rows[r][5]), std::stod(km[0].rows[r][5]) * c.factor, 0.1) << r;
    }
    expectValidHtml("units" + std::to_string(c.unit), html);
  }
  expectGolden("units_nm", report(l->store, 2));
}

// Texts from the recording go into the page escaped; an empty store writes nothing.
TEST(CompanionReport, EmptyStoreWritesNothing) {
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi store(recorder::TrackApiVariant::Companion, &services);
  std::ostringstream out;
  EXPECT_FALSE(writeActivityReport(out, store, {}));
  EXPECT_EQ(out.str(), "");
}

TEST(CompanionReport, ProposedName) {
  auto l = load("name", cleanDrive("2006-06-15T12:00:00", 600, 100000));
  EXPECT_EQ(proposedReportName(l->store), "Report 061506.htm");
}

// The report command: the same report as the page writes, and a target it cannot write to.
TEST(CompanionReport, ReportCommand) {
  auto l = load("command", cleanDrive("2007-06-15T12:00:00", 10320, 1800));
  const std::string tool = PROJECT_BINARY_DIR "/tools/companionrun/companionrun";
  const std::string out = (scratch() / "command.htm").string();
  std::string printed;
  ASSERT_EQ(runCapture(tool + " report '" + l->path + "' '" + out + "' --zone 0 --unit 0 --12h --stop-period 900 2>&1",
                       printed),
            0)
      << printed;
  std::ifstream in(out, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, report(l->store));

  const fs::path locked = scratch() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes anywhere: a read-only file stands in
  const std::string target = root ? "/proc/version" : (locked / "r.htm").string();
  EXPECT_EQ(runCapture(tool + " report '" + l->path + "' '" + target + "' --zone 0 2>&1", printed), 1);
  EXPECT_NE(printed.find("cannot write the report"), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(locked / "r.htm"));
  fs::permissions(locked, fs::perms::owner_all);

  // A missing and an empty file get the program's messages.
  EXPECT_EQ(runCapture(tool + " report '" + (scratch() / "none.dat").string() + "' '" + out + "' 2>&1", printed), 1);
  EXPECT_NE(printed.find("File does not exist!  Please make sure that the file exist."), std::string::npos);
  const std::string empty = writeTemp("empty.dat", "");
  EXPECT_EQ(runCapture(tool + " report '" + empty + "' '" + out + "' 2>&1", printed), 1);
  EXPECT_NE(printed.find("Encounter a problem with the file!"), std::string::npos);
}
