#include "recorder/framecutter.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"
#include "testhex.h"

using namespace recorder;
using testhex::bytes;
using testhex::hex;

namespace {
std::vector<CutFrame> cutAll(FrameCutter& c, const std::vector<uint8_t>& in, bool byteByByte) {
  std::vector<CutFrame> out;
  if (byteByByte) {
    for (uint8_t b : in) {
      c.feed(std::span<const uint8_t>(&b, 1));
      while (auto f = c.next()) out.push_back(std::move(*f));
    }
  } else {
    c.feed(in);
    while (auto f = c.next()) out.push_back(std::move(*f));
  }
  return out;
}
std::vector<std::string> goodFrames(const std::vector<CutFrame>& cut) {
  std::vector<std::string> out;
  for (const auto& f : cut) {
    if (f.kind == CutFrame::Kind::Frame) out.push_back(hex(f.bytes));
  }
  return out;
}
void append(std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { a.insert(a.end(), b.begin(), b.end()); }
}  // namespace

TEST(FrameCutter, OneBadFrameNeverSwallowsTheRest) {
  const auto s1 = sirf::requestLogBlock(0x1000);
  const auto s2 = sirf::eraseSector(7);
  const auto u1 = ubx::continuousMode();
  const auto u2 = ubx::requestLogData(3, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> damaged;
    CutFrame::Kind reject;
  } cases[] = {
      {"sirf checksum", bytes("A0 A2 00 02 B6 03 00 BA B0 B3"), CutFrame::Kind::Checksum},
      {"sirf end marker", bytes("A0 A2 00 02 B6 03 00 B9 B0 00"), CutFrame::Kind::TrailingMarker},
      // The length claims 7 bytes more than there are: the frames behind must still come out.
      {"sirf bad length", bytes("A0 A2 00 09 B6 03 00 B9 B0 B3"), CutFrame::Kind::TrailingMarker},
      {"sirf huge length", bytes("A0 A2 12 34 B6 03 00 B9 B0 B3"), CutFrame::Kind::TooLong},
      {"ubx checksum", bytes("B5 62 05 01 02 00 06 00 0E 38"), CutFrame::Kind::Checksum},
      {"ubx bad length", bytes("B5 62 05 01 09 00 06 00 0E 37"), CutFrame::Kind::Checksum},
      {"ubx huge length", bytes("B5 62 05 01 02 F0 06 00 0E 37"), CutFrame::Kind::TooLong},
  };
  for (bool byteByByte : {false, true}) {
    for (const auto& c : cases) {
      std::vector<uint8_t> in = bytes("24 47 50 47 47 41 0D 0A A0 B5 00");  // NMEA text and stray starts
      append(in, s1);
      append(in, c.damaged);
      append(in, u1);
      append(in, bytes("6A 75 6E 6B A0 A2"));
      append(in, s2);
      append(in, u2);
      append(in, s1);  // a full frame after the damaged one's claimed end, too
      FrameCutter cutter;
      const auto cut = cutAll(cutter, in, byteByByte);
      EXPECT_EQ(goodFrames(cut), (std::vector<std::string>{hex(s1), hex(u1), hex(s2), hex(u2), hex(s1)}))
          << c.name << (byteByByte ? " byte by byte" : "");
      bool sawReject = false;
      for (const auto& f : cut) sawReject |= f.kind == c.reject;
      EXPECT_TRUE(sawReject) << c.name;
      EXPECT_GT(cutter.bytesDropped(), 0u);
      EXPECT_FALSE(cutter.hasPending()) << c.name;
    }
  }
}

TEST(FrameCutter, WaitsForMoreAndGivesUpOnRequest) {
  FrameCutter cutter;
  const auto f = ubx::requestLogData(1, 2);
  cutter.feed(std::span<const uint8_t>(f.data(), 7));
  EXPECT_FALSE(cutter.next());
  cutter.feed(std::span<const uint8_t>(f.data() + 7, f.size() - 7));
  auto got = cutter.next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->protocol, FrameProtocol::Ubx);
  EXPECT_EQ(hex(got->bytes), hex(f));

  // A start whose frame never completes holds the bytes behind it until the caller gives up.
  cutter.feed(bytes("A0 A2 03 00 01 02"));
  const auto s = sirf::requestLogInfo();
  cutter.feed(s);
  EXPECT_FALSE(cutter.next());
  cutter.abandonPending();
  got = cutter.next();
  ASSERT_TRUE(got);
  EXPECT_EQ(hex(got->bytes), hex(s));
}

TEST(FrameCutter, GivesUpAWaitingFrameOnAQuietLine) {
  platform::ScopedTimeScale fast(0.01);
  FrameCutter cutter;
  // Stray bytes that look like a UBX start with a 930-byte payload, then a whole frame.
  std::vector<uint8_t> in = bytes("B5 62 05 A0 A2 03");
  append(in, ubx::continuousMode());
  cutter.feed(in);
  EXPECT_FALSE(cutter.next());
  EXPECT_FALSE(cutter.abandonIfQuiet(200));
  platform::Clock::sleepMs(250);
  std::vector<std::string> got;
  while (cutter.abandonIfQuiet(200)) {
    while (auto f = cutter.next()) {
      if (f->kind == CutFrame::Kind::Frame) got.push_back(hex(f->bytes));
    }
  }
  EXPECT_EQ(got, std::vector<std::string>{hex(ubx::continuousMode())});
}

TEST(FrameCutter, AcceptsOnlyTheChosenProtocols) {
  FrameCutter cutter;
  cutter.setAccepted(false, true);
  std::vector<uint8_t> in = sirf::requestLogInfo();
  append(in, ubx::pollLogInfo());
  append(in, ubx::continuousMode());
  const auto cut = cutAll(cutter, in, false);
  EXPECT_EQ(goodFrames(cut), std::vector<std::string>{hex(ubx::continuousMode())});
  EXPECT_EQ(cutter.bytesDropped(), sirf::requestLogInfo().size());
  EXPECT_EQ(cutFrameText(CutFrame::Kind::Checksum), "Checksum Error!");
}

// A damaged UBX record that the read-out takes after all is passed over whole: a frame inside its
// payload is not cut from it. Left as a reject, the cutter searches its bytes again.
TEST(FrameCutter, ARejectTakenAsAFrameIsNotSearchedAgain) {
  std::vector<uint8_t> payload(24, 0);
  const auto inner = ubx::continuousMode();
  std::copy(inner.begin(), inner.end(), payload.begin() + 4);
  auto record = ubx::frame(ubx::kClassLog, ubx::kLogData, payload);
  record.back() ^= 0x40;
  std::vector<uint8_t> in = record;
  append(in, ubx::requestLogData(3, 4));
  for (bool take : {true, false}) {
    SCOPED_TRACE(take ? "taken" : "left");
    FrameCutter cutter;
    cutter.feed(in);
    auto first = cutter.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, CutFrame::Kind::Checksum);
    EXPECT_EQ(hex(first->bytes), hex(record));
    if (take) cutter.takeRejected();
    std::vector<std::string> rest;
    while (auto f = cutter.next()) {
      if (f->kind == CutFrame::Kind::Frame) rest.push_back(hex(f->bytes));
    }
    const std::vector<std::string> want =
        take ? std::vector<std::string>{hex(ubx::requestLogData(3, 4))} : std::vector<std::string>{hex(inner), hex(ubx::requestLogData(3, 4))};
    EXPECT_EQ(rest, want);
    EXPECT_EQ(cutter.framesCut(), 2u);
    EXPECT_EQ(cutter.bytesDropped(), take ? 0u : record.size() - inner.size());
  }
}
