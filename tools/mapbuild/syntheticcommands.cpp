#include "syntheticcommands.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: mapbuild osm FILE.osm|- FOLDER\n");
    return 2;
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
  if (auto s = writeDataFolder(*data, argv[1]); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("%zu streets, %zu highways, %zu water, %zu parks; state %02d, county %s\n", data->streets.size(),
              data->highways.size(), data->water.size(), data->parks.size(), data->fips, data->county.c_str());
  return 0;
}

}  // namespace mapbuild
