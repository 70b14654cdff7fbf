#pragma once
// Small fixtures for the track store tests: records in file encoding and files made of them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recorder/pointfile.h"
#include "recorder/trackpointrecord.h"

namespace storetest {

using recorder::TrackPointRecord;

// A record as a device writes it: time hhmmss, ddmm coordinates, date, km/h, metres.
inline TrackPointRecord fileRecord(double time, double lat, double lon, int year = 2007, int month = 3, int day = 9,
                                   float kmh = 30, int metres = 200) {
  TrackPointRecord r;
  r.time = time;
  r.latitude = lat;
  r.longitude = lon;
  r.year = recorder::yearByteFromYear(year);
  r.month = static_cast<int8_t>(month);
  r.day = static_cast<int8_t>(day);
  recorder::setSpeedFromKmh(r, kmh);
  recorder::setCourses(r, 90.0f);
  r.altitude = recorder::altitudeField(metres);
  return r;
}

inline std::filesystem::path scratchPath(const std::string& name) {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::path(::testing::TempDir()) / "recorder_store";
  std::filesystem::create_directories(dir);
  return dir / (std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + name);
}

inline std::filesystem::path writeRecords(const std::vector<TrackPointRecord>& records, const std::string& tail = {},
                                          const std::string& name = "track.qrv") {
  const auto path = scratchPath(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (!records.empty()) std::fwrite(records.data(), sizeof(TrackPointRecord), records.size(), f);
  if (!tail.empty()) std::fwrite(tail.data(), 1, tail.size(), f);
  std::fclose(f);
  return path;
}

}  // namespace storetest
