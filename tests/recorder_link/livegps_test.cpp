// The track store's sentence members, record log, live GPS reader and XML samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "recorder/ctrackapi.h"
#include "tests/platform_serial/pty.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;

std::string sealed(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

std::string scratch(const std::string& name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  return std::string(cache ? cache : "/tmp") + "/" + name;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The viewer's live position: one cleared record per group, GGA, RMC and VTG into it, then
// degrees, zone shift and the live array.
TEST(TrackApiSentences, ViewerGroupBecomesALivePoint) {
  CTrackApi api;
  api.SetTimeZone(0, -6);
  api.ResetLivePoints();
  const std::string gga = sealed("GPGGA,021522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,");
  const std::string rmc = sealed("GPRMC,021522,A,4152.500,N,08737.250,W,5.5,54.7,010324,,");
  const std::string vtg = sealed("GPVTG,054.7,T,,M,005.5,N,010.2,K");
  TrackPointRecord r{};
  ASSERT_EQ(api.ParseGga(gga.c_str(), int(gga.size()), &r), 5);
  EXPECT_EQ(api.ParseRmcDate(rmc.c_str(), int(rmc.size()), &r), 1);
  EXPECT_EQ(api.ParseVtg(vtg.c_str(), int(vtg.size()), &r), 2);
  r.latitude = api.NmeaToDegrees(r.latitude);
  r.longitude = api.NmeaToDegrees(r.longitude);
  api.ApplyTimeZone(&r);
  EXPECT_EQ(api.AddLivePoint(r, 0, 0), 0);
  EXPECT_NEAR(api.GetLatitude(1, -1), 41.875, 1e-12);
  EXPECT_NEAR(api.GetLongitude(1, -1), -87.620833333333, 1e-9);
  EXPECT_EQ(api.GetLiveStartHour(), 20);  // 02:15 UTC is 20:15 the day before at UTC-6
  EXPECT_EQ(api.GetLiveStartDay(), 29);   // 2024 is a leap year
  EXPECT_DOUBLE_EQ(api.LastSentenceTime(), 21522);

  // The same GGA again is a repeat for this store, whatever record it is parsed into.
  TrackPointRecord again{};
  EXPECT_EQ(api.ParseGga(gga.c_str(), int(gga.size()), &again), 0);
  // Only `length` characters are read.
  TrackPointRecord cut{};
  EXPECT_EQ(api.ParseVtg(vtg.c_str(), 12, &cut), 0);
  EXPECT_EQ(api.ParseGga(nullptr, 10, &cut), 0);
  EXPECT_EQ(api.CheckSentenceFields("GPGSA,A,3,", 10), 1);

  std::string buffer = "GPGGA,081522*7A\r";
  std::string field;
  EXPECT_EQ(api.NextField(buffer, field, ','), 5);
  EXPECT_EQ(api.HexToInt("1f"), 31);
  EXPECT_EQ(api.HexDigitValue('c'), 12);
}

TEST(TrackApiRecordLog, CreatesOpensAndAppendsRawRecords) {
  CTrackApi api;
  const std::string path = scratch("record-log.qrv");
  std::remove(path.c_str());
  TrackPointRecord a{};
  a.time = 81522;
  a.latitude = 4152.5;
  a.longitude = -8737.25;
  a.altitude = 2180;
  TrackPointRecord b = a;
  b.time = 81523;

  EXPECT_EQ(api.AppendRecord(a), 0);  // no log open
  ASSERT_EQ(api.OpenRecordFile(path), 1);  // created
  EXPECT_EQ(api.OpenRecordFile(path), 0);  // one at a time
  EXPECT_EQ(api.CreateRecordFile(path), 0);
  EXPECT_EQ(api.AppendRecord(a), 1);
  EXPECT_EQ(api.AppendRecord(b), 1);
  api.CloseRecordFile();
  std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 128u);
  uint8_t expected[64];
  recordToBytes(b, expected);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 64, bytes.end()), std::vector<uint8_t>(expected, expected + 64));

  ASSERT_EQ(api.OpenRecordFile(path), 1);  // existing: kept, appended to
  EXPECT_EQ(api.AppendRecord(a), 1);
  api.CloseRecordFile();
  EXPECT_EQ(fileBytes(path).size(), 192u);

  ASSERT_EQ(api.CreateRecordFile(path), 1);  // emptied
  EXPECT_EQ(api.AppendRecord(a), 1);
  api.CloseRecordFile();
  EXPECT_EQ(fileBytes(path).size(), 64u);
  EXPECT_EQ(api.OpenRecordFile("/nonexistent-folder/log.qrv"), 0);
}

// A power cut left one whole record and 36 bytes of the next: appends start on a whole record
// again, so the three records after it all load.
TEST(TrackApiRecordLog, AppendsAfterATornRecordStayAligned) {
  const std::string path = scratch("torn-log.qrv");
  auto record = [](int second) {
    TrackPointRecord r{};
    r.time = 81520 + second;
    r.latitude = 4152.5 + second * 0.001;
    r.longitude = -8737.25;
    r.year = 24;
    r.month = 3;
    r.day = 5;
    r.speedKmh = 20;
    r.altitude = 2180;
    return r;
  };
  {
    uint8_t bytes[64];
    recordToBytes(record(0), bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), 64);
    out.write(reinterpret_cast<const char*>(bytes), 36);
  }
  CTrackApi api;
  ASSERT_EQ(api.OpenRecordFile(path), 1);
  for (int second = 1; second <= 3; ++second) EXPECT_EQ(api.AppendRecord(record(second)), 1);
  api.CloseRecordFile();
  EXPECT_EQ(fileBytes(path).size(), 4u * 64);
  CTrackApi store;
  ASSERT_EQ(store.LoadFile(path), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store.GetRecords(0)[i].time, 81520 + i) << i;
}

TEST(TrackApiXml, ElementsTagsAndSamples) {
  CTrackApi api;
  const std::string text =
      "<Samples><SAMPLE id=\"1\"><u_date>3-15-2006</u_date><u_time>14:05:09</u_time>"
      "<latitude>41.875</latitude><longitude>-87.6208</longitude><kmh>36.0</kmh>"
      "<t_heading>270.5</t_heading><m_heading>400</m_heading><GPS_elev>181.7</GPS_elev><user>x</user></SAMPLE>"
      "<sample><u_date>13-15-2006</u_date></sample></Samples>";
  EXPECT_EQ(api.FindXmlTag(text, "sample"), 2);
  EXPECT_EQ(api.FindXmlTag(text, "samples"), 1);
  EXPECT_EQ(api.FindXmlTag(text, "kmh"), 1);
  char out[8];
  EXPECT_EQ(api.GetXmlElementText(text, "sample", 1, "u_date", out, sizeof out), 1);
  EXPECT_STREQ(out, "13-15-2");  // cut to the buffer
  EXPECT_EQ(api.GetXmlElementText(text, "sample", 0, "user", out, sizeof out), 1);
  EXPECT_STREQ(out, "x");
  EXPECT_EQ(api.GetXmlElementText(text, "sample", 2, "user", out, sizeof out), 0);
  EXPECT_STREQ(out, "");

  TrackPointRecord r{};
  EXPECT_EQ(api.ImportSampleXml(text, &r), 1);
  EXPECT_EQ(r.year, 6);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 15);
  EXPECT_DOUBLE_EQ(r.time, 140509);
  EXPECT_DOUBLE_EQ(r.latitude, 41.875);
  EXPECT_FLOAT_EQ(r.speedKmh, 36.0f);
  EXPECT_FLOAT_EQ(r.speedKnots, float(36.0 * 0.5399568034557235));
  EXPECT_FLOAT_EQ(r.trueCourse, 270.5f);
  EXPECT_FLOAT_EQ(r.magneticCourse, 270.5f);  // 400 is out of range
  EXPECT_EQ(r.altitude, 2181);

  TrackPointRecord bad{};
  EXPECT_EQ(api.ImportSampleXml("<sample><u_date>13-15-2006</u_date></sample>", &bad), 0);
  const std::string noElevation =
      "<sample><u_date>3-15-2006</u_date><u_time>14:05:09</u_time><latitude>1</latitude>"
      "<longitude>2</longitude><kmh>3</kmh><t_heading>4</t_heading></sample>";
  EXPECT_EQ(api.ImportSampleXml(noElevation, &bad), 0);
  EXPECT_EQ(api.ImportSampleXml("no xml at all", &bad), 0);
}

class LiveGpsGroup : public testing::Test {
 protected:
  std::vector<std::string> group(const std::string& time, const std::string& date = "15,03,2024",
                                 const std::string& position = "4152.500,N,08737.250,W", int satellites = 6,
                                 const std::string& knots = "005.5") {
    return {sealed("GPZDA," + time + "," + date + ",00,00"),
            sealed("GPGGA," + time + "," + position + ",1," + std::to_string(satellites) + ",1.0,180.6,M,,M,,"),
            sealed("GPVTG,054.7,T,,M," + knots + ",N,010.2,K"),
            sealed("ADA2D,0001,0002,0003,0004,0005,0006,0007,01F4,81,0")};
  }
  CTrackApi api_;
};

// The reader's work on a group, driven without a port. ZDA and GGA of one second carry the same
// time; the group is still taken.
TEST_F(LiveGpsGroup, AcceptedGroupIsConvertedAndAppended) {
  api_.ResetLivePoints();
  api_.SetTimeZone(0, 1);
  EXPECT_EQ(api_.IsLiveGpsOpen(), 0);
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120000")), 1);
  ASSERT_EQ(api_.GetPointCount(1), 1);
  EXPECT_NEAR(api_.GetLatitude(1, 0), 41.875, 1e-12);
  EXPECT_EQ(api_.GetLiveStartHour(), 13);
  EXPECT_EQ(api_.GetAnalogValue(1, 0, 7), 500);
  EXPECT_EQ(api_.GetFlagBit(1, 0, 7), 1);
  // The same group again repeats the time: dropped.
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120000")), 0);
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120001")), 1);
  EXPECT_EQ(api_.GetPointCount(1), 2);
}

TEST_F(LiveGpsGroup, GroupsThatAreDropped) {
  api_.ResetLivePoints();
  struct Case {
    const char* name;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {"two satellites", group("120010", "15,03,2024", "4152.500,N,08737.250,W", 2)},
      {"position 0 0", group("120011", "15,03,2024", "0000.000,N,00000.000,E")},
      {"month 0", group("120012", "15,00,2024")},
      {"latitude beyond 90", group("120013", "15,03,2024", "9100.000,N,08737.250,W")},
      {"longitude beyond 180", group("120014", "15,03,2024", "4152.500,N,18100.000,W")},
      {"both near 0", group("120015", "15,03,2024", "0000.005,N,00000.010,E")},
      {"damaged VTG", {group("120016")[0], group("120016")[1], "$GPVTG,054.7,T,,M,005.5,N,010.2,K*00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(api_.ProcessLiveGpsGroup(c.sentences), 0);
  }
  EXPECT_EQ(api_.GetPointCount(1), 0);

  // Short names count as the sentence ("PGGA", "GGA").
  const std::vector<std::string> shortNames = {sealed("ZDA,120020,15,03,2024,00,00"),
                                               sealed("PGGA,120020,4152.500,N,08737.250,W,1,06,1.0,1,M,,M,,"),
                                               sealed("VTG,054.7,T,,M,005.5,N,010.2,K")};
  EXPECT_EQ(api_.ProcessLiveGpsGroup(shortNames), 1);
}

TEST_F(LiveGpsGroup, LowSpeedPointsOnlyWhenShown) {
  api_.ResetLivePoints();
  api_.SetLowSpeedFilter(0, 3.0f, 2);  // hide below 3 knots
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120030", "15,03,2024", "4152.500,N,08737.250,W", 6, "002.9")), 0);
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120031", "15,03,2024", "4152.500,N,08737.250,W", 6, "003.1")), 1);
  api_.SetLowSpeedFilter(1, 3.0f, 2);
  EXPECT_EQ(api_.ProcessLiveGpsGroup(group("120032", "15,03,2024", "4152.500,N,08737.250,W", 6, "000.0")), 1);
}

// The whole reader on a pseudo-terminal mapped to COM2.
TEST(LiveGpsReader, ReadsGroupsFromItsPortUntilStopped) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  ::setenv("PLATFORM_COM_PORTS", ("COM2=" + pty.path()).c_str(), 1);
  CTrackApi api;
  api.ResetLivePoints();
  const std::string log = scratch("live-reader-log.qrv");
  std::remove(log.c_str());
  std::atomic<int> notified{0};
  ASSERT_EQ(api.StartLiveGps(2, [&] { ++notified; }, log), 1);
  EXPECT_EQ(api.IsLiveGpsOpen(), 1);
  EXPECT_EQ(api.StartLiveGps(2, nullptr, ""), 1);  // already running

  // The receiver is told to send NMEA first.
  const std::vector<uint8_t> packets = pty.readMaster(24, 2000);
  std::vector<uint8_t> expected = NmeaLiveReader::portSettingsPacket();
  expected.insert(expected.end(), NmeaLiveReader::nmeaOutputPacket().begin(),
                  NmeaLiveReader::nmeaOutputPacket().end());
  EXPECT_EQ(packets, expected);

  std::string stream = "noise$GPGSV,1*00\r\n";
  for (int s = 0; s < 3; ++s) {
    const std::string t = "12000" + std::to_string(s);
    stream += sealed("GPZDA," + t + ",15,03,2024,00,00") + "\r\n" +
              sealed("GPGGA," + t + ",4152.500,N,08737.250,W,1,06,1.0,180.6,M,,M,,") + "\r\n" +
              sealed("GPVTG,054.7,T,,M,005.5,N,010.2,K") + "\r\n" + sealed("ADA2D,1,2,3,4,5,6,7,8,0,0") + "\r\n";
  }
  ASSERT_TRUE(pty.writeMaster(stream));
  for (int i = 0; i < 400 && notified.load() < 3; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(notified.load(), 3);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(api.StopLiveGps(), 1);  // the reader is blocked waiting for input
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_EQ(api.IsLiveGpsOpen(), 0);
  EXPECT_EQ(api.StopLiveGps(), 0);
  EXPECT_EQ(api.GetPointCount(1), 3);
  const std::vector<uint8_t> logged = fileBytes(log);
  ASSERT_EQ(logged.size(), 3u * 64u);
  TrackPointRecord first = recordFromBytes(logged.data());
  EXPECT_DOUBLE_EQ(first.latitude, 4152.5);  // unconverted
  EXPECT_DOUBLE_EQ(first.time, 120000);
  ::unsetenv("PLATFORM_COM_PORTS");
}

}  // namespace
}  // namespace recorder
