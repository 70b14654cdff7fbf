// Faults of damaged or unusual input: members whose sizes follow their data, streams cut inside a
// record, the reason of a failed load, and member names that are paths.
#include <gtest/gtest.h>

#include "../../tools/mapbuild/demostream.h"
#include "enginefixture.h"
#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/vjkwriter.h"

namespace {

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class LoadFaults : public EngineFixture {
 protected:
  // Loads `zip` as the control's base map resource; the entry index, 0 when not registered.
  int loadAsBaseMap(const std::vector<uint8_t>& zip) {
    loader().resources = [&](std::string_view type) {
      return type == "VEXEL" ? std::span<const uint8_t>(zip) : std::span<const uint8_t>();
    };
    files().clear();
    loader().LoadNamedMapFile(1, "VEXEL.ZIP");
    loader().resources = nullptr;
    return files().FindMapFile("VEXEL.ZIP");
  }
};

// Info-ZIP's zip writing to a pipe puts flag bit 3 on its members: the CRC (and, for other
// writers, the sizes) follow the data; `unzip -t` accepts such an archive.
TEST_F(LoadFaults, BaseArchiveWithADataDescriptorLoadsItsRecordsOrFailsWithItsReason) {
  const mapengine::VjkWriter w = mapbuild::demoStream();
  testdata::writeFile(dir / "VEXEL.VJK", w.bytes());
  const int plain = loadPlain("VEXEL.VJK", w.bytes());
  ASSERT_NE(plain, 0);
  const std::string records = join(lines(plain));
  ASSERT_EQ(testdata::run("cd " + testdata::quote(dir.string()) + " && zip -q -0 - VEXEL.VJK | cat > ZIPPED.ZIP"), 0);
  const std::vector<uint8_t> zipped = testdata::readFile(dir / "ZIPPED.ZIP");
  ASSERT_GT(zipped.size(), 30u);
  ASSERT_EQ(le32(zipped, 0), 0x04034B50u);
  ASSERT_TRUE(zipped[6] & 8) << "zip wrote no data descriptor";

  // As zip wrote it (CRC 0 in the header), and as writers that also leave the sizes 0 write it.
  std::vector<uint8_t> noSizes = zipped;
  std::fill(noSizes.begin() + 14, noSizes.begin() + 26, 0);
  testdata::writeFile(dir / "NOSIZES.ZIP", noSizes);
  ASSERT_EQ(testdata::run("unzip -tq " + testdata::quote((dir / "NOSIZES.ZIP").string()) + " >/dev/null"), 0);
  for (const std::vector<uint8_t>* zip : {&zipped, static_cast<const std::vector<uint8_t>*>(&noSizes)}) {
    SCOPED_TRACE(zip == &zipped ? "as zip wrote it" : "sizes 0 in the header");
    const int i = loadAsBaseMap(*zip);
    ASSERT_NE(i, 0) << loader().LoadFailure;
    EXPECT_EQ(loader().MapLoadError, 0);
    EXPECT_EQ(join(lines(i)), records);
  }

  // Without the central directory the sizes are nowhere: the load fails and says why, and
  // registers nothing (never an empty base map).
  std::vector<uint8_t> cut = noSizes;
  size_t cd = 0;
  for (size_t k = 0; k + 4 <= cut.size(); ++k)
    if (le32(cut, k) == 0x02014B50u) cd = k;
  ASSERT_NE(cd, 0u);
  cut.resize(cd);
  EXPECT_EQ(loadAsBaseMap(cut), 0);
  EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
  EXPECT_NE(loader().LoadFailure.find("data descriptor"), std::string::npos) << loader().LoadFailure;
}

TEST_F(LoadFaults, MapArchiveMemberWithADataDescriptorLoads) {
  const mapengine::VjkWriter w = mapbuild::demoStream();
  auto archive = *mapengine::buildArchive({{"M0001", w.bytes(), 109}, {"M0002", w.bytes(), 100}},
                                          mapengine::ArchiveForm::MapArchive);
  // Flag bit 3 with CRC and sizes 0 in the local headers; the central directory keeps them.
  for (size_t k = 2 + 2 * mapengine::kIndexEntrySize; k + 30 <= archive.size(); ++k) {
    if (le32(archive, k) != 0x04034B50u) continue;
    archive[k + 6] |= 8;
    std::fill(archive.begin() + std::ptrdiff_t(k + 14), archive.begin() + std::ptrdiff_t(k + 26), 0);
  }
  testdata::writeFile(dir / "DD.ZPX", archive);
  for (const char* m : {"M0001", "M0002"}) {
    SCOPED_TRACE(m);
    const int i = loadMember("DD.ZPX", m);
    ASSERT_NE(i, 0) << loader().LoadFailure;
    EXPECT_EQ(join(lines(i)), join(w.expected()));
  }
}

TEST_F(LoadFaults, AStreamCutInsideAPolylineLeavesNoRecord) {
  for (int kind : {12, 13, 14, 15}) {
    SCOPED_TRACE(kind);
    mapengine::VjkWriter w;
    w.text("kept");
    // Five pairs announced, one and a half present.
    const std::vector<uint8_t> pairs(size_t(kind == 12 ? 12 : kind == 13 ? 6 : 3), 0x11);
    w.polylineCount(kind, 5, -1000, 1000, pairs);
    const int i = loadPlain("CUT" + std::to_string(kind) + ".VJK", w.bytes());
    ASSERT_NE(i, 0);
    EXPECT_EQ(files().entry(i).lastId, 1);
    EXPECT_EQ(lines(i), std::vector<std::string>{"#1 text \"kept\""});
    EXPECT_EQ(mapengine::engine().records.RecordById(2), nullptr);
  }
}

TEST_F(LoadFaults, TheReasonOfAFailedLoadIsKept) {
  const mapengine::VjkWriter w = mapbuild::demoStream();
  auto good = *mapengine::buildArchive({{"M0001", w.bytes(), 109}}, mapengine::ArchiveForm::MapArchive);
  auto damaged = good;
  damaged[2 + 17 + 30 + 5 + 400] ^= 0x55;
  testdata::writeFile(dir / "A.ZPX", good);
  testdata::writeFile(dir / "D.ZPX", damaged);
  struct Case {
    const char* label;
    int mode;
    const char* file;
    const char* member;
    const char* reason;
  };
  const Case cases[] = {
      {"missing plain file", 1, "NONE.VJK", "", "No such file"},
      {"missing archive", 9, "NONE.ZPX", "M0001", "cannot open the map archive"},
      {"missing member", 9, "A.ZPX", "M0009", "no member M0009"},
      {"damaged member", 9, "D.ZPX", "M0001", "damaged"},
      {"missing resource", 1, "HMAP.ZIP", "", "resource is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    loader().LoadMapFile(c.mode, c.file, c.member);
    EXPECT_EQ(loader().MapLoadError, mapengine::MleNotOpened);
    EXPECT_NE(loader().LoadFailure.find(c.reason), std::string::npos) << loader().LoadFailure;
  }
  EXPECT_EQ(files().count(), 0);
  loadMember("A.ZPX", "M0001");
  EXPECT_EQ(loader().LoadFailure, "");

  // The builder's dump passes the reason on.
  std::vector<uint8_t> out;
  EXPECT_EQ(testdata::run(std::string(MAPBUILD_PATH) + " dump " + testdata::quote((dir / "D.ZPX").string()) +
                              " M0001 2>&1",
                          &out),
            1);
  const std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("cannot load"), std::string::npos) << text;
  EXPECT_NE(text.find("CRC-32"), std::string::npos) << text;
}

TEST_F(LoadFaults, ArchiveMemberNamesThatArePathsAreRefused) {
  for (const char* name : {"../evil", "/etc/x", "a/b", "a\\b", "..", ".", "C:X"}) {
    SCOPED_TRACE(name);
    for (auto form : {mapengine::ArchiveForm::PlainZip, mapengine::ArchiveForm::MapArchive}) {
      const auto a = mapengine::buildArchive({{name, {1, 2, 3}, 100}}, form);
      ASSERT_FALSE(a.ok());
      EXPECT_NE(a.error().message.find("is a path"), std::string::npos) << a.error().message;
    }
  }
  testdata::writeFile(dir / "in.vjk", {1, 2, 3});
  std::vector<uint8_t> out;
  EXPECT_EQ(testdata::run(std::string(MAPBUILD_PATH) + " archive --zip " + testdata::quote((dir / "out.zip").string()) +
                              " ../evil=" + testdata::quote((dir / "in.vjk").string()) + " 2>&1",
                          &out),
            1);
  EXPECT_NE(std::string(out.begin(), out.end()).find("is a path"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
}

}  // namespace
