#pragma once
// What the three index-file fuzzers share: a started engine with a map object that takes every
// row, and a private search-data folder into which each input is written as the index file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "tests/mapengine_core/fakemaphost.h"

namespace indexfuzz {

// The private folder, "/tmp/indexfuzzXXXXXX/"; a plain array, so that it outlives the exit
// handler that removes the folder.
inline const char* folderPath() {
  static char path[32] = "";
  if (!path[0]) {
    char tmpl[] = "/tmp/indexfuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::snprintf(path, sizeof path, "%s/", tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folderPath(), ec);
    });
  }
  return path;
}
inline std::string folder() { return folderPath(); }

inline mapengine::test::FakeMapHost& host() {
  static mapengine::test::FakeMapHost h;
  static bool attached = [] {
    mapengine::engine().attach(&h);
    mapengine::mapSettings().Path_data3 = folder();
    return true;
  }();
  (void)attached;
  h.places.clear();
  h.resultText.clear();
  return h;
}

inline void writeInput(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(folder() + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace indexfuzz
