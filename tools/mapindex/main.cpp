// mapindex: writes the search index files of a search-data folder.
//   mapindex csv CSVFOLDER OUT          from zips.csv, places.csv and areacodes.csv
//                                       (scripts/indexdata/export.js writes them)
//   mapindex data DATAFOLDER OUT [--area-code N]
//                                       from a map data folder: its ZIP codes and places; every
//                                       ZIP gets area code N (none without it)
// Rows that do not fit the formats are left out and counted; OUT/indexmanifest.txt lists them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "indexsources.h"
#include "indexwriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mapindex csv CSVFOLDER OUT\n"
               "       mapindex data DATAFOLDER OUT [--area-code N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string cmd = argv[1];
  platform::Result<mapindex::Sources> sources = platform::Error{"no sources"};
  if (cmd == "csv" && argc == 4) {
    sources = mapindex::readCsvFolder(argv[2]);
  } else if (cmd == "data" && (argc == 4 || argc == 6)) {
    int area = 0;
    if (argc == 6) {
      if (std::string(argv[4]) != "--area-code") return usage();
      char* end = nullptr;
      const long v = std::strtol(argv[5], &end, 10);
      if (!end || *end || v < 1 || v > 999) {
        std::fprintf(stderr, "mapindex: an area code is a number 1..999: %s\n", argv[5]);
        return 2;
      }
      area = int(v);
    }
    sources = mapindex::readDataFolder(argv[2], area);
  } else {
    return usage();
  }
  if (!sources) {
    std::fprintf(stderr, "mapindex: %s\n", sources.error().message.c_str());
    return 1;
  }
  auto report = mapindex::writeIndexFolder(*sources, argv[3]);
  if (!report) {
    std::fprintf(stderr, "mapindex: %s (nothing written)\n", report.error().message.c_str());
    return 1;
  }
  std::printf("%d ZIP codes in %d blocks, %d places, %d area codes with %d exchanges, %d place points\n",
              report->zips, report->zipBlocks, report->places, report->areas, report->exchanges, report->placePoints);
  if (!report->leftOut.empty()) {
    std::printf("left out (%zu, all listed in indexmanifest.txt):\n", report->leftOut.size());
    for (size_t i = 0; i < report->leftOut.size() && i < 10; ++i) std::printf("  %s\n", report->leftOut[i].c_str());
  }
  return 0;
}
