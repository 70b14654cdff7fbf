#pragma once
// The text export of a track: one line per stored point, "date,time,latitude,longitude,speed,
// course,altitude" with CR LF, in the display unit and in local time or UTC, written as UTF-8 (the
// coordinates and the course carry the degree sign, which any editor shows as such).
#include <filesystem>
#include <string>

#include "platform/core/result.h"

namespace recorder {

class CTrackApi;

struct TextExportOptions {
  int exportAll = 1;              // 0: only points at or above the limit
  double speedLimitKmh = 100.0;
  int localTime = 1;              // 0: UTC
  int quoteCoordinates = 0;       // "ETC"
  int displayUnit = 1;            // 0 km/h and metres, 1 mph and feet, 2 knots and metres
};

// The line of stored point `index` (at most 511 characters, cut before it is made UTF-8); 1, or 0
// when it had to be cut to fit.
int formatExportLine(const CTrackApi& store, int index, const TextExportOptions& options, std::string& line);

// Writes the export to `path` (a temporary name renamed into place); the number of lines written.
platform::Result<int64_t> writeTextExport(const CTrackApi& store, const TextExportOptions& options,
                                          const std::filesystem::path& path);

}  // namespace recorder
