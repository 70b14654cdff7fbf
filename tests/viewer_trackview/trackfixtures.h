#pragma once
// Small recordings for the track-view tests, written point by point, and the stores and
// pictures they are checked with.
#include <QImage>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"
#include "tools/pointgen/pointgenerator.h"

namespace tvfix {

// One point: device (UTC) date and time, position in degrees, speed in km/h.
struct Pt {
  int year, month, day, hour, minute, second;
  double lat, lon;
  float kmh = 40;
  int altitude = 100;  // metres
};

recorder::TrackPointRecord record(const Pt& p);
std::vector<recorder::TrackPointRecord> records(const std::vector<Pt>& points);
void writeRecords(const std::filesystem::path& path, const std::vector<recorder::TrackPointRecord>& r);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::filesystem::path& path);

// A store with the file loaded as the viewer would, but with nothing filtered out (slow points
// kept), in zone 0, with stops of at least `stopDuration` seconds.
std::unique_ptr<recorder::CTrackApi> loadStore(const std::filesystem::path& path, int stopDuration = 60, int zone = 0);

// A fresh folder of the running test under the program's cache folder.
std::filesystem::path scratch(const std::string& name);

// The recording with every bubble kind: 140 points of a Thursday afternoon in Northgate, ten
// seconds apart, at 15, 40 and 70 km/h, a two-minute stop, an eight-minute recording gap; then six
// points of the next day.
std::vector<Pt> everyBubbleTrip();

// Three days inside the synthetic city (the generator's box).
pointgen::Options threeCityDays(int points);
// The box of the synthetic city's street grid, in degrees.
inline constexpr double kCityWest = -121.856, kCitySouth = 37.6826, kCityEast = -121.5236, kCityNorth = 37.9554;

// Pixels of two images that differ (different sizes: all of the larger).
int differingPixels(const QImage& a, const QImage& b);
// An image written as PNG into the output folder of the tests in tests/<testFolder> (build tree),
// returning its path.
std::filesystem::path saveOutput(const QImage& image, const std::string& name,
                                 const std::string& testFolder = "viewer_trackview");
// The golden image `name` (tests/<testFolder>/golden); with UPDATE_GOLDEN set it is written from
// `actual` first. Compares with ImageMagick's `compare -metric AE -fuzz <fuzz>%`; the number of
// differing pixels, or -1 when the golden is missing or compare failed.
long goldenDifference(const QImage& actual, const std::string& name, int fuzzPercent = 2,
                      const std::string& testFolder = "viewer_trackview");

// What a program printed on its standard output ("(did not finish)" after a minute).
std::string programOutput(const QString& program, const QStringList& args);

}  // namespace tvfix
