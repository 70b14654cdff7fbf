// The simulated recorder on its own, without a line: what it answers and when it switches.
#include <gtest/gtest.h>

#include <string>

#include "tools/recsim/simcodec.h"
#include "tools/recsim/unit.h"

using namespace recsim;

namespace {
// Everything the unit has queued, as frames and text.
std::vector<Heard> drain(Unit& u) {
  HostParser parser;
  for (const auto& c : u.takeDue(1 << 30)) {
    for (uint8_t b : c.bytes) parser.push(b);
  }
  std::vector<Heard> out;
  while (auto h = parser.pop()) out.push_back(std::move(*h));
  return out;
}
void say(Unit& u, const Bytes& b, int baud) { u.fromHost(b.data(), b.size(), baud, 0); }
void say(Unit& u, const std::string& s, int baud) { u.fromHost(reinterpret_cast<const uint8_t*>(s.data()), s.size(), baud, 0); }
}  // namespace

TEST(RecorderSimulator, SirfSwitchNeedsAWellFormedSentenceAtItsSpeed) {
  struct Case {
    std::string sentence;
    int lineBaud;
    bool switches;
    int speed;
  } cases[] = {
      {"$PSRF100,0,38400,8,1,0*3C\r\n", 4800, true, 38400},
      {"$PSRF100,0,38400,8,1,0*3D\r\n", 4800, false, 4800},  // wrong checksum
      {"$PSRF100,0,38400,8,1,0*3C\r\n", 9600, false, 4800},  // heard at the wrong speed
      {"$PSRF100,0,4800,8,1,0*0F\r\n", 4800, true, 4800},
      {"$PSRF100,1,38400,8,1,0*3D\r\n", 4800, false, 4800},  // not a switch to binary
  };
  for (const auto& c : cases) {
    Unit u(UnitConfig{}, makeTrack({}));
    say(u, c.sentence, c.lineBaud);
    EXPECT_EQ(u.binary(), c.switches) << c.sentence;
    EXPECT_EQ(u.speed(), c.speed) << c.sentence;
  }
}

TEST(RecorderSimulator, SirfLoggerAnswers) {
  UnitConfig config;
  TrackShape shape;
  shape.fixes = 50;
  Unit u(config, makeTrack(shape));
  say(u, std::string("$PSRF100,0,38400,8,1,0*3C\r\n"), 4800);
  drain(u);
  say(u, sirfFrame(Bytes{0xBB}), 38400);
  auto heard = drain(u);
  ASSERT_EQ(heard.size(), 1u);
  const Bytes& info = heard[0].payload;
  ASSERT_EQ(info.size(), 19u);
  EXPECT_EQ(info[0], 0x7C);
  EXPECT_EQ(info[1], 1);  // first sector
  const uint32_t logged = (info[15] << 24) | (info[16] << 16) | (info[17] << 8) | info[18];
  EXPECT_EQ(logged, u.loggedBytes());
  EXPECT_EQ(logged, encodeSirfLog(makeTrack(shape)).bytes.size());

  say(u, sirfFrame(Bytes{0xB8, 0x00, 0x01, 0x00, 0x00}), 38400);
  heard = drain(u);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(heard[0].payload.size(), 517u);
  EXPECT_TRUE(std::equal(heard[0].payload.begin() + 5, heard[0].payload.begin() + 5 + 18, u.memory().begin() + 0x10000));

  // Parameters: read, write back changed, read again.
  say(u, sirfFrame(Bytes{0xBF}), 38400);
  heard = drain(u);
  ASSERT_EQ(heard[0].payload.size(), 15u);
  Bytes write = heard[0].payload;
  write[0] = 0xBE;
  write[1] = 0x12;
  say(u, sirfFrame(write), 38400);
  drain(u);
  EXPECT_EQ(u.parameters()[0] >> 8, 0x12);

  // Erase the log's sector, then back to NMEA at 9600.
  say(u, sirfFrame(Bytes{0xB6, 0x01}), 38400);
  heard = drain(u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].payload, (Bytes{0x7B, 0x01}));
  EXPECT_EQ(u.loggedBytes(), 0u);
  Bytes nmea{0x81, 0x02, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x25, 0x80};
  say(u, sirfFrame(nmea), 38400);
  EXPECT_FALSE(u.binary());
  EXPECT_EQ(u.speed(), 9600);
}

TEST(RecorderSimulator, UbxLoggerAnswers) {
  UnitConfig config;
  config.kind = UnitKind::Ubx;
  TrackShape shape;
  shape.fixes = 7;
  Unit u(config, makeTrack(shape));
  drain(u);
  Bytes prt(20, 0);
  prt[0] = 1;
  prt[8] = 0x00;
  prt[9] = 0x96;  // 38400
  prt[12] = 1;
  prt[14] = 1;
  say(u, ubxFrame(0x06, 0x00, prt), 4800);
  EXPECT_EQ(u.speed(), 38400);
  auto heard = drain(u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].cls, 0x05);
  EXPECT_EQ(heard[0].id, 0x01);
  say(u, ubxFrame(0x21, 0x05, Bytes{5, 0, 0, 0, 50, 0, 0, 0}), 38400);
  heard = drain(u);
  ASSERT_EQ(heard.size(), 2u);  // records 5 and 6 only
  EXPECT_EQ(heard[0].payload[2], 0);
  EXPECT_EQ(heard[1].payload[2], 1);
  say(u, ubxFrame(0x21, 0x03, Bytes{}), 38400);
  heard = drain(u);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].id, 0x01);
  EXPECT_EQ(u.ubxRecords(), 0u);
}
