// The dump command with and without --companion on one generated file: the companion's cleanup
// has no speed or altitude filters and no jump tests, so it keeps the spikes the viewer drops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/numbers.h"
#include "tools/pointgen/pointgenerator.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

// The number after `label` at the start of a line of the dump.
double value(const std::string& dump, const std::string& label) {
  const size_t at = dump.find("\n" + label);
  const size_t from = at == std::string::npos ? (dump.rfind(label, 0) == 0 ? 0 : std::string::npos) : at + 1;
  EXPECT_NE(from, std::string::npos) << label;
  return from == std::string::npos ? -1 : platform::leadingDouble(dump.substr(from + label.size()));
}

}  // namespace

TEST(CompanionTrackdump, TheCompanionKeepsWhatTheViewerFilters) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("companion_dump_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "spikes.dat").string();
  pointgen::Options o;
  o.points = 20000;
  o.damaged = false;  // spikes only
  const pointgen::Generated g = pointgen::generate(o);
  ASSERT_TRUE(pointgen::writeFile(file, g));
  ASSERT_GT(g.spikeCount, 0);
  const std::string tool = PROJECT_BINARY_DIR "/tools/trackdump/trackdump '" + file + "'";
  const std::string viewer = run(tool);
  const std::string companion = run(tool + " --companion");
  EXPECT_EQ(value(viewer, "kept "), static_cast<double>(g.kept.size()));
  EXPECT_EQ(value(companion, "kept "), static_cast<double>(g.records.size()));  // every spike stays
  EXPECT_LT(value(viewer, "max speed "), 250);
  EXPECT_GE(value(companion, "max speed "), 400);
}
