#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "recorder/pointfile.h"
#include "recorder/trackpointrecord.h"
#include "testrecords.h"

using namespace recorder;

TEST(TrackPointRecord, BytesSitAtTheirFileOffsetsLittleEndian) {
  TrackPointRecord r;
  r.time = 123456.5;
  r.latitude = 4152.5;
  r.longitude = -8737.25;
  r.trueCourse = 10.5f;
  r.magneticCourse = 11.5f;
  r.speedKnots = 12.5f;
  r.speedKmh = 13.5f;
  for (int i = 0; i < 8; ++i) r.analog[i] = static_cast<int16_t>(0x0102 * (i + 1));
  r.year = 7;
  r.month = 3;
  r.day = 9;
  r.flags = 0xA5;
  r.altitude = 0x1234;
  r.status = 0x56;
  r.extra = 0x78;
  uint8_t b[64];
  recordToBytes(r, b);

  auto doubleAt = [&](int off) { double v; std::memcpy(&v, b + off, 8); return v; };
  auto floatAt = [&](int off) { float v; std::memcpy(&v, b + off, 4); return v; };
  EXPECT_EQ(doubleAt(0), 123456.5);
  EXPECT_EQ(doubleAt(8), 4152.5);
  EXPECT_EQ(doubleAt(16), -8737.25);
  EXPECT_EQ(floatAt(24), 10.5f);
  EXPECT_EQ(floatAt(28), 11.5f);
  EXPECT_EQ(floatAt(32), 12.5f);
  EXPECT_EQ(floatAt(36), 13.5f);
  // IEEE little-endian: the double 4152.5 is 0x40B0388000000000.
  EXPECT_EQ(b[15], 0x40);
  EXPECT_EQ(b[14], 0xB0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(b[40 + 2 * i], 0x02 * (i + 1) & 0xFF) << i;  // low byte first
    EXPECT_EQ(b[41 + 2 * i], 0x01 * (i + 1)) << i;
  }
  EXPECT_EQ(b[56], 7);
  EXPECT_EQ(b[57], 3);
  EXPECT_EQ(b[58], 9);
  EXPECT_EQ(b[59], 0xA5);
  EXPECT_EQ(b[60], 0x34);
  EXPECT_EQ(b[61], 0x12);
  EXPECT_EQ(b[62], 0x56);
  EXPECT_EQ(b[63], 0x78);
  const TrackPointRecord back = recordFromBytes(b);
  EXPECT_EQ(std::memcmp(&back, &r, 64), 0);
}

TEST(TrackPointRecord, CoordinateConversions) {
  struct Case {
    double ddmm;
    double degrees;
  };
  const Case cases[] = {
      {4152.5, 41.875},      {-4152.5, -41.875},   {-8737.25, -87.620833333333},
      {0.0, 0.0},            {17959.9, 179.998333333333}, {-17959.9, -179.998333333333},
      {30.0, 0.5},           {-30.0, -0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ddmmToDegrees(c.ddmm), c.degrees, 1e-9) << c.ddmm;
    EXPECT_NEAR(degreesToDdmm(ddmmToDegrees(c.ddmm)), c.ddmm, 1e-9) << c.ddmm;
  }
  EXPECT_EQ(ddmmToDegrees(-4152.5), -41.875);
  EXPECT_EQ(degreesToDdmm(-41.875), -4152.5);
}

TEST(TrackPointRecord, YearByteRules) {
  const std::pair<int, int> reads[] = {{0, 2000}, {5, 2005}, {37, 2037}, {38, 2038}, {97, 2097}, {98, 1998}, {99, 1999}};
  for (auto [b, y] : reads) EXPECT_EQ(yearFromByte(static_cast<int8_t>(b)), y) << b;
  const std::pair<int, int> writes[] = {{2000, 0}, {2007, 7}, {2097, 97}, {1998, 98}, {1999, 99}};
  for (auto [y, b] : writes) EXPECT_EQ(yearByteFromYear(y), b) << y;
  EXPECT_FALSE(isValidYearByte(-1));
  EXPECT_FALSE(isValidYearByte(100));
  EXPECT_TRUE(isValidYearByte(0));
  EXPECT_TRUE(isValidYearByte(99));
}

TEST(TrackPointRecord, AltitudeFieldKeepsZeroForMissing) {
  TrackPointRecord r;
  EXPECT_FALSE(altitudeMetres(r).has_value());
  r.altitude = 2000;
  EXPECT_EQ(altitudeMetres(r), 0);
  r.altitude = 1;
  EXPECT_EQ(altitudeMetres(r), -1999);
  const std::pair<double, int> fields[] = {{12.9, 2012}, {-12.9, 1988}, {-1999.7, 1}, {-2000, 1}, {-5000, 1},
                                           {63535, 65535}, {1e12, 65535}};
  for (auto [m, f] : fields) EXPECT_EQ(altitudeField(m), f) << m;
  EXPECT_EQ(altitudeField(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(altitudeField(-std::numeric_limits<double>::infinity()), 0);
}

TEST(TrackPointRecord, TimeOfDayValidity) {
  const std::pair<double, bool> cases[] = {
      {0, true},        {235959, true},   {235959.99, true}, {123456.5, true}, {240000, false},
      {236000, false},  {235960, false},  {125960.5, false}, {-1, false},      {1e300, false},
      {std::numeric_limits<double>::quiet_NaN(), false},     {std::numeric_limits<double>::infinity(), false},
  };
  for (auto [t, ok] : cases) EXPECT_EQ(isValidTimeOfDay(t), ok) << t;
  const TimeOfDay t = splitTimeOfDay(123456.75);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 34);
  EXPECT_EQ(t.second, 56);
}

TEST(TrackPointRecord, WriterDefaults) {
  TrackPointRecord r;
  setCourses(r, 123.5f);
  EXPECT_EQ(r.magneticCourse, 123.5f);
  setCourses(r, 123.5f, 120.0f);
  EXPECT_EQ(r.magneticCourse, 120.0f);
  setSpeedFromKmh(r, 100.0f);
  EXPECT_FLOAT_EQ(r.speedKnots, 53.99568f);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.extra, 0);
}

TEST(PointFile, PartialTailIsNeverRead) {
  using storetest::fileRecord;
  const auto path = storetest::writeRecords({fileRecord(120000, 4152.5, -8737.25), fileRecord(120001, 4152.6, -8737.25)},
                                            "xy");
  ASSERT_EQ(std::filesystem::file_size(path), 130u);
  auto records = PointFile::read(path);
  ASSERT_TRUE(records.ok()) << records.error().message;
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[1].latitude, 4152.6);

  auto open = OpenPointFile::open(path);
  ASSERT_TRUE(open.ok());
  TrackPointRecord r;
  EXPECT_FALSE(open->readRecords(2, 1, &r).ok());
  EXPECT_TRUE(open->readRecords(1, 1, &r).ok());

  EXPECT_EQ(PointFile::recordCountForLength(63), 0u);
  EXPECT_EQ(PointFile::recordCountForLength(64), 1u);
  EXPECT_FALSE(PointFile::read(storetest::scratchPath("missing.qrv")).ok());
}

TEST(PointFile, WriteAndAppendKeepBytes) {
  using storetest::fileRecord;
  std::vector<TrackPointRecord> recs = {fileRecord(10000, -3351.5, 15112.25), fileRecord(10001, -3351.6, 15112.3)};
  recs[1].analog[7] = -2;
  recs[1].flags = 0x81;
  const auto path = storetest::scratchPath("w.qrv");
  ASSERT_TRUE(PointFile::write(path, recs).ok());
  ASSERT_TRUE(PointFile::append(path, std::span(recs).subspan(0, 1)).ok());
  auto back = PointFile::read(path);
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ(std::memcmp(back->data(), recs.data(), 128), 0);
  EXPECT_EQ(std::memcmp(&(*back)[2], &recs[0], 64), 0);
  EXPECT_FALSE(PointFile::write("/nonexistent-folder/x.qrv", recs).ok());
}

TEST(PointFile, NamesOfTheFormat) {
  using namespace pointfilenames;
  EXPECT_EQ(viewerDownloadTemp(3, 9, 2007), "QRV030907.tmp");
  EXPECT_EQ(companionDownloadTemp(12, 31, 1999), "QRV123199.dat");
  EXPECT_EQ(viewerDownloadSave(3, 9, 7), "030907.qrv");
  EXPECT_EQ(companionDownloadSave(1, 2, 2003), "010203.dat");
  EXPECT_STREQ(kMemoryCardName, "QRV_REC.DAT");
  EXPECT_TRUE(isPointFileExtension("a/b.QRV"));
  EXPECT_TRUE(isPointFileExtension("b.dat"));
  EXPECT_TRUE(isPointFileExtension("b.flt"));
  EXPECT_FALSE(isPointFileExtension("b.txt"));
}
