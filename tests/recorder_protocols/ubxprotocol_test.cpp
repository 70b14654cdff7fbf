#include "recorder/ubxprotocol.h"

#include <gtest/gtest.h>

#include "recorder/ubxreadout.h"
#include "testhex.h"

using namespace recorder;
using testhex::bytes;
using testhex::hex;

TEST(UbxMessages, BuildersGiveExactBytes) {
  struct Case {
    const char* name;
    ubx::Bytes got;
    const char* want;
  } cases[] = {
      {"port, baud 0, nmea 4800", ubx::portConfig(0, 4800),
       "B5 62 06 00 14 00 01 00 00 00 D0 08 00 00 C0 12 00 00 01 00 01 00 00 00 00 00 C7 A8"},
      {"port, baud 0, nmea 9600", ubx::portConfig(0, 9600),
       "B5 62 06 00 14 00 01 00 00 00 D0 08 00 00 80 25 00 00 01 00 01 00 00 00 00 00 9A 79"},
      {"port, 38400", ubx::portConfig(38400, 4800),
       "B5 62 06 00 14 00 01 00 00 00 D0 08 00 00 00 96 00 00 01 00 01 00 00 00 00 00 8B 54"},
      {"port, 115200 keeps its high half", ubx::portConfig(115200, 4800),
       "B5 62 06 00 14 00 01 00 00 00 D0 08 00 00 00 C2 01 00 01 00 01 00 00 00 00 00 B8 42"},
      {"back to nmea", ubx::restoreNmea(4800),
       "B5 62 06 00 14 00 01 00 00 00 D0 08 00 00 C0 12 00 00 01 00 02 00 00 00 00 00 C8 AE"},
      {"two ports", ubx::portConfigTwoPorts(57600),
       "B5 62 06 00 28 00 01 00 00 00 D0 08 00 00 00 E1 00 00 01 00 02 00 00 00 00 00 02 00 00 00 D0 08 00 00 "
       "00 E1 00 00 01 00 02 00 00 00 00 00 A9 06"},
      {"continuous", ubx::continuousMode(), "B5 62 06 11 02 00 03 00 1C 87"},
      {"power save", ubx::powerSaveMode(), "B5 62 06 11 02 00 03 01 1D 88"},
      {"rate", ubx::rate(1), "B5 62 06 08 06 00 E8 03 01 00 00 00 00 37"},
      {"save config", ubx::saveConfig(0x43F), "B5 62 06 09 0C 00 00 00 00 00 3F 04 00 00 00 00 00 00 5E A3"},
      {"log info poll", ubx::pollLogInfo(), "B5 62 21 02 00 00 23 8A"},
      {"log erase", ubx::eraseLog(), "B5 62 21 03 00 00 24 8D"},
      {"log data 100+20", ubx::requestLogData(100, 20), "B5 62 21 05 08 00 64 00 00 00 14 00 00 00 A6 83"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.got), c.want) << c.name;
}

TEST(UbxMessages, FrameChecks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    ubx::FrameCheck want;
  } cases[] = {
      {"good", bytes("B5 62 05 01 02 00 06 00 0E 37"), ubx::FrameCheck::Ok},
      {"8 bytes", bytes("B5 62 21 02 00 00 23 8A"), ubx::FrameCheck::TooShort},
      {"leading", bytes("B5 63 05 01 02 00 06 00 0E 37"), ubx::FrameCheck::LeadingMarker},
      {"too long", bytes("B5 62 05 01 00 04 06 00 0E 37"), ubx::FrameCheck::TooLong},
      {"checksum", bytes("B5 62 05 01 02 00 06 00 0E 38"), ubx::FrameCheck::Checksum},
  };
  for (const auto& c : cases) EXPECT_EQ(ubx::checkFrame(c.frame), c.want) << c.name;
  // A log record with a wrong checksum fails the frame check like any other frame (the read-out
  // decides whether it takes it all the same).
  auto record = ubx::frame(ubx::kClassLog, ubx::kLogData, std::vector<uint8_t>(24, 1));
  record.back() ^= 1;
  EXPECT_EQ(ubx::checkFrame(record), ubx::FrameCheck::Checksum);
}

TEST(UbxMessages, LogInfoReadsMissingBytesAsZero) {
  std::vector<uint8_t> p(64, 0);
  p[16] = 10;
  p[24] = 7;
  auto info = ubx::decodeLogInfo({ubx::kClassLog, ubx::kLogInfo, p});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->records, 7u);
  EXPECT_FALSE(info->empty());
  std::vector<uint8_t> shortPayload(18, 0);
  shortPayload[16] = 5;
  info = ubx::decodeLogInfo({ubx::kClassLog, ubx::kLogInfo, shortPayload});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->countA, 5u);
  EXPECT_EQ(info->records, 0u);
}

namespace {
std::vector<uint8_t> ack(uint8_t cls, uint8_t id, bool ok = true) {
  return ubx::frame(ubx::kClassAck, ok ? ubx::kAckAck : ubx::kAckNak, std::vector<uint8_t>{cls, id});
}
std::vector<uint8_t> logInfo(uint32_t records, bool empty = false) {
  std::vector<uint8_t> p(64, 0);
  const uint32_t a = empty ? 100 : 100 + records * 24;
  for (int i = 0; i < 4; ++i) {
    p[16 + i] = static_cast<uint8_t>(a >> (8 * i));
    p[20 + i] = static_cast<uint8_t>(100 >> (8 * i));
    p[24 + i] = static_cast<uint8_t>(records >> (8 * i));
  }
  return ubx::frame(ubx::kClassLog, ubx::kLogInfo, p);
}
std::vector<uint8_t> record(uint32_t index, uint8_t number) {
  std::vector<uint8_t> p(24, 0);
  p[2] = number;
  p[12] = static_cast<uint8_t>(index);
  p[13] = static_cast<uint8_t>(index >> 8);
  return ubx::frame(ubx::kClassLog, ubx::kLogData, p);
}
std::vector<std::string> requests(const RecordingHost& host) {
  std::vector<std::string> out;
  for (const auto& s : host.sent) {
    if (s.size() == 16 && s[2] == ubx::kClassLog && s[3] == ubx::kLogData) {
      out.push_back(std::to_string(ubx::readLe32(&s[6])) + "+" + std::to_string(ubx::readLe32(&s[10])));
    }
  }
  return out;
}
// Answers every outstanding request in full, as a well-behaved unit does.
void answerRequests(UbxReadout& r, RecordingHost& host, std::size_t& answered) {
  while (answered < host.sent.size()) {
    const auto s = host.sent[answered++];
    if (s.size() == 16 && s[2] == ubx::kClassLog && s[3] == ubx::kLogData) {
      const uint32_t first = ubx::readLe32(&s[6]), count = ubx::readLe32(&s[10]);
      for (uint32_t k = 0; k < count; ++k) r.onFrame(record(first + k, static_cast<uint8_t>(k)));
    }
  }
}
// A read-out at the download speed whose port switch the unit has acknowledged, with its host.
struct SwitchedReadout {
  RecordingHost host;
  UbxReadout r;
  SwitchedReadout() : r(host, atDownloadSpeed()) {
    r.start();
    r.onFrame(ack(6, 0));
  }
  static UbxSettings atDownloadSpeed() {
    UbxSettings s;
    s.currentBaud = s.downloadBaud = 38400;
    return s;
  }
};
uint32_t indexAt(const UbxReadout& r, std::size_t i) {
  return r.log()[i * 24 + 12] | (r.log()[i * 24 + 13] << 8);
}
}  // namespace

TEST(UbxReadout, SwitchesPortThenReadsInBatches) {
  RecordingHost host;
  UbxSettings s;
  s.nmeaBaud = 4800;
  s.currentBaud = 4800;
  s.downloadBaud = 38400;
  UbxReadout r(host, s);
  r.start();
  EXPECT_EQ(hex(host.sent.back()), hex(ubx::portConfig(0, 4800)));
  EXPECT_EQ(host.timers.at(kTimerUbxStep), kUbxStepMs);
  r.onFrame(ack(6, 0));
  EXPECT_EQ(hex(host.sent.back()), hex(ubx::portConfig(38400, 4800)));
  EXPECT_EQ(host.bauds, std::vector<int>{38400});
  r.onFrame(ack(6, 0));  // again at the new speed
  EXPECT_EQ(hex(host.sent.back()), hex(ubx::pollLogInfo()));
  r.onFrame(logInfo(120));
  EXPECT_TRUE(host.watchdog);
  EXPECT_EQ(host.lastStatus(), "Downloading...");
  std::size_t answered = host.sent.size() - 1;
  answerRequests(r, host, answered);
  EXPECT_EQ(requests(host), (std::vector<std::string>{"0+50", "50+50", "100+20"}));
  EXPECT_EQ(r.receivedBytes(), 2880u);
  EXPECT_EQ(r.state(), UbxReadout::State::Complete);
  EXPECT_FALSE(host.watchdog);
  EXPECT_EQ(host.lastStatus(), "Download completed.");
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::LogComplete));
  for (uint32_t i = 0; i < 120; ++i) ASSERT_EQ(indexAt(r, i), i);
}

TEST(UbxReadout, MultipleOfFiftyEndsWithoutAnEmptyRequest) {
  SwitchedReadout t;
  RecordingHost& host = t.host;
  UbxReadout& r = t.r;
  r.onFrame(logInfo(100));
  std::size_t answered = host.sent.size() - 1;
  answerRequests(r, host, answered);
  EXPECT_EQ(requests(host), (std::vector<std::string>{"0+50", "50+50"}));
  EXPECT_EQ(r.receivedBytes(), 2400u);
}

TEST(UbxReadout, BadRecordsAreRefusedAndAskedAgainFromTheFirstMissing) {
  SwitchedReadout t;
  RecordingHost& host = t.host;
  UbxReadout& r = t.r;
  r.onFrame(logInfo(30));
  for (uint8_t k = 0; k < 5; ++k) r.onFrame(record(k, k));
  // Record 5 arrives damaged: its number byte is hit, so its checksum no longer matches.
  auto bad = record(5, 5);
  bad[6 + 2] = 9;
  EXPECT_FALSE(r.onFrame(bad));
  EXPECT_EQ(host.lastStatus(), "Checksum Error!");
  EXPECT_EQ(r.receivedBytes(), 5u * 24);
  // Record 6 does not follow record 4: the read-out asks again from record 5 and skips the rest
  // of the old answer.
  r.onFrame(record(6, 6));
  EXPECT_EQ(requests(host).back(), "5+25");
  for (uint8_t k = 7; k < 30; ++k) r.onFrame(record(k, k));
  EXPECT_EQ(r.receivedBytes(), 5u * 24);
  for (uint8_t k = 0; k < 25; ++k) {
    r.onFrame(record(5u + k, k));
    if (k == 3) r.onFrame(record(8, 3));  // a repeated record is dropped
  }
  EXPECT_EQ(r.receivedBytes(), 30u * 24);
  for (uint32_t i = 0; i < 30; ++i) ASSERT_EQ(indexAt(r, i), i);
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::LogComplete));
}

// A frame with a wrong checksum is taken only when it is a log record of a record's length whose
// number is the one the read-out waits for; anything else is refused with "Checksum Error!".
TEST(UbxReadout, AWrongChecksumIsForgivenOnlyForTheAwaitedRecord) {
  auto damaged = [](std::vector<uint8_t> f) {
    f.back() ^= 0x40;
    return f;
  };
  std::vector<uint8_t> shortRecord = ubx::frame(ubx::kClassLog, ubx::kLogData, std::vector<uint8_t>(23, 0));
  shortRecord[6 + 2] = 5;
  struct Case {
    const char* name;
    bool reading;  // the log information has come: records are awaited
    std::vector<uint8_t> frame;
    bool taken;
  };
  const Case cases[] = {
      {"the awaited record", true, damaged(record(5, 5)), true},
      {"a record further on", true, damaged(record(6, 6)), false},
      {"a record already stored", true, damaged(record(4, 4)), false},
      {"a record one byte short", true, damaged(shortRecord), false},
      {"an acknowledgement", true, damaged(ack(6, 0)), false},
      {"the awaited number before any request", false, damaged(record(0, 0)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwitchedReadout t;
    RecordingHost& host = t.host;
    UbxReadout& r = t.r;
    if (c.reading) {
      r.onFrame(logInfo(30));
      for (uint8_t k = 0; k < 5; ++k) r.onFrame(record(k, k));
    }
    const uint32_t before = r.receivedBytes();
    host.statuses.clear();
    EXPECT_EQ(r.onFrame(c.frame), c.taken);
    EXPECT_EQ(r.receivedBytes(), before + (c.taken ? 24u : 0u));
    EXPECT_EQ(r.damagedRecordsTaken(), c.taken ? 1u : 0u);
    EXPECT_EQ(host.lastStatus(), c.taken ? "" : "Checksum Error!");
    if (c.taken) EXPECT_EQ(indexAt(r, 5), 5u);
  }
}

TEST(UbxReadout, SilentStepsTimeOutWithAMessage) {
  struct Case {
    int acksBeforeSilence;
    int serialKind;
    const char* text;
  } cases[] = {
      {0, 0, "The unit did not answer the port configuration."},
      {1, 2, "The unit did not answer the change of its receiver mode."},
      {1, 0, "The unit did not send its log information."},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    UbxSettings s;
    s.serialKind = c.serialKind;
    s.currentBaud = s.downloadBaud = 38400;
    UbxReadout r(host, s);
    r.start();
    if (c.acksBeforeSilence) r.onFrame(ack(6, 0));
    ASSERT_TRUE(host.timers.count(kTimerUbxStep)) << c.text;
    // The step's message goes out again three times before the read-out gives up.
    const auto step = host.sent.back();
    for (int i = 0; i < 3; ++i) {
      r.onTimer(kTimerUbxStep);
      EXPECT_EQ(hex(host.sent.back()), hex(step)) << c.text;
      EXPECT_FALSE(host.hasEvent(ReadoutEvent::Failed)) << c.text;
    }
    r.onTimer(kTimerUbxStep);
    EXPECT_TRUE(host.hasEvent(ReadoutEvent::Failed)) << c.text;
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.back(), c.text);
  }
}

TEST(UbxReadout, RecordRequestsRetryThenFail) {
  SwitchedReadout t;
  RecordingHost& host = t.host;
  UbxReadout& r = t.r;
  r.onFrame(logInfo(80));
  for (uint8_t k = 0; k < 10; ++k) r.onFrame(record(k, k));
  // The records reset the retry count; four unanswered repeats from record 10 end the read-out.
  for (int i = 0; i < 4; ++i) {
    r.onTimer(kTimerRequest);
    EXPECT_EQ(requests(host).back(), "10+50");
    EXPECT_FALSE(host.hasEvent(ReadoutEvent::Failed));
  }
  EXPECT_EQ(requests(host).size(), 5u);
  r.onTimer(kTimerRequest);
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::Failed));
  EXPECT_EQ(host.errors.back(), "Transfer failed!  Please recycle unit's power and try again.");
}

// A unit that goes silent mid-batch ends one way only, wherever the five-second watchdog falls
// among the request's time-outs: while a request is out the watchdog only re-arms, and the
// fourth unanswered request ends the read-out with "Transfer failed!".
TEST(UbxReadout, SilenceEndsTheSameWayWhereverTheWatchdogFalls) {
  for (int timeoutsBeforeWatchdog = 0; timeoutsBeforeWatchdog <= 4; ++timeoutsBeforeWatchdog) {
    SCOPED_TRACE(timeoutsBeforeWatchdog);
    SwitchedReadout t;
    RecordingHost& host = t.host;
    UbxReadout& r = t.r;
    r.onFrame(logInfo(80));
    for (uint8_t k = 0; k < 12; ++k) r.onFrame(record(k, k));
    for (int i = 0; i < 5; ++i) {
      if (i == timeoutsBeforeWatchdog) {
        r.onWatchdog();
        EXPECT_EQ(r.state(), UbxReadout::State::Reading);
        EXPECT_TRUE(host.watchdog);  // re-armed
        EXPECT_EQ(r.log().size(), 12u * 24);
      }
      r.onTimer(kTimerRequest);
    }
    EXPECT_FALSE(host.hasEvent(ReadoutEvent::LogIncomplete));
    EXPECT_TRUE(host.hasEvent(ReadoutEvent::Failed));
    EXPECT_EQ(host.errors.back(), "Transfer failed!  Please recycle unit's power and try again.");
    EXPECT_FALSE(host.watchdog);
    r.onWatchdog();  // a late one changes nothing
    EXPECT_EQ(r.state(), UbxReadout::State::Failed);
  }
}

TEST(UbxReadout, EraseOutcomes) {
  // Refused erase: reported as a failure, never as erased.
  {
    RecordingHost host;
    UbxSettings s;
    s.currentBaud = s.downloadBaud = 38400;
    s.eraseOnly = true;
    UbxReadout r(host, s);
    r.start();
    r.onFrame(ack(6, 0));
    EXPECT_EQ(hex(host.sent.back()), hex(ubx::eraseLog()));
    EXPECT_EQ(host.lastStatus(), "Erasing");
    r.onFrame(ack(0x21, 0x03, false));
    EXPECT_TRUE(host.hasEvent(ReadoutEvent::Finished, 1));
    EXPECT_EQ(host.lastStatus(), "Failed to erase unit!  Please recycle unit's power and try again!");
    for (const auto& t : host.statuses) EXPECT_NE(t, "Logged Data Erased");
  }
  // Accepted erase after a read-out of a mini tracker: power save, finished on its acknowledgement.
  {
    RecordingHost host;
    UbxSettings s;
    s.serialKind = 2;
    s.currentBaud = s.downloadBaud = 38400;
    UbxReadout r(host, s);
    r.start();
    r.onFrame(ack(6, 0));
    EXPECT_EQ(hex(host.sent.back()), hex(ubx::continuousMode()));
    r.onFrame(ack(6, 0x11));
    EXPECT_EQ(hex(host.sent.back()), hex(ubx::pollLogInfo()));
    r.onFrame(logInfo(3));
    for (uint8_t k = 0; k < 3; ++k) r.onFrame(record(k, k));
    r.afterDecode(true);
    EXPECT_EQ(hex(host.sent.back()), hex(ubx::eraseLog()));
    EXPECT_EQ(host.timers.at(kTimerErase), kUbxEraseMs);
    r.onFrame(ack(0x21, 0x03));
    EXPECT_EQ(host.lastStatus(), "Logged Data Erased");
    EXPECT_EQ(hex(host.sent.back()), hex(ubx::powerSaveMode()));
    r.onFrame(ack(6, 0x11));
    EXPECT_TRUE(host.hasEvent(ReadoutEvent::Finished, 0));
  }
  // An erase that is never answered.
  {
    RecordingHost host;
    UbxSettings s;
    s.eraseOnly = true;
    s.currentBaud = s.downloadBaud = 38400;
    UbxReadout r(host, s);
    r.start();
    r.onFrame(ack(6, 0));
    r.onTimer(kTimerErase);
    EXPECT_TRUE(host.hasEvent(ReadoutEvent::Finished, 1));
  }
}

TEST(UbxReadout, EmptyLogAndAbsurdRecordCount) {
  SwitchedReadout t;
  RecordingHost& host = t.host;
  UbxReadout& r = t.r;
  r.onFrame(logInfo(0, true));
  EXPECT_TRUE(host.hasEvent(ReadoutEvent::MemoryEmpty));
  EXPECT_EQ(host.beeps, 1);

  SwitchedReadout absurd;
  absurd.r.onFrame(logInfo(0xFFFFFFFF));
  EXPECT_TRUE(absurd.host.hasEvent(ReadoutEvent::Failed));
  EXPECT_EQ(absurd.r.log().size(), 0u);
}

TEST(UbxReadout, NakOfPortConfigBeeps) {
  RecordingHost host;
  UbxSettings s;
  UbxReadout r(host, s);
  r.start();
  r.onFrame(ack(6, 0, false));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.sent.size(), 1u);
}
