// mapbuild: writes map data for the map engine.
//   mapbuild archive [--zip] OUT NAME=FILE[,METHOD] ...
//       METHOD: stored, implode4k, implode8k, implode4k-lit, implode8k-lit (default)
//   mapbuild extract ARCHIVE MEMBER OUT      reads a member back through the engine's reader
//   mapbuild demo OUT.vjk [EXPECTED.txt]     writes a stream that uses every opcode family, and
//                                           the records a load of it should make
//   mapbuild dump FILE.vjk | ARCHIVE MEMBER  loads a stream and prints its records, one a line
//   mapbuild synthetic [--blocks N] [--whole-highways] FOLDER
//                                           writes the synthetic state as a data folder (N blocks a
//                                           side; the highway network whole instead of in pieces
//                                           between interchanges)
//   mapbuild osm [--beside-synthetic] [--base BASE.txt] FILE.osm|- FOLDER
//                                           converts OpenStreetMap XML into a data folder (beside
//                                           the synthetic city; with the base map made from public
//                                           boundary data, scripts/basemap)
//   mapbuild ovr SPEC OUT.OVR                writes a binary overlay file from a text description
//   mapbuild units [TRACE]                   prints the engine's units in start order; with TRACE,
//                                           starts and stops the engine with its trace written there
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/vjkdump.h"
#include "mapcontrol/engine/vjkloader.h"
#include "demostream.h"
#include "ovrwriter.h"
#include "syntheticcommands.h"
#include "platform/core/files.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mapbuild archive [--zip] OUT NAME=FILE[,METHOD] ...\n"
               "       mapbuild extract ARCHIVE MEMBER OUT\n"
               "       mapbuild demo OUT.vjk [EXPECTED.txt]\n"
               "       mapbuild dump FILE.vjk | ARCHIVE MEMBER\n"
               "       mapbuild synthetic [--blocks N] [--whole-highways] FOLDER\n"
               "       mapbuild osm [--beside-synthetic] [--base BASE.txt] FILE.osm|- FOLDER\n"
               "       mapbuild ovr SPEC OUT.OVR   (binary overlay file from a description)\n"
               "       mapbuild units [TRACE]\n"
               "methods: stored implode4k implode8k implode4k-lit implode8k-lit\n");
  return 2;
}

int archiveCommand(int argc, char** argv) {
  int i = 0;
  auto form = mapengine::ArchiveForm::MapArchive;
  if (i < argc && std::strcmp(argv[i], "--zip") == 0) {
    form = mapengine::ArchiveForm::PlainZip;
    ++i;
  }
  if (argc - i < 2) return usage();
  const std::string outPath = argv[i++];
  std::vector<mapengine::ArchiveMemberInput> members;
  for (; i < argc; ++i) {
    std::string spec = argv[i];
    const auto eq = spec.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "mapbuild: member %s is not NAME=FILE[,METHOD]\n", spec.c_str());
      return 2;
    }
    mapengine::ArchiveMemberInput m;
    m.name = spec.substr(0, eq);
    std::string file = spec.substr(eq + 1);
    std::string method = "implode8k-lit";
    if (const auto comma = file.rfind(','); comma != std::string::npos) {
      method = file.substr(comma + 1);
      file.resize(comma);
    }
    m.methodCode = mapengine::methodCodeByName(method);
    if (!m.methodCode) {
      std::fprintf(stderr, "mapbuild: unknown method %s\n", method.c_str());
      return 2;
    }
    auto bytes = platform::readFileBytes(file);
    if (!bytes) {
      std::fprintf(stderr, "mapbuild: %s\n", bytes.error().message.c_str());
      return 1;
    }
    m.data = std::move(*bytes);
    members.push_back(std::move(m));
  }
  auto archive = mapengine::buildArchive(std::move(members), form);
  if (!archive) {
    std::fprintf(stderr, "mapbuild: %s\n", archive.error().message.c_str());
    return 1;
  }
  if (auto s = platform::writeFileAtomic(outPath, std::span<const uint8_t>(*archive)); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  return 0;
}

int extractCommand(int argc, char** argv) {
  if (argc != 3) return usage();
  mapengine::ArchiveIndexCache cache;
  mapengine::ArchiveReader reader(cache);
  if (auto s = reader.openArchiveMember(argv[0], argv[1]); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  for (;;) {
    const size_t n = reader.readMember(buf, sizeof buf);
    data.insert(data.end(), buf, buf + n);
    if (n < sizeof buf) break;
  }
  if (reader.failed()) {
    std::fprintf(stderr, "mapbuild: %s\n", reader.status().message().c_str());
    return 1;
  }
  if (auto s = platform::writeFileAtomic(argv[2], std::span<const uint8_t>(data)); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  return 0;
}

int demoCommand(int argc, char** argv) {
  if (argc < 1 || argc > 2) return usage();
  const auto w = mapbuild::demoStream();
  if (auto s = platform::writeFileAtomic(argv[0], std::span<const uint8_t>(w.bytes())); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  if (argc == 2) {
    std::string text;
    for (const auto& line : w.expected()) text += line + "\n";
    if (auto s = platform::writeFileAtomic(argv[1], text); !s) {
      std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
      return 1;
    }
  }
  return 0;
}

int dumpCommand(int argc, char** argv) {
  if (argc < 1 || argc > 2) return usage();
  using namespace mapengine;
  Engine& e = engine();
  e.start();
  const std::filesystem::path path = std::filesystem::absolute(argv[0]);
  e.DataDir = path.parent_path().string() + "/";
  const std::string file = path.filename().string();
  if (file.size() > 12) {
    std::fprintf(stderr, "mapbuild: map file names have at most 12 characters: %s\n", file.c_str());
    return 1;
  }
  VjkLoader& loader = vjkLoader();
  loader.RouteLabelsOn = false;
  e.IoError = false;
  if (argc == 2) {
    loader.LoadMapFile(MlArchiveMember, file, argv[1]);
  } else {
    loader.LoadMapFile(1, file, "");
  }
  if (loader.MapLoadError == MleNotOpened) {
    std::fprintf(stderr, "mapbuild: cannot load %s%s%s: %s\n", argv[0], argc == 2 ? " member " : "",
                 argc == 2 ? argv[1] : "", loader.LoadFailure.c_str());
    return 1;
  }
  MapFiles& files = mapFiles();
  const int index = files.FindMapFile(argc == 2 ? argv[1] : file);
  files.SelectMapFile(index);
  const auto& entry = files.entry(index);
  std::printf("file %s version %d extent %d %d %d %d records %d\n", entry.name.str().c_str(), loader.lastVersion(),
              entry.extent[0], entry.extent[1], entry.extent[2], entry.extent[3], entry.lastId);
  for (const auto& line : vjkdump::recordLines(e.records, 1, e.records.RecordLastId)) std::printf("%s\n", line.c_str());
  const int rc = loader.MapLoadError == MlePoolFull ? 1 : 0;
  if (rc) std::fprintf(stderr, "mapbuild: %s\n", loader.LoadFailure.c_str());
  files.clear();
  e.stop();
  return rc;
}

int unitsCommand(int argc, char** argv) {
  if (argc > 1) return usage();
  using namespace mapengine;
  Engine& e = engine();
  for (const std::string& name : e.unitNames()) std::printf("%s\n", name.c_str());
  if (argc == 1) {
    e.trace.setPath(argv[0]);
    e.DebugOn = true;
    e.start();
    e.stop();
    e.DebugOn = false;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string cmd = argv[1];
  if (cmd == "archive") return archiveCommand(argc - 2, argv + 2);
  if (cmd == "extract") return extractCommand(argc - 2, argv + 2);
  if (cmd == "demo") return demoCommand(argc - 2, argv + 2);
  if (cmd == "dump") return dumpCommand(argc - 2, argv + 2);
  if (cmd == "synthetic") return mapbuild::syntheticCommand(argc - 2, argv + 2);
  if (cmd == "osm") return mapbuild::osmCommand(argc - 2, argv + 2);
  if (cmd == "ovr") return mapbuild::ovrCommand(argc - 2, argv + 2);
  if (cmd == "units") return unitsCommand(argc - 2, argv + 2);
  return usage();
}
