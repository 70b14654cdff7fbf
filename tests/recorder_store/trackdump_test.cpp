// Generated tracks through the store: what the generator put in is what the store and the dump
// command report, in every unit and in several zones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "recorder/ctrackapi.h"
#include "testrecords.h"
#include "tools/pointgen/pointgenerator.h"
#include "tools/trackdump/tracksummary.h"

using namespace recorder;

namespace {

struct Scenario {
  const char* name;
  pointgen::Options options;
  std::vector<int> zones;
};

pointgen::Options opts(int64_t points, double lat, double lon, int y, int mo, int d, int h, double heading = 45) {
  pointgen::Options o;
  o.points = points;
  o.latitude = lat;
  o.longitude = lon;
  o.startYear = y, o.startMonth = mo, o.startDay = d, o.startHour = h;
  o.heading = heading;
  return o;
}

std::string run(const std::string& cmd) {
  std::string out;
  std::FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  ::pclose(f);
  return out;
}

std::string slurp(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

int countLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  size_t pos = 0;
  while ((pos = text.find("\n" + prefix, pos)) != std::string::npos) ++n, ++pos;
  return n + (text.rfind(prefix, 0) == 0 ? 1 : 0);
}

}  // namespace

TEST(GeneratedTracks, StoreReportsWhatWasPutIn) {
  pointgen::Options hawaii = opts(9000, 20.2, -156.3, 2008, 2, 28, 20, 300);
  hawaii.altitude = 0;
  const Scenario scenarios[] = {
      {"Chicago across midnight and a month end", opts(30000, 41.875, -87.62, 2007, 3, 31, 22), {0, -5, -6}},
      {"Sydney, south and east", opts(30000, -33.86, 151.2, 2007, 6, 30, 10, 200), {10, 0}},
      {"Fiji across longitude 180", opts(12000, -17.7, 179.8, 2007, 12, 31, 9, 90), {12, -12}},
      {"Hawaii in the correction box, no altitudes", hawaii, {-10, 0}},
      {"Buenos Aires, south and west", opts(15000, -34.6, -58.4, 2099 - 100, 12, 31, 20, 225), {-3}},
  };
  for (const auto& sc : scenarios) {
    const pointgen::Generated g = pointgen::generate(sc.options);
    ASSERT_GT(g.damagedCount, 0) << sc.name;
    const auto path = storetest::scratchPath("gen.qrv");
    ASSERT_TRUE(pointgen::writeFile(path.string(), g));
    for (int zone : sc.zones) {
      ConsoleRecorderServices services(true);
      CTrackApi store(TrackApiVariant::Viewer, &services);
      store.SetTimeZone(0, static_cast<int16_t>(zone));
      store.SetStopDuration(900);
      const int kept = store.LoadFile(path.string(), LoadFilterArgs::fromSettings(ViewerStoreSettings{}));
      // Every damaged record and every spike is dropped, nothing else.
      EXPECT_EQ(kept, static_cast<int64_t>(g.records.size()) - g.damagedCount - g.spikeCount) << sc.name;
      const trackdump::Summary s = trackdump::summarize(store);
      // Stops of 20 minutes and gaps of 25 minutes count; the two-minute slow runs do not.
      EXPECT_EQ(static_cast<int>(s.stops.size()), g.finishedStops) << sc.name;
      for (int unit = 0; unit < 3; ++unit)
        EXPECT_EQ(trackdump::formatSummary(s, unit), pointgen::expectedSummary(g, zone, unit, 900))
            << sc.name << " zone " << zone << " unit " << unit;
    }
  }
}

TEST(GeneratedTracks, AntimeridianTrackSpansTheWholeLongitudeRange) {
  const pointgen::Generated g = pointgen::generate(opts(6000, -17.7, 179.9, 2007, 1, 1, 0, 90));
  const auto path = storetest::scratchPath("fiji.qrv");
  ASSERT_TRUE(pointgen::writeFile(path.string(), g));
  CTrackApi store;
  ASSERT_GT(store.LoadFile(path.string(), LoadFilterArgs{}), 0);
  EXPECT_GT(store.GetEastBound(nullptr), 179.9);
  EXPECT_LT(store.GetWestBound(nullptr), -179.0);
}

TEST(GeneratedTracks, FiltersOffKeepSpikesButNeverDamagedRecords) {
  const pointgen::Generated g = pointgen::generate(opts(20000, 41.875, -87.62, 2007, 3, 31, 22));
  const auto path = storetest::scratchPath("nofilter.qrv");
  ASSERT_TRUE(pointgen::writeFile(path.string(), g));
  CTrackApi store;
  LoadFilterArgs a;
  a.noFilter = 1;
  EXPECT_EQ(store.LoadFile(path.string(), a), static_cast<int64_t>(g.records.size()) - g.damagedCount);
  EXPECT_GE(store.GetMaxSpeed(0), 400.0);

  // With the low-speed filter on, slow runs vanish and every stop turns into a gap.
  CTrackApi slow;
  slow.SetLowSpeedFilter(0, 2, 1);
  const int kept = slow.LoadFile(path.string(), LoadFilterArgs{});
  int slowPoints = 0;
  for (const auto& k : g.kept) slowPoints += k.speedKmh < 3.218688f;
  EXPECT_EQ(kept, static_cast<int>(g.kept.size()) - slowPoints);
  for (const auto& st : slow.GetStopList()) EXPECT_EQ(st.lastIndex, st.firstIndex + 1);
  EXPECT_EQ(slow.GetStopCount(), g.finishedStops);
}

TEST(GeneratedTracks, DumpCommandPrintsTheGeneratorsSummary) {
  const std::string bin = PROJECT_BINARY_DIR;
  const std::string pointgen = bin + "/tools/pointgen/pointgen";
  const std::string trackdump = bin + "/tools/trackdump/trackdump";
  const auto file = storetest::scratchPath("dump.qrv").string();
  const auto expect = storetest::scratchPath("dump.txt").string();
  for (int zone : {0, -5}) {
    for (int unit = 0; unit < 3; ++unit) {
      const std::string gen = run(pointgen + " " + file + " --points 25000 --tail 37 --expect " + expect + " --zone " +
                                  std::to_string(zone) + " --unit " + std::to_string(unit) + " --stop-duration 600");
      ASSERT_NE(gen.find("wrote 25000 records"), std::string::npos) << gen;
      const std::string out = run(trackdump + " " + file + " --zone " + std::to_string(zone) + " --unit " +
                                  std::to_string(unit) + " --stop-duration 600");
      const std::string want = slurp(expect);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(out, want) << "zone " << zone << " unit " << unit;
      EXPECT_EQ(countLines(out, "day "), 2);
      EXPECT_GE(countLines(out, "stop "), 4);
      const char* speedUnit = unit == 0 ? " km/h at " : unit == 1 ? " mph at " : " knots at ";
      EXPECT_NE(out.find(speedUnit), std::string::npos) << out;
    }
  }
  // A file that cannot be opened is reported with its reason, and nothing more is tried.
  EXPECT_EQ(run(trackdump + " /nonexistent/x.qrv 2>&1; echo \"exit $?\""),
            "trackdump: cannot open /nonexistent/x.qrv: No such file or directory\nexit 1\n");
  EXPECT_EQ(run(trackdump + " " + bin + " 2>&1; echo \"exit $?\""), "trackdump: not a regular file: " + bin + "\nexit 1\n");
}
