#include "syntheticcommands.h"

#include <QFile>
#include <cstdio>
#include <string>

#include "osmimport.h"
#include "platform/core/files.h"
#include "synthetic.h"
#include "syntheticwriter.h"

namespace mapbuild {

int syntheticCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: mapbuild synthetic FOLDER\n");
    return 2;
  }
  if (auto s = writeDataFolder(syntheticState(), argv[0]); !s) {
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
