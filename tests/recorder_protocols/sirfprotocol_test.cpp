#include "recorder/sirfprotocol.h"

#include <gtest/gtest.h>

#include "recorder/sirfreadout.h"
#include "testhex.h"

using namespace recorder;
using testhex::bytes;
using testhex::hex;

TEST(SirfMessages, BuildersGiveExactBytes) {
  struct Case {
    const char* name;
    sirf::Bytes got;
    const char* want;
  } cases[] = {
      {"log info", sirf::requestLogInfo(), "A0 A2 00 01 BB 00 BB B0 B3"},
      {"block 0x2200", sirf::requestLogBlock(0x2200), "A0 A2 00 05 B8 00 00 22 00 00 DA B0 B3"},
      {"erase sector 3", sirf::eraseSector(3), "A0 A2 00 02 B6 03 00 B9 B0 B3"},
      {"erase all", sirf::eraseAll(), "A0 A2 00 02 B6 FF 01 B5 B0 B3"},
      {"parameters", sirf::requestParameters(), "A0 A2 00 01 BF 00 BF B0 B3"},
      {"write parameters",
       sirf::writeParameters({0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E}),
       "A0 A2 00 0F BE 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 01 27 B0 B3"},
      {"nmea 9600", sirf::restoreNmea(9600),
       "A0 A2 00 18 81 02 01 01 00 01 00 01 00 01 01 01 01 01 00 01 00 01 00 01 00 01 25 80 01 35 B0 B3"},
      {"nmea 4800", sirf::restoreNmea(4800),
       "A0 A2 00 18 81 02 01 01 00 01 00 01 00 01 01 01 01 01 00 01 00 01 00 01 00 01 12 C0 01 62 B0 B3"},
      {"nmea 19200 falls back to 4800", sirf::restoreNmea(19200),
       "A0 A2 00 18 81 02 01 01 00 01 00 01 00 01 01 01 01 01 00 01 00 01 00 01 00 01 12 C0 01 62 B0 B3"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.got), c.want) << c.name;
  EXPECT_EQ(sirf::switchToBinaryCommand(), "$PSRF100,0,38400,8,1,0*3C\r\n");
}

TEST(SirfMessages, ChecksumKeepsFifteenBits) {
  std::vector<uint8_t> payload(300, 0xFF);  // 76500 = 0x12AD4 -> 0x2AD4 when cut after every step
  EXPECT_EQ(sirf::checksum(payload), 76500 & 0x7FFF);
}

TEST(SirfMessages, FrameChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    sirf::FrameCheck want;
    const char* text;
  } cases[] = {
      {"one-byte payload passes", bytes("A0 A2 00 01 BB 00 BB B0 B3"), sirf::FrameCheck::Ok, ""},
      {"8 bytes ignored", bytes("A0 A2 00 00 00 00 B0 B3"), sirf::FrameCheck::TooShort, ""},
      {"leading marker", bytes("A0 A3 00 01 BB 00 BB B0 B3"), sirf::FrameCheck::LeadingMarker,
       "Leading Marker Error!"},
      {"trailing marker", bytes("A0 A2 00 01 BB 00 BB B0 B4"), sirf::FrameCheck::TrailingMarker,
       "Trailing Marker Error!"},
      {"length top bit silent", bytes("A0 A2 80 01 BB 00 BB B0 B3"), sirf::FrameCheck::LengthTopBit, ""},
      {"1024 too long", bytes("A0 A2 04 00 BB 00 BB B0 B3"), sirf::FrameCheck::TooLong,
       "Data longer than 1023 bytes!"},
      {"32767 too long", bytes("A0 A2 7F FF BB 00 BB B0 B3"), sirf::FrameCheck::TooLong,
       "Data longer than 1023 bytes!"},
      {"checksum", bytes("A0 A2 00 01 BB 00 BC B0 B3"), sirf::FrameCheck::Checksum, "Checksum Error!"},
      {"checksum top bit", bytes("A0 A2 00 01 BB 80 BB B0 B3"), sirf::FrameCheck::Checksum, "Checksum Error!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sirf::checkFrame(c.frame), c.want) << c.name;
    EXPECT_EQ(sirf::checkText(c.want), c.text) << c.name;
  }
}

TEST(SirfMessages, DecodersCheckIdAndLength) {
  auto info = bytes("7C 02 05 00 00 00 00 00 10 00 00 00 00 20 00 00 00 03 E8");
  auto decoded = sirf::decodeLogInfo(info);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->firstSector, 2);
  EXPECT_EQ(decoded->lastSector, 5);
  EXPECT_EQ(decoded->memoryEnd, 0x100000u);
  EXPECT_EQ(decoded->firstLoggedAddress, 0x2000u);
  EXPECT_EQ(decoded->loggedBytes, 1000u);
  info.pop_back();
  EXPECT_FALSE(sirf::decodeLogInfo(info));
  EXPECT_FALSE(sirf::decodeLogBlock(std::vector<uint8_t>(516, 0x79)));
  EXPECT_TRUE(sirf::decodeLogBlock(std::vector<uint8_t>(517, 0x79)));
  EXPECT_FALSE(sirf::decodeEraseAck(bytes("7B 01 02")));
  EXPECT_EQ(*sirf::decodeEraseAck(bytes("7B 04")), 4);
  EXPECT_FALSE(sirf::decodeParameters(bytes("7E 00 01")));
}

namespace {
std::vector<uint8_t> logInfoFrame(uint8_t first, uint8_t last, uint32_t start, uint32_t end, uint32_t firstLogged,
                                  uint32_t logged) {
  std::vector<uint8_t> p{sirf::kLogInfo, first, last};
  for (uint32_t v : {start, end, firstLogged, logged}) {
    for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(v >> s));
  }
  return sirf::frame(p);
}
std::vector<uint8_t> blockFrame(uint32_t address, uint8_t fill) {
  std::vector<uint8_t> p{sirf::kLogBlock};
  for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(address >> s));
  p.resize(517, fill);
  return sirf::frame(p);
}
std::vector<uint8_t> eraseAckFrame(uint8_t sector) { return sirf::frame(std::vector<uint8_t>{sirf::kEraseAck, sector}); }
}  // namespace

TEST(SirfReadout, ReadsThousandBytesInTwoBlocks) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  EXPECT_EQ(hex(host.sent.back()), "A0 A2 00 01 BB 00 BB B0 B3");
  EXPECT_EQ(host.timers.at(kTimerNoLogInfo), 3000);
  ASSERT_TRUE(r.onFrame(logInfoFrame(2, 5, 0, 0x100000, 0x2000, 1000)));
  EXPECT_FALSE(host.timers.count(kTimerNoLogInfo));
  EXPECT_EQ(host.statuses[1], "1000 bytes of data to be download.\r\n0% of memory used.");
  EXPECT_EQ(hex(host.sent.back()), hex(sirf::requestLogBlock(0x2000)));
  EXPECT_EQ(host.timers.at(kTimerRequest), 1500);
  ASSERT_TRUE(r.onFrame(blockFrame(0x2000, 0x11)));
  EXPECT_EQ(hex(host.sent.back()), hex(sirf::requestLogBlock(0x2200)));
  EXPECT_EQ(host.lastStatus(), "Downloading: 512 of 1000 Bytes");
  ASSERT_TRUE(r.onFrame(blockFrame(0x2200, 0x22)));
  EXPECT_EQ(r.receivedBytes(), 1000u);
  EXPECT_EQ(r.state(), SirfReadout::State::Complete);
  EXPECT_EQ(host.lastStatus(), "Download completed.");
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::LogComplete));
  EXPECT_EQ(host.progressValues, (std::vector<int>{51, 100}));
  ASSERT_EQ(r.log().size(), 1000u);
  EXPECT_EQ(r.log()[511], 0x11);
  EXPECT_EQ(r.log()[512], 0x22);
  EXPECT_EQ(host.sent.size(), 3u);
}

TEST(SirfReadout, TakesOnlyTheAnswerToThePendingRequest) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  r.onFrame(logInfoFrame(0, 1, 0, 0x20000, 0x1000, 1500));
  // The first answer is late: the timer asks again, then both answers arrive.
  r.onTimer(kTimerRequest);
  EXPECT_EQ(host.sent.size(), 3u);
  r.onFrame(blockFrame(0x1000, 0xAA));
  r.onFrame(blockFrame(0x1000, 0xAA));  // the late duplicate: must not be stored again
  EXPECT_EQ(r.receivedBytes(), 512u);
  EXPECT_EQ(r.staleAnswers(), 1u);
  r.onFrame(blockFrame(0x1200, 0xBB));
  r.onFrame(blockFrame(0x1400, 0xCC));
  EXPECT_EQ(r.state(), SirfReadout::State::Complete);
  r.releaseLog();
  // An answer after the end of the read-out touches nothing.
  r.onFrame(blockFrame(0x1400, 0xCC));
  EXPECT_EQ(r.log().size(), 0u);
  EXPECT_EQ(r.staleAnswers(), 2u);
  EXPECT_EQ(host.events.size(), 1u);
}

TEST(SirfReadout, BoundsTheReportedLogSize) {
  struct Case {
    uint32_t start, end, logged;
    bool ok;
  } cases[] = {
      {0, 0x100000, 0x100000, true},
      {0, 0x100000, 0x100001, false},   // more than the memory
      {0, 0, 4096, true},               // no memory range: no division by zero, still read
      {0x5000, 0x1000, 0xFFFFFFFF, false},  // absurd size, no range
  };
  for (const auto& c : cases) {
    RecordingHost host;
    SirfReadout r(host);
    r.requestLogInfo();
    r.onFrame(logInfoFrame(0, 1, c.start, c.end, 0, c.logged));
    EXPECT_EQ(r.state() == SirfReadout::State::Reading, c.ok) << c.logged;
    EXPECT_EQ(host.hasEvent(ReadoutEvent::Failed), !c.ok) << c.logged;
    if (!c.ok) {
      ASSERT_EQ(host.errors.size(), 1u);
      EXPECT_NE(host.errors[0].find("more than its memory"), std::string::npos);
    }
  }
}

TEST(SirfReadout, EmptyMemoryAndRetryLimit) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  r.onFrame(logInfoFrame(0, 0, 0, 0x10000, 0, 0));
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::MemoryEmpty));

  RecordingHost h2;
  SirfReadout r2(h2);
  r2.requestLogInfo();
  r2.onFrame(logInfoFrame(0, 0, 0, 0x10000, 0, 100));
  for (int i = 0; i < 3; ++i) r2.onTimer(kTimerRequest);
  EXPECT_EQ(h2.sent.size(), 5u);  // info, the request and three repeats
  EXPECT_FALSE(h2.hasEvent(ReadoutEvent::Failed));
  r2.onTimer(kTimerRequest);
  EXPECT_TRUE(h2.hasEvent(ReadoutEvent::Failed));
  EXPECT_EQ(h2.errors.back(), "Transfer failed!  Please recycle unit's power and try again.");
  EXPECT_EQ(r2.log().size(), 0u);

  RecordingHost h3;
  SirfReadout r3(h3);
  r3.requestLogInfo();
  r3.onTimer(kTimerNoLogInfo);
  EXPECT_EQ(h3.errors.back(), "Download failed!  Please exit the program, reset power to the unit and try again.");
}

TEST(SirfReadout, WrongLengthBlockIsAskedAgain) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  r.onFrame(logInfoFrame(0, 0, 0, 0x10000, 0x200, 100));
  std::vector<uint8_t> shortBlock{sirf::kLogBlock, 0, 0, 2, 0, 1, 2, 3};
  EXPECT_TRUE(r.onFrame(sirf::frame(shortBlock)));
  EXPECT_EQ(r.receivedBytes(), 0u);
  EXPECT_EQ(hex(host.sent.back()), hex(sirf::requestLogBlock(0x200)));
  EXPECT_EQ(host.sent.size(), 3u);
}

TEST(SirfReadout, ErasesSectorBySector) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  r.onFrame(logInfoFrame(2, 5, 0, 0x60000, 0x20000, 0));
  r.startErase();
  EXPECT_EQ(hex(host.sent.back()), hex(sirf::eraseSector(2)));
  EXPECT_EQ(host.timers.at(kTimerErase), 1500);
  r.onFrame(eraseAckFrame(2));
  r.onFrame(eraseAckFrame(2));  // a repeated acknowledgement moves nothing
  r.onFrame(eraseAckFrame(3));
  r.onFrame(eraseAckFrame(4));
  EXPECT_FALSE(host.hasEvent(ReadoutEvent::EraseComplete));
  r.onFrame(eraseAckFrame(5));
  std::vector<std::string> sent;
  for (std::size_t i = 1; i < host.sent.size(); ++i) sent.push_back(hex(host.sent[i]));
  EXPECT_EQ(sent, (std::vector<std::string>{hex(sirf::eraseSector(2)), hex(sirf::eraseSector(3)),
                                            hex(sirf::eraseSector(4)), hex(sirf::eraseSector(5))}));
  EXPECT_EQ(host.progressValues, (std::vector<int>{0, 33, 67, 100, 100}));
  EXPECT_EQ(host.lastStatus(), "Logged Data Erased");
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::EraseComplete, 2));  // nothing was logged
}

TEST(SirfReadout, UnansweredEraseFails) {
  RecordingHost host;
  SirfReadout r(host);
  r.requestLogInfo();
  r.onFrame(logInfoFrame(1, 1, 0, 0x20000, 0x10000, 0));
  r.startErase();
  for (int i = 0; i < 3; ++i) r.onTimer(kTimerErase);
  EXPECT_FALSE(host.hasEvent(ReadoutEvent::Finished));
  r.onTimer(kTimerErase);
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::Finished, 1));
  EXPECT_EQ(host.lastStatus(), "Erase Faileed!");
}

TEST(SirfReadout, KeepsAndWritesBackParameters) {
  RecordingHost host;
  SirfReadout r(host);
  r.onFrame(sirf::frame(bytes("7E 00 01 00 02 00 03 00 04 00 05 00 06 00 07")));
  r.writeParameters();
  EXPECT_EQ(hex(host.sent.back()), hex(sirf::frame(bytes("BE 00 01 00 02 00 03 00 04 00 05 00 06 00 07"))));
  r.onFrame(sirf::frame(bytes("7E 00 09")));  // wrong length: ignored
  EXPECT_EQ(r.parameters()[0], 1);
}
