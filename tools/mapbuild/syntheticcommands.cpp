#include "syntheticcommands.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "basemap.h"
#include "osmimport.h"
#include "platform/core/files.h"
#include "synthetic.h"
#include "syntheticwriter.h"

namespace mapbuild {

int syntheticCommand(int argc, char** argv) {
  // [--blocks N] [--whole-highways] FOLDER: N blocks per side (the default city has 49); the
  // highway network whole, one polyline a highway, as the data sets before the pieces had it.
  int blocks = SyntheticCity::kStreetsEastWest - 1;
  HighwayNetwork network = HighwayNetwork::Pieces;
  while (argc > 1) {
    const std::string opt = argv[0];
    if (opt == "--whole-highways") {
      network = HighwayNetwork::Whole;
      argv += 1;
      argc -= 1;
    } else if (opt == "--blocks") {
      char* end = nullptr;
      const long n = std::strtol(argv[1], &end, 10);
      if (argc < 3 || !end || *end != '\0' || n < 1 || n > 2000) {
        std::fprintf(stderr, "mapbuild: --blocks takes a number of blocks per side from 1 to 2000, not %s\n", argv[1]);
        return 2;
      }
      blocks = int(n);
      argv += 2;
      argc -= 2;
    } else {
      break;
    }
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: mapbuild synthetic [--blocks N] [--whole-highways] FOLDER\n");
    return 2;
  }
  if (auto s = writeDataFolder(syntheticState(blocks, network), argv[0]); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  return 0;
}

int osmCommand(int argc, char** argv) {
  // [--beside-synthetic] [--base BASE.txt] FILE.osm|- FOLDER: with the synthetic city in the same
  // folder; with the base map made from public boundary data (scripts/basemap).
  bool synthetic = false;
  std::string basePath;
  while (argc > 2) {
    const std::string opt = argv[0];
    if (opt == "--beside-synthetic") {
      synthetic = true;
      argv += 1;
      argc -= 1;
    } else if (opt == "--base") {
      basePath = argv[1];
      argv += 2;
      argc -= 2;
    } else {
      break;
    }
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: mapbuild osm [--beside-synthetic] [--base BASE.txt] FILE.osm|- FOLDER\n");
    return 2;
  }
  std::optional<BaseMap> base;
  if (!basePath.empty()) {
    auto text = platform::readFileBytes(basePath);
    if (!text) {
      std::fprintf(stderr, "mapbuild: %s\n", text.error().message.c_str());
      return 1;
    }
    auto read = readBaseMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!read) {
      std::fprintf(stderr, "mapbuild: %s: %s\n", basePath.c_str(), read.error().message.c_str());
      return 1;
    }
    base = std::move(*read);
  }
  // The XML streams through the reader; it is never held whole.
  QFile in;
  const std::string path = argv[0];
  const bool opened = path == "-" ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(QString::fromStdString(path)),
                                                                            in.open(QIODevice::ReadOnly));
  if (!opened) {
    std::fprintf(stderr, "mapbuild: cannot open %s: %s\n", path.c_str(), in.errorString().toStdString().c_str());
    return 1;
  }
  auto data = readOsm(in);
  if (!data) {
    std::fprintf(stderr, "mapbuild: %s\n", data.error().message.c_str());
    return 1;
  }
  // The synthetic city comes first: the folder keeps its view, as the synthetic folder does.
  MapDataSet city;
  std::vector<const MapDataSet*> sets;
  if (synthetic) {
    city = syntheticState();
    sets.push_back(&city);
  }
  sets.push_back(&*data);
  FolderOptions options;
  options.baseMap = base ? &*base : nullptr;
  if (auto s = writeDataFolder(sets, argv[1], options); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("%zu streets, %zu highways, %zu water, %zu parks; state %02d, county %s\n", data->streets.size(),
              data->highways.size(), data->water.size(), data->parks.size(), data->fips, data->county.c_str());
  if (base)
    std::printf("base map: %zu areas, %zu lines, %zu state names\n", base->areas.size(), base->lines.size(),
                base->names.size());
  return 0;
}

}  // namespace mapbuild
