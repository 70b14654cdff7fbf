#include <gtest/gtest.h>

#include "../../tools/mapbuild/demostream.h"
#include "enginefixture.h"
#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/vjkwriter.h"

using mapengine::MapLoadResult;
using mapengine::VjkAddress;
using mapengine::VjkWriter;

namespace {

std::vector<uint8_t> headerOnly(int16_t marker, int16_t version) {
  return VjkWriter(marker, version).bytes();
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

class VjkLoad : public EngineFixture {};

// Every opcode family, assembled byte by byte from the stream format, and the records a load must
// make, written by hand from the format (not from the project's writer, which could share a
// misreading with the loader).
TEST_F(VjkLoad, EveryOpcodeFamilyMakesTheRecordsOfTheFormat) {
  const std::vector<uint8_t> stream = {
      0x00, 0x00, 0xC8, 0x00,                                // marker 0, version 200
      0x03, 0xE8, 0x03, 0x00, 0xB8, 0x0B, 0x00,              // extent: xa 1000 -> -1000, xb 3000 -> -3000
      0xF4, 0x01, 0x00, 0x84, 0x03, 0x00,                    //   ya 500, yb 900; base (-1000, 500)
      0x04, 0x2A,                                            // feature code 42
      0x05, 0x03, 'O', 'A', 'K',                             // #1 text
      0x06, 0x01, 0x00, 0x00, 0x00,                          // #2 name reference, name base 0 + 1
      0x0A, 0x01, 0x00,                                      // #3 name reference, 16-bit
      0x19, 0x0A, 0x00, 0xEC, 0xFF,                          // #4 point 25: relative (+10, -20)
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,        //   data
      0x39, 0x64, 0x00, 0x96, 0x00, 0x03,                    // #5 point 57: addresses 100..150, flags 3
      0x88, 0x13, 0x00, 0x58, 0x1B, 0x00,                    //   absolute (5000 -> -5000, 7000)
      0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x11,        //   data
      0xF9, 0xC8, 0x00, 0x89, 0x05,                          // #6 point 249: 200, end 200 + 137 - 127
      0xFB, 0xFF, 0x06, 0x00,                                //   relative (-5, +6)
      0, 0, 0, 0, 0, 0, 0, 0,                                //   data
      0x99, 0x40, 0x42, 0x0F, 0x00, 0xD0, 0x43, 0x0F, 0x00,  // #7 point 153: 1000000..1000400
      0x81, 0x64, 0x00, 0x00, 0xCE, 0xFF, 0xFF,              //   flags 0x81; absolute (100 -> -100, -50)
      0x01, 0, 0, 0, 0, 0, 0, 0x02,                          //   data
      0x1B, 0x00, 0x00, 0x00, 0x00, 0x84, 0x7C,              // #8 segment 27: base point, +5, -3
      0x7B, 0x0A, 0x00, 0x14, 0x00, 0x01,                    // #9 segment 123: 10..20, flags 1
      0xD2, 0x04, 0x00, 0xE1, 0x10, 0x00, 0x00, 0xFF,        //   absolute (-1234, 4321), -127, +128
      0x1A, 0x01, 0x00, 0x02, 0x00, 0xD4, 0xFE, 0x11, 0x00,  // #10 short segment 26: (+1, +2), -300, 17
      0xDA, 0xFB, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00,  // #11 short segment 218: -5..5
      0x07, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00,              //   flags 7, absolute (-1, 2)
      0xE8, 0x03, 0x18, 0xFC,                                //   1000, -1000
      0x2C, 0x01, 0x00, 0x09, 0x00, 0x02,                    // #12 polyline kind 12: 1..9, flags 2
      0x00, 0x00, 0x00, 0x00, 0x02, 0x00,                    //   base point, n = 2
      0xA0, 0x86, 0x01, 0x00, 0xF9, 0xFF, 0xFF, 0xFF,        //   (100000, -7)
      0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,        //   (-1, 2)
      0x4D, 0x0A, 0x00, 0x00, 0x14, 0x00, 0x00, 0x01, 0x00,  // #13 polyline kind 13: absolute (-10, 20)
      0x18, 0xFC, 0xE7, 0x03,                                //   (-1000, 999)
      0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // file header: scaled polylines on
      0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x2E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00,           // #14 polyline kind 14, scaled: n = 2
      0x80, 0x7E, 0x7F, 0x7F,                                //   byte pairs as stored
      0x2F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x7F, 0x7F,  // #15 polyline kind 15, scaled: the bias
      0x00, 'M', 0x01, 0x02, 0x03, 0x04, 0x31, 0x32, 0x33, 0x34,  // block tag "1234"
      0x07, 0x09, 0x0A, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 0, 0, 0,    // #16 box: style 9, 10, 20, 30, 40,
      0x28, 0, 0, 0, 0x05, 0, 0, 0,                               //   count 5
      0x07, 0x09, 0x0A, 0, 0, 0, 0x00, 0, 0, 0, 0x1E, 0, 0, 0,    // #17 a zero value: a separator
      0x28, 0, 0, 0, 0x05, 0, 0, 0,
      0x07, 0x09, 0x0A, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 0, 0, 0,    // count 0: nothing
      0x28, 0, 0, 0, 0x00, 0, 0, 0,
      0x08, 0x02, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xE0, 0x93, 0x04, 0x00,  // #18 values -2, 300000
      0x09,                                                  // #19 separator
      0x0B,                                                  // nothing
      0x17, 0x60, 0xEA, 0x01, 0x00, 0x05, 'R', 'i', 'v', 'e', 'r',  // #20 label 23: base + (60000, 1)
      0x54, 0xF4, 0x01, 0x00, 0x58, 0x02, 0x00,              // #21 place 84: (-500, 600)
      0x39, 0x30, 0x00, 0xCF, 0x2B, 0xFF, 0xF9, 0xFF,        //   12345, -54321, -7
      0x04, 'T', 'o', 'w', 'n',
      0x57, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // label 87 without a name: nothing
      0x58, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00, 0x04, 'L', 'a', 'k', 'e',  // #22 label 88: (-2, 3)
      0x01,                                                  // end of stream
      0x05, 0x01, 'X',                                       // never read
  };
  const std::vector<std::string> want = {
      "#1 text \"OAK\"",
      "#2 nameref text=1",
      "#3 nameref text=1",
      "#4 point code=42 x=-990 y=480 data=0102030405060708 addr=0 span=0 flags=0",
      "#5 point code=42 x=-5000 y=7000 data=AABBCCDDEEFF0011 addr=100 span=50 flags=3",
      "#6 point code=42 x=-1005 y=506 data=0000000000000000 addr=200 span=10 flags=5",
      "#7 point code=42 x=-100 y=-50 data=0100000000000002 addr=1000000 span=400 flags=129",
      "#8 segment2 code=42 x=-1000 y=500 dx=5 dy=-3",
      "#9 segment1 code=42 x=-1234 y=4321 dx=-127 dy=128 addr=10 span=10 flags=1",
      "#10 shortsegment code=42 x=-999 y=502 dx=-300 dy=17 addr=0 span=0 flags=0",
      "#11 shortsegment code=42 x=-1 y=2 dx=1000 dy=-1000 addr=-5 span=10 flags=7",
      "#12 polyline type=12 code=42 n=2 addr=1 span=8 flags=2 x=-1000 y=500 "
      "steps=A0860100F9FFFFFFFFFFFFFF02000000",
      "#13 polyline type=13 code=42 n=1 addr=0 span=0 flags=0 x=-10 y=20 steps=18FCE703",
      "#14 polyline type=142 code=42 n=2 addr=0 span=0 flags=0 x=-1000 y=500 steps=807E7F7F",
      "#15 polyline type=143 code=42 n=1 addr=0 span=0 flags=0 x=-1000 y=500 steps=7F7F",
      "#16 box style=9 count=5 tag=31323334 v1=10 v2=20 v3=30 v4=40",
      "#17 separator",
      "#18 values n=2 -2 300000",
      "#19 separator",
      "#20 label code=42 labelcode=0 x=59000 y=501 \"River\"",
      "#21 place code=42 x=-500 y=600 a=12345 b=-54321 c=-7 \"Town\"",
      "#22 label code=42 labelcode=0 x=-2 y=3 \"Lake\"",
  };
  const int i = loadPlain("FAMILIES.VJK", stream);
  ASSERT_NE(i, 0);
  EXPECT_EQ(loader().MapLoadError, 0);
  EXPECT_EQ(loader().lastVersion(), 200);
  EXPECT_EQ(join(lines(i)), join(want));
  const auto& e = files().entry(i);
  EXPECT_EQ(e.extent, (std::array<int32_t, 4>{-3000, 500, -1000, 900}));
  EXPECT_EQ(e.lastId, 22);
}

// The writer's streams load as the writer's own model of them says (a round trip over every
// address and point encoding, plain and scaled).
TEST_F(VjkLoad, TheWritersDemoStreamLoadsAsItsModelSays) {
  for (bool scaled : {false, true}) {
    SCOPED_TRACE(scaled ? "scaled" : "plain");
    const VjkWriter w = mapbuild::demoStream(scaled);
    loader().RouteLabelsOn = false;
    const std::string name = scaled ? "DEMO2.VJK" : "DEMO1.VJK";
    const int i = loadPlain(name, w.bytes());
    ASSERT_NE(i, 0);
    EXPECT_EQ(loader().MapLoadError, 0);
    EXPECT_EQ(join(lines(i)), join(w.expected()));
    const auto& e = files().entry(i);
    EXPECT_EQ(e.extent, (std::array<int32_t, 4>{-3910000, 1945000, -3830000, 2040000}));
    EXPECT_EQ(e.lastId, int32_t(w.expected().size()));
    EXPECT_EQ(loader().lastVersion(), 200);
  }
}

TEST_F(VjkLoad, ArchiveMembersAndResourcesLoadAlikeInEveryMethod) {
  const VjkWriter w = mapbuild::demoStream();
  std::vector<mapengine::ArchiveMemberInput> members;
  for (int method : {100, 106, 107, 108, 109}) {
    members.push_back({"M1" + std::to_string(method), w.bytes(), method});
  }
  testdata::writeFile(dir / "TILES.ZPX", *mapengine::buildArchive(members, mapengine::ArchiveForm::MapArchive));
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    const int i = loadMember("TILES.ZPX", m.name);
    ASSERT_NE(i, 0) << loader().MapLoadError;
    EXPECT_EQ(join(lines(i)), join(w.expected()));
  }
  const auto zip = *mapengine::buildArchive({{"VEXEL.VJK", w.bytes(), 109}}, mapengine::ArchiveForm::PlainZip);
  loader().resources = [&](std::string_view type) {
    return type == "VEXEL" ? std::span<const uint8_t>(zip) : std::span<const uint8_t>();
  };
  loader().LoadNamedMapFile(1, "VEXEL.ZIP");
  const int i = files().FindMapFile("VEXEL.ZIP");
  ASSERT_NE(i, 0);
  EXPECT_EQ(join(lines(i)), join(w.expected()));
  loader().LoadNamedMapFile(1, "HMAP.ZIP");
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
  EXPECT_EQ(files().FindMapFile("HMAP.ZIP"), 0);
}

TEST_F(VjkLoad, HeaderRules) {
  struct Case {
    const char* label;
    std::string member;
    std::vector<uint8_t> stream;
    int version;
    int records;
  };
  auto withText = [](std::vector<uint8_t> b) {
    b.insert(b.end(), {5, 2, 'H', 'I'});
    return b;
  };
  const Case cases[] = {
      {"four header bytes", "M0001", headerOnly(0, 131), 131, 0},
      {"marker 0, version 0", "M0002", withText(headerOnly(0, 0)), 131, 1},
      {"marker not 0", "M0003", withText(headerOnly(7, 300)), 131, 1},
      {"shorter than a header", "M0004", {0, 0, 5}, 131, 0},
      {"Y with 401", "Y10000", withText(headerOnly(0, 401)), 401, 1},
      {"Y with 402", "Y20000", withText(headerOnly(0, 402)), 402, 0},
      {"Y with 350", "Y30000", withText(headerOnly(0, 350)), 350, 0},
      {"Y with 500", "Y40000", withText(headerOnly(0, 500)), 500, 1},
      {"Y with 349", "Y50000", withText(headerOnly(0, 349)), 349, 1},
      {"M with 402", "M0005", withText(headerOnly(0, 402)), 402, 1},
  };
  std::vector<mapengine::ArchiveMemberInput> members;
  for (const auto& c : cases) members.push_back({c.member, c.stream, 108});
  testdata::writeFile(dir / "H.ZPX", *mapengine::buildArchive(members, mapengine::ArchiveForm::MapArchive));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const int i = loadMember("H.ZPX", c.member);
    ASSERT_NE(i, 0);
    EXPECT_EQ(loader().MapLoadError, 0);
    if (c.stream.size() >= 4) {
      EXPECT_EQ(loader().lastVersion(), c.version);
    }
    EXPECT_EQ(files().entry(i).lastId, c.records);
    EXPECT_EQ(files().entry(i).extent, (std::array<int32_t, 4>{}));
  }
}

TEST_F(VjkLoad, CountsAboveTheLimitsAreSkippedByteExactly) {
  VjkWriter w;
  w.text("before");
  std::vector<std::pair<int32_t, int32_t>> many(2001, {1, 2});
  w.polyline(12, {}, true, -100, 100, many);  // over the limit of 2000: skipped
  std::vector<std::pair<int32_t, int32_t>> limit(2000, {3, 4});
  w.polyline(12, {}, true, -100, 100, limit);
  w.polyline(13, {}, true, -100, 100, std::vector<std::pair<int32_t, int32_t>>(3301, {1, 1}));
  w.polyline(15, {}, false, 5, 6, {{127, 127}});  // one pair: the bias only, one vertex
  w.values(std::vector<int32_t>(256, 9));          // more than 255 values: skipped
  w.values(std::vector<int32_t>(255, 9));
  w.text("after");
  const int i = loadPlain("LIMITS.VJK", w.bytes());
  ASSERT_NE(i, 0);
  EXPECT_EQ(join(lines(i)), join(w.expected()));
  EXPECT_EQ(lines(i).size(), 5u);
}

TEST_F(VjkLoad, NegativeCountsEndTheStreamAsCorrupt) {
  for (const char* which : {"values", "polyline"}) {
    SCOPED_TRACE(which);
    VjkWriter w;
    w.text("kept");
    if (std::string(which) == "values") {
      w.raw(std::vector<uint8_t>{8, 0xFF, 0xFF});  // n = -1
    } else {
      w.polylineCount(13, -2, -1, 1, {});
    }
    w.raw(std::vector<uint8_t>{5, 4, 'L', 'O', 'S', 'T'});
    const int i = loadPlain(std::string(which).substr(0, 6) + ".VJK", w.bytes());
    ASSERT_NE(i, 0);
    ASSERT_EQ(lines(i).size(), 1u);
    EXPECT_EQ(lines(i)[0], "#1 text \"kept\"");
    EXPECT_TRUE(mapengine::engine().IoError);
  }
}

TEST_F(VjkLoad, RouteDesignationsBecomeLabels) {
  // Word codes: 15 "I-", 16 "US ", 27 a route word; code 29 marks a name for the code-29 rule.
  struct Case {
    const char* label;
    std::string name;
    uint8_t feature;
    std::vector<std::string> designations;  // labels offered per point
  };
  const Case cases[] = {
      {"two routes", "\x0F" "95/\x10" "1", 2, {"\x0F" "95", "\x10" "1"}},
      {"five routes keep four", "\x0F" "1/\x0F" "2/\x0F" "3/\x0F" "4/\x0F" "5", 2, {"\x0F" "1", "\x0F" "2", "\x0F" "3", "\x0F" "4"}},
      {"direction and spaces dropped", "E \x10 4 1", 3, {"\x10" "41"}},
      {"carretera", "CARRETERA 15", 3, {"\x1B" "15"}},
      {"letter and hyphen", "A-7/MAIN ST", 3, {"A-7"}},
      {"no route", "MAIN ST", 3, {}},
      {"route word last only", "HIGH\x0F", 3, {}},
      {"class 14", "\x0F" "80", 14, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VjkWriter w;
    w.blockExtent(-1000, -900, 500, 600);
    w.text(c.name);
    w.featureCode(c.feature);
    w.nameRef(1);
    w.polyline(14, {}, false, -990, 510, {{127 + 4, 127}, {127 + 4, 127}, {127, 127 + 9}});
    w.segment({}, false, -980, 520, 5, -7);
    w.separator();
    w.polyline(14, {}, false, -970, 530, {{128, 128}});  // after a separator: no labels
    const std::string member = "G000" + std::to_string(&c - cases);
    const std::string archive = std::string("R") + std::to_string(&c - cases) + ".ZPX";
    testdata::writeFile(dir / archive, *mapengine::buildArchive({{member, w.bytes(), 100}}, mapengine::ArchiveForm::MapArchive));
    const int i = loadMember(archive, member);
    ASSERT_NE(i, 0);
    std::vector<std::string> want = w.expected();
    int32_t id = int32_t(want.size());
    // Offered at the polyline's start, its label point (after n div 2 = 1 delta), the segment's
    // midpoint (halves truncated toward zero).
    const std::pair<int32_t, int32_t> points[] = {{-990, 510}, {-986, 510}, {-978, 517}};
    for (const auto& [x, y] : points) {
      for (const auto& d : c.designations) {
        want.push_back(mapengine::vjkdump::labelLine(++id, 33, c.feature, x, y, d));
      }
    }
    EXPECT_EQ(join(lines(i)), join(want));
  }
}

TEST_F(VjkLoad, RouteLabelsOnlyForRoadLayersWhileTheSwitchIsOn) {
  VjkWriter w;
  w.text("\x0F" "95");
  w.featureCode(2);
  w.nameRef(1);
  w.segment({}, true, -10, 10, 2, 2);
  std::vector<mapengine::ArchiveMemberInput> members = {
      {"G0002", w.bytes(), 100}, {"P0002", w.bytes(), 100}, {"M0002", w.bytes(), 100}, {"G0003", w.bytes(), 100}};
  testdata::writeFile(dir / "L.ZPX", *mapengine::buildArchive(members, mapengine::ArchiveForm::MapArchive));
  const size_t plain = w.expected().size();
  EXPECT_EQ(lines(loadMember("L.ZPX", "G0002")).size(), plain + 1);
  EXPECT_EQ(lines(loadMember("L.ZPX", "P0002")).size(), plain + 1);
  EXPECT_EQ(lines(loadMember("L.ZPX", "M0002")).size(), plain);
  loader().RouteLabelsOn = false;
  EXPECT_EQ(lines(loadMember("L.ZPX", "G0003")).size(), plain);
}

TEST_F(VjkLoad, Code29NoteTurnsClass13RoadsIntoCode51) {
  VjkWriter w;
  w.text("OLD\x1D" "ROAD");
  w.text("NEW ROAD");
  w.featureCode(13);
  w.nameRef(1);
  w.polyline(14, {}, true, -5, 5, {{128, 128}});
  w.segment({}, true, -5, 5, 1, 1);
  w.featureCode(12);
  w.polyline(14, {}, true, -5, 5, {{128, 128}});
  w.featureCode(13);
  w.nameRef(2);
  w.polyline(14, {}, true, -5, 5, {{128, 128}});
  testdata::writeFile(dir / "C.ZPX", *mapengine::buildArchive({{"G0029", w.bytes(), 100}}, mapengine::ArchiveForm::MapArchive));
  const auto got = lines(loadMember("C.ZPX", "G0029"));
  ASSERT_EQ(got.size(), 8u);
  EXPECT_NE(got[3].find("polyline type=14 code=51"), std::string::npos) << got[3];
  EXPECT_NE(got[4].find("segment2 code=51"), std::string::npos) << got[4];
  EXPECT_NE(got[5].find("polyline type=14 code=12"), std::string::npos) << got[5];
  EXPECT_NE(got[7].find("polyline type=14 code=13"), std::string::npos) << got[7];
}

TEST_F(VjkLoad, FailuresAndRepeatedLoads) {
  const VjkWriter w = mapbuild::demoStream();
  auto good = *mapengine::buildArchive({{"M0001", w.bytes(), 109}, {"M0002", w.bytes(), 100}},
                                       mapengine::ArchiveForm::MapArchive);
  testdata::writeFile(dir / "A.ZPX", good);
  // Missing file and member.
  loader().LoadMapFile(1, "NONE.VJK", "");
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
  EXPECT_EQ(loadMember("A.ZPX", "M0009"), 0);
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
  EXPECT_EQ(files().count(), 0);
  // A damaged imploded member is not kept.
  auto damaged = good;
  damaged[2 + 2 * 17 + 30 + 5 + 400] ^= 0x55;
  testdata::writeFile(dir / "D.ZPX", damaged);
  EXPECT_EQ(loadMember("D.ZPX", "M0001"), 0);
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
  EXPECT_EQ(files().count(), 0);
  // An unsupported method fails the named member instead of loading the next one.
  auto deflated = good;
  deflated[2 + 2 * 17 + 8] = 8;
  testdata::writeFile(dir / "F.ZPX", deflated);
  EXPECT_EQ(loadMember("F.ZPX", "M0001"), 0);
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);

  // Loading a registered file again is a no-op; mode 16 loads it under a "Z" name.
  const int i = loadMember("A.ZPX", "M0001");
  ASSERT_EQ(i, 1);
  const int32_t last = files().entry(1).lastId;
  EXPECT_EQ(loadMember("A.ZPX", "M0001"), 1);
  EXPECT_EQ(files().count(), 1);
  EXPECT_EQ(loadMember("A.ZPX", "M0001", 9 | 16), 2);
  EXPECT_EQ(files().entry(2).name.str(), "Z0001");
  EXPECT_EQ(files().entry(2).lastId, last);
  EXPECT_EQ(join(lines(2)), join(w.expected()));

  // With 100 files registered, nothing more is loaded and no error is set.
  for (int k = files().count(); k < 100; ++k) files().AddMapFile("F" + std::to_string(k));
  EXPECT_EQ(loadMember("A.ZPX", "M0002"), 0);
  EXPECT_EQ(loader().MapLoadError, 0);
}

TEST_F(VjkLoad, FullPagePoolStopsTheLoadWithWhatWasMade) {
  VjkWriter w;
  // Long texts, so that the pool fills before the record store needs a second id block.
  for (int k = 0; k < 500; ++k) w.text(std::string(250, 'A') + std::to_string(k));
  auto& pool = mapengine::engine().pool;
  pool.requestedLimit = 3;
  pool.EmsSetLimit();
  const int i = loadPlain("FULL.VJK", w.bytes());
  ASSERT_NE(i, 0);
  EXPECT_EQ(loader().MapLoadError, mapengine::MlePoolFull);
  const auto got = lines(i);
  EXPECT_GT(got.size(), 10u);
  EXPECT_LT(got.size(), 500u);
  EXPECT_EQ(got.back(), w.expected()[got.size() - 1]);
}
