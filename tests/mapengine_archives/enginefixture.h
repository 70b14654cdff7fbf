#pragma once
// A started engine with an empty table of map files and a private data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/vjkdump.h"
#include "mapcontrol/engine/vjkloader.h"
#include "testdata.h"

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mapengine::engine().start();
    mapengine::mapFiles().clear();
    dir = testdata::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mapengine::engine().DataDir = mapengine::ShortStr(dir.string() + "/");
    auto& loader = mapengine::vjkLoader();
    loader.RouteLabelsOn = true;
    loader.featureClass = nullptr;
    loader.resources = nullptr;
  }
  void TearDown() override {
    mapengine::mapFiles().clear();
    mapengine::engine().stop();
  }

  mapengine::VjkLoader& loader() { return mapengine::vjkLoader(); }
  mapengine::MapFiles& files() { return mapengine::mapFiles(); }

  // Loads a plain stream file written with `bytes`; returns the entry index (0: not registered).
  int loadPlain(const std::string& name, const std::vector<uint8_t>& bytes) {
    testdata::writeFile(dir / name, bytes);
    mapengine::engine().IoError = false;
    loader().LoadMapFile(1, name, "");
    return files().FindMapFile(name);
  }
  int loadMember(const std::string& archive, const std::string& member, int mode = 9) {
    mapengine::engine().IoError = false;
    loader().LoadMapFile(mode, archive, member);
    return files().FindMapFile((mode & 16) ? "Z" + member.substr(1) : member);
  }
  // The record lines of a registered file.
  std::vector<std::string> lines(int index) {
    if (!files().SelectMapFile(index) && index == 0) return {};
    auto& r = mapengine::engine().records;
    return mapengine::vjkdump::recordLines(r, 1, r.RecordLastId);
  }

  std::filesystem::path dir;
};
