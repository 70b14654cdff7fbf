// The VJK loader on arbitrary streams, as a plain file and as a stored archive member whose name
// starts with "G" (route labels on) or "Y" (version check).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/vjkloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapengine;
  static const std::string dir = "/tmp/fuzz_vjk." + std::to_string(getpid());
  static bool ready = [] {
    std::filesystem::create_directories(dir);
    return true;
  }();
  (void)ready;
  Engine& e = engine();
  e.start();
  e.DataDir = ShortStr(dir + "/");
  MapFiles& files = mapFiles();
  files.clear();
  VjkLoader& loader = vjkLoader();
  loader.featureClass = [](uint8_t c) { return uint8_t(c % 41); };
  {
    std::FILE* f = std::fopen((dir + "/F.VJK").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  e.IoError = false;
  loader.LoadMapFile(1, "F.VJK", "");
  const std::vector<uint8_t> bytes(data, data + size);
  auto archive = buildArchive({{"G0001", bytes, 100}, {"Y00001", bytes, 100}}, ArchiveForm::MapArchive);
  if (archive) {
    std::FILE* f = std::fopen((dir + "/A.ZPX").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(archive->data(), 1, archive->size(), f);
    std::fclose(f);
    loader.LoadMapFile(9, "A.ZPX", "G0001");
    loader.LoadMapFile(9, "A.ZPX", "Y00001");
  }
  files.clear();
  e.stop();
  return 0;
}
