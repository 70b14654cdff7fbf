#include "syntheticcommands.h"

#include <cstdio>
#include <iostream>
#include <iterator>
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
  std::string xml;
  if (std::string(argv[0]) == "-") {
    xml.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    auto text = platform::readFileText(argv[0]);
    if (!text) {
      std::fprintf(stderr, "mapbuild: %s\n", text.error().message.c_str());
      return 1;
    }
    xml = std::move(*text);
  }
  auto data = readOsmXml(xml);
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
