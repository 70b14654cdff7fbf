// The dump command with and without --companion on one generated file: the companion's cleanup
// has no speed or altitude filters and no jump tests, so it keeps the spikes the viewer drops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/numbers.h"
#include "recorder/pointfile.h"
#include "recorder/trackpointrecord.h"
#include "tools/pointgen/pointgenerator.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

std::filesystem::path scratch() {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("companion_dump_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The number after `label` at the start of a line of the dump.
double value(const std::string& dump, const std::string& label) {
  const size_t at = dump.find("\n" + label);
  const size_t from = at == std::string::npos ? (dump.rfind(label, 0) == 0 ? 0 : std::string::npos) : at + 1;
  EXPECT_NE(from, std::string::npos) << label;
  return from == std::string::npos ? -1 : platform::leadingDouble(dump.substr(from + label.size()));
}

}  // namespace

TEST(CompanionTrackdump, TheCompanionKeepsWhatTheViewerFilters) {
  const std::string file = (scratch() / "spikes.dat").string();
  pointgen::Options o;
  o.points = 20000;
  o.damaged = false;  // spikes only
  const pointgen::Generated g = pointgen::generate(o);
  ASSERT_TRUE(pointgen::writeFile(file, g));
  ASSERT_GT(g.spikeCount, 0);
  const std::string tool = PROJECT_BINARY_DIR "/tools/trackdump/trackdump '" + file + "'";
  const std::string viewer = run(tool);
  const std::string companion = run(tool + " --companion");
  EXPECT_EQ(value(viewer, "kept "), static_cast<double>(g.kept.size()));
  EXPECT_EQ(value(companion, "kept "), static_cast<double>(g.records.size()));  // every spike stays
  EXPECT_LT(value(viewer, "max speed "), 250);
  EXPECT_GE(value(companion, "max speed "), 400);
}

// A unit that writes dates that are no calendar dates: both programs keep those points and shift
// them by their own calendars (zone +5), and only the record without any date is dropped from the
// dated file. Every line below is worked out by hand from the two calendars.
TEST(CompanionTrackdump, DatesThatAreNoCalendarDatesAreKeptAndShifted) {
  struct Row {
    int yy, month, day;
    double time;
  };
  const Row rows[] = {
      {7, 4, 30, 180000},  // an ordinary date
      {7, 4, 31, 120000},  // 31 April, the same day at +5
      {7, 4, 31, 220000},  // 31 April, past midnight at +5
      {7, 0, 3, 221000},   // month 0, past midnight at +5
      {7, 13, 1, 120000},  // month 13
      {0, 0, 0, 120500},   // no date at all: dropped from a dated file
      {7, 5, 2, 230000},
  };
  std::vector<recorder::TrackPointRecord> records;
  int k = 0;
  for (const Row& row : rows) {
    recorder::TrackPointRecord r;
    r.time = row.time;
    r.latitude = 4152.5 + 0.1 * k;
    r.longitude = -8737.25 - 0.1 * k++;
    r.year = static_cast<int8_t>(row.yy);
    r.month = static_cast<int8_t>(row.month);
    r.day = static_cast<int8_t>(row.day);
    recorder::setSpeedFromKmh(r, 40);
    recorder::setCourses(r, 90);
    r.altitude = recorder::altitudeField(200);
    records.push_back(r);
  }
  const std::filesystem::path file = scratch() / "odd-dates.dat";
  ASSERT_TRUE(recorder::PointFile::write(file, records).ok());
  const std::string tool = PROJECT_BINARY_DIR "/tools/trackdump/trackdump '" + file.string() + "' --zone 5 --points";

  const std::string companion = run(tool + " --companion");
  EXPECT_EQ(value(companion, "kept "), 6);
  EXPECT_EQ(linesStarting(companion, "point "),
            (std::vector<std::string>{
                "point 0 record 07 04 30 230000 shown 04-30-2007 23:00:00",
                "point 1 record 07 04 31 170000 shown 05-01-2007 17:00:00",  // counted as 1 May
                "point 2 record 07 05 02 030000 shown 05-02-2007 03:00:00",
                "point 3 record 07 00 04 031000 shown none",  // keeps its month, day + 1
                "point 4 record 07 13 01 170000 shown 01-01-2008 17:00:00",
                "point 5 record 07 05 03 040000 shown 05-03-2007 04:00:00",
            }));
  EXPECT_EQ(linesStarting(companion, "day "),
            (std::vector<std::string>{"day 04-30-2007 first 0", "day 05-01-2007 first 1", "day 05-02-2007 first 2",
                                      "day 01-01-2008 first 4", "day 05-03-2007 first 5"}));

  // The viewer carries each date into the calendar as the computer's calendar does.
  const std::string viewer = run(tool);
  EXPECT_EQ(value(viewer, "kept "), 6);
  EXPECT_EQ(linesStarting(viewer, "point "),
            (std::vector<std::string>{
                "point 0 record 07 04 30 230000 shown 04-30-2007 23:00:00",
                "point 1 record 07 05 01 170000 shown 05-01-2007 17:00:00",
                "point 2 record 07 05 02 030000 shown 05-02-2007 03:00:00",
                "point 3 record 06 12 04 031000 shown 12-04-2006 03:10:00",  // month 0 is the December before
                "point 4 record 08 01 01 170000 shown 01-01-2008 17:00:00",
                "point 5 record 07 05 03 040000 shown 05-03-2007 04:00:00",
            }));

  // The companion's activity report of the same file has a day for each date it shows (the C
  // locale's long dates).
  const std::filesystem::path report = scratch() / "odd-dates.htm";
  run("XDG_CONFIG_HOME='" + scratch().string() + "/config' " PROJECT_BINARY_DIR "/tools/companionrun/companionrun report '" +
      file.string() + "' '" + report.string() + "' --zone 5 --24h");
  std::ifstream in(report);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* day : {"Monday, 30 April 2007", "Tuesday, 1 May 2007", "Wednesday, 2 May 2007",
                          "Tuesday, 1 January 2008", "Thursday, 3 May 2007"})
    EXPECT_NE(html.find(day), std::string::npos) << day;
}
