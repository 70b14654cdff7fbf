#pragma once
// A drive inside the synthetic city's street grid, one point a second, loaded into a store as the
// viewer loads it (zone 0, the low-speed filter on): what the track view's benchmarks draw.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "recorder/ctrackapi.h"
#include "tools/pointgen/pointgenerator.h"

namespace benchsupport {

inline std::unique_ptr<recorder::CTrackApi> cityDrive(int points, std::optional<int> movingRun = {}) {
  pointgen::Options o;
  o.points = points;
  o.latitude = 37.70;
  o.longitude = -121.84;
  if (movingRun) o.movingRun = *movingRun;
  o.spikes = false;
  o.damaged = false;
  o.box = pointgen::Options::Box{-121.846, 37.6926, -121.5336, 37.9454};
  const auto path = std::filesystem::temp_directory_path() / ("bench_citydrive_" + std::to_string(::getpid()) + ".qrv");
  pointgen::writeFile(path.string(), pointgen::generate(o));
  auto store =
      std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Viewer, &recorder::defaultRecorderServices());
  store->SetTimeZone(0, 0);
  store->SetLowSpeedFilter(1, 0, 0);
  store->LoadFile(path.string(), 1);
  std::filesystem::remove(path);
  return store;
}

}  // namespace benchsupport
