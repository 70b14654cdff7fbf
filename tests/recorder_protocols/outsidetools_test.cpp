// gpsd's own tools read the frames that the builders make, without a framing or checksum error.
#include <gtest/gtest.h>

#include <regex>

#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"
#include "toolrun.h"

using namespace recorder;

namespace {
std::vector<std::vector<uint8_t>> sirfBuilders() {
  return {sirf::requestLogInfo(), sirf::requestLogBlock(0x12345600), sirf::eraseSector(9), sirf::eraseAll(),
          sirf::requestParameters(), sirf::writeParameters({1, 0x7FFF, 0xFFFF, 0, 42, 0x8000, 7}),
          sirf::restoreNmea(9600), sirf::restoreNmea(4800)};
}
std::vector<std::vector<uint8_t>> ubxBuilders(bool withEmptyPayloads) {
  std::vector<std::vector<uint8_t>> out = {
      ubx::portConfig(0, 4800),  ubx::portConfig(0, 9600),      ubx::portConfig(57600, 4800),
      ubx::portConfig(115200, 4800), ubx::restoreNmea(9600),   ubx::portConfigTwoPorts(38400),
      ubx::continuousMode(),     ubx::powerSaveMode(),          ubx::rate(1),
      ubx::saveConfig(0x01),     ubx::saveConfig(0x43F),        ubx::requestLogData(0, 50),
      ubx::requestLogData(70000, 20)};
  if (withEmptyPayloads) {
    out.push_back(ubx::pollLogInfo());
    out.push_back(ubx::eraseLog());
  }
  return out;
}
std::string capture(const std::string& name, const std::vector<std::vector<uint8_t>>& frames, size_t* size) {
  std::vector<uint8_t> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  const std::string path = ::testing::TempDir() + "/" + name;
  writeBytes(path, all);
  *size = all.size();
  return path;
}
}  // namespace

TEST(OutsideTools, GpscatCutsEverySirfFrame) {
  if (!haveTool("gpscat")) GTEST_SKIP() << "gpscat is not installed";
  size_t size = 0;
  const auto frames = sirfBuilders();
  const std::string path = capture("sirf_builders.bin", frames, &size);
  const std::string out = runTool("gpscat -t " + path);
  // One line per packet: type (length@offset); type 4 is SiRF.
  std::regex line(R"((-?\d+) \((\d+)@\d+\))");
  int packets = 0;
  size_t bytes = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    EXPECT_EQ((*it)[1].str(), "4") << out;
    bytes += std::stoul((*it)[2].str());
    ++packets;
  }
  EXPECT_EQ(packets, static_cast<int>(frames.size())) << out;
  EXPECT_EQ(bytes, size);
}

TEST(OutsideTools, GpsdecodeTakesEveryFrameWithoutDiscarding) {
  if (!haveTool("gpsdecode")) GTEST_SKIP() << "gpsdecode is not installed";
  // gpsd's packet sniffer mis-cuts UBX frames without a payload, so those two polls are checked by
  // ubxtool and by their golden bytes instead.
  for (const auto& [name, frames] : {std::pair{std::string("sirf"), sirfBuilders()},
                                     std::pair{std::string("ubx"), ubxBuilders(false)}}) {
    size_t size = 0;
    const std::string path = capture(name + "_gpsdecode.bin", frames, &size);
    const std::string out = runTool("gpsdecode -D 9 < " + path);
    EXPECT_EQ(countOf(out, "Character discarded"), 0) << name << "\n" << out;
    EXPECT_EQ(countOf(out, "Packet type -1"), 0) << name << "\n" << out;
    EXPECT_EQ(countOf(out, name == "sirf" ? "Packet type 4 accepted" : "Packet type 11 accepted"),
              static_cast<int>(frames.size()))
        << name << "\n" << out;
  }
}

TEST(OutsideTools, UbxtoolDecodesEveryUbxFrame) {
  if (!haveTool("ubxtool")) GTEST_SKIP() << "ubxtool is not installed";
  size_t size = 0;
  const auto frames = ubxBuilders(true);
  const std::string path = capture("ubx_builders.bin", frames, &size);
  const std::string out = runTool("timeout 60 ubxtool -f " + path);
  EXPECT_EQ(countOf(out, "ERROR"), 0) << out;
  EXPECT_EQ(countOf(out, "checksum"), 0) << out;
  EXPECT_EQ(countOf(out, "UBX-CFG-PRT:"), 6) << out;
  EXPECT_EQ(countOf(out, "UBX-CFG-RXM:"), 2) << out;
  EXPECT_EQ(countOf(out, "UBX-CFG-RATE:"), 1) << out;
  EXPECT_EQ(countOf(out, "UBX-CFG-CFG:"), 2) << out;
  EXPECT_NE(out.find("lpMode 1 (Power Save Mode)"), std::string::npos) << out;
  EXPECT_NE(out.find("baudRate 115200"), std::string::npos) << out;
  // The logger messages: the erase by name, the log-information poll as a raw class 0x21
  // message, and the two record requests as their raw payloads (first index, count).
  EXPECT_EQ(countOf(out, "UBX-LOG-ERASE:"), 1) << out;
  EXPECT_EQ(countOf(out, "Class x21 (LOG) ID x02"), 1) << out;
  EXPECT_EQ(countOf(out, "00 00 00 00 32 00 00 00"), 1) << out;
  EXPECT_EQ(countOf(out, "70 11 01 00 14 00 00 00"), 1) << out;
}
