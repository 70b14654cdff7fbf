#pragma once
// A started engine with default settings, an empty table of map files and a private scratch
// folder; helpers to run the builder and read its manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "tests/support/testfiles.h"

namespace loadtest {

// An empty folder `name` in the tests' cache.
std::filesystem::path scratchDir(const std::string& name);
using testsupport::readText;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::writeText;

struct ManifestEntry {
  std::string archive, member;
  int records = 0;
  std::array<int32_t, 4> extent{};
};
// The builder's manifest of a data folder, by member name.
std::map<std::string, ManifestEntry> readManifest(const std::filesystem::path& folder);

// The names of the registered map files, in table order.
std::vector<std::string> registeredNames();

}  // namespace loadtest

class LoadFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;
};
