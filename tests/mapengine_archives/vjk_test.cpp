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

TEST_F(VjkLoad, EveryOpcodeFamilyMakesTheRecordsTheWriterExpects) {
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
