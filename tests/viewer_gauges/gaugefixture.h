#pragma once
// Fixtures of the gauge tests: track stores made from a few points written as a device writes
// them, a map-like background picture, and pixel helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/dcpainter.h"
#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"
#include "recorder/trackpointrecord.h"

namespace gaugetest {

using platform::ColorRef;

// One point as the tests describe it; local time of the store (zone 0).
struct Pt {
  int year = 2007, month = 3, day = 9;
  int hour = 10, minute = 0, second = 0;
  float kmh = 30;
  float course = 90;
  int metres = 200;  // kNoAltitude: none
  double lat = 40.5, lon = -75.5;
  int16_t analog[8] = {};
};

inline Pt at(int year, int month, int day, int hour, int minute, int second) {
  Pt p;
  p.year = year, p.month = month, p.day = day, p.hour = hour, p.minute = minute, p.second = second;
  return p;
}

// The record in file encoding (ddmm coordinates) or in memory encoding (degrees, for live points).
inline recorder::TrackPointRecord record(const Pt& p, bool file) {
  recorder::TrackPointRecord r;
  r.time = recorder::timeOfDayValue(p.hour, p.minute, p.second);
  r.latitude = file ? recorder::degreesToDdmm(p.lat) : p.lat;
  r.longitude = file ? recorder::degreesToDdmm(p.lon) : p.lon;
  r.year = recorder::yearByteFromYear(p.year);
  r.month = static_cast<int8_t>(p.month);
  r.day = static_cast<int8_t>(p.day);
  recorder::setSpeedFromKmh(r, p.kmh);
  recorder::setCourses(r, p.course);
  r.altitude = p.metres == recorder::kNoAltitude ? 0 : recorder::altitudeField(p.metres);
  for (int i = 0; i < 8; ++i) r.analog[i] = p.analog[i];
  return r;
}

inline std::filesystem::path scratchFile(const std::string& name) {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::path(::testing::TempDir()) / "viewer_gauges";
  std::filesystem::create_directories(dir);
  return dir / (std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + name);
}

// A store holding `stored` as a loaded point file (no filters, zone 0) and `live` as live points.
struct Store {
  recorder::ConsoleRecorderServices services{true};
  recorder::CTrackApi api;

  explicit Store(const std::vector<Pt>& stored, const std::vector<Pt>& live = {},
                 recorder::TrackApiVariant variant = recorder::TrackApiVariant::Viewer)
      : api(variant, &services) {
    api.SetTimeZone(0, 0);
    if (!stored.empty()) {
      const auto path = scratchFile("track.qrv");
      std::FILE* f = std::fopen(path.c_str(), "wb");
      for (const Pt& p : stored) {
        const recorder::TrackPointRecord r = record(p, true);
        std::fwrite(&r, sizeof r, 1, f);
      }
      std::fclose(f);
      recorder::LoadFilterArgs args;
      args.noFilter = 1;
      EXPECT_EQ(api.LoadFile(path.string(), args), static_cast<int>(stored.size()));
      std::filesystem::remove(path);
    }
    if (!live.empty()) {
      if (stored.empty()) api.ResetLivePoints();
      for (const Pt& p : live) api.AddLivePoint(record(p, false), 0, 0);
    }
  }
};

// A street-map-like picture: pale ground, a grid of white streets with grey edges, a blue river
// and a few coloured blocks, so that any pixel a gauge leaves behind shows.
inline QImage mapPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb c = qRgb(236, 232, 220);
      if ((x / 23 + y / 31) % 5 == 0) c = qRgb(200, 226, 190);
      if (x % 37 < 3 || y % 29 < 3) c = qRgb(255, 255, 255);
      if (x % 37 == 3 || y % 29 == 3) c = qRgb(170, 170, 170);
      if (std::abs((x + 2 * y) % 211 - 100) < 6) c = qRgb(150, 190, 235);
      row[x] = c;
    }
  }
  return image;
}

inline ColorRef pixelAt(const QImage& image, int x, int y) { return ColorRef::fromArgb(image.pixel(x, y)); }

// Pixels that differ between two images of one size.
inline int differingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

// The bounding box of the pixels that differ, as (x, y, width, height); empty when none do.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
inline Box differingBox(const QImage& a, const QImage& b) {
  int left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace gaugetest
