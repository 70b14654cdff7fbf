#pragma once
// What the three index-file fuzzers share: a started engine with a map object that takes every
// row, and a private search-data folder into which each input is written as the index file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "tests/mapengine_core/fakemaphost.h"

namespace indexfuzz {

inline std::string& folder() {
  static std::string f = [] {
    char tmpl[] = "/tmp/indexfuzzXXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) std::abort();
    // The folder goes with the process.
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return std::string(d) + "/";
  }();
  return f;
}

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
