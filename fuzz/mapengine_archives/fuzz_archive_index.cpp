// The map archive reader on arbitrary files: member index, local headers and member data. The
// member asked for is named by the input's first byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapcontrol/engine/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_archive_index." + std::to_string(getpid()) + ".zpx";
  if (size < 1) return 0;
  static const char* names[] = {"M9312", "A0001", "Y123456", "G0401", "B0002", "ZZZZZ", "AS", "M93120"};
  const std::string name = names[data[0] & 7];
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  mapengine::ArchiveIndexCache cache;
  mapengine::ArchiveReader reader(cache);
  std::vector<uint8_t> buf(4096);
  if (reader.openArchiveMember(path, name)) {
    size_t total = 0, n;
    while ((n = reader.readMember(buf.data(), buf.size())) > 0) {
      total += n;
      if (total > size_t(reader.member().uncompressedSize)) __builtin_trap();
    }
  }
  // The same bytes as a resource archive.
  const std::vector<uint8_t> copy(data + 1, data + size);
  if (reader.openResourceMember(copy)) {
    while (reader.readMember(buf.data(), buf.size()) > 0) {
    }
  }
  return 0;
}
