// mapbuild: writes map data for the map engine.
//   mapbuild archive [--zip] OUT NAME=FILE[,METHOD] ...
//       METHOD: stored, implode4k, implode8k, implode4k-lit, implode8k-lit (default)
//   mapbuild extract ARCHIVE MEMBER OUT      reads a member back through the engine's reader
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/archivewriter.h"
#include "platform/core/files.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mapbuild archive [--zip] OUT NAME=FILE[,METHOD] ...\n"
               "       mapbuild extract ARCHIVE MEMBER OUT\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string cmd = argv[1];
  if (cmd == "archive") return archiveCommand(argc - 2, argv + 2);
  if (cmd == "extract") return extractCommand(argc - 2, argv + 2);
  return usage();
}
