#include <gtest/gtest.h>

#include <random>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/crc32.h"
#include "testdata.h"

using mapengine::ArchiveForm;
using mapengine::ArchiveIndexCache;
using mapengine::ArchiveMemberInput;
using mapengine::ArchiveReader;

namespace {

const int kMethods[] = {100, 106, 107, 108, 109};

std::vector<uint8_t> build(std::vector<ArchiveMemberInput> members, ArchiveForm form = ArchiveForm::MapArchive) {
  auto a = mapengine::buildArchive(std::move(members), form);
  EXPECT_TRUE(a.ok()) << (a.ok() ? "" : a.error().message);
  return a.ok() ? *a : std::vector<uint8_t>{};
}

// Reads the open member to its end in random amounts.
std::vector<uint8_t> readAll(ArchiveReader& r, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out, buf;
  for (;;) {
    buf.resize(1 + rng() % 70000);
    const size_t n = r.readMember(buf.data(), buf.size());
    out.insert(out.end(), buf.begin(), buf.begin() + std::ptrdiff_t(n));
    if (n < buf.size()) return out;
  }
}

// Offset of the first local header's field `at` in a map archive of n members.
size_t localField(size_t members, size_t at) { return 2 + members * mapengine::kIndexEntrySize + at; }

}  // namespace

TEST(Crc32, KnownValues) {
  const std::string s = "123456789";
  EXPECT_EQ(mapengine::crc32Of({reinterpret_cast<const uint8_t*>(s.data()), s.size()}), 0xCBF43926u);
  EXPECT_EQ(mapengine::crc32Of({}), 0u);
}

// The archive that every tool must accept: each sample under each method.
TEST(MapArchive, ZipToolsAndTheEngineReadEveryMemberAlike) {
  const auto dir = testdata::scratchDir("tools");
  std::vector<ArchiveMemberInput> members;
  char letter = 'A';
  for (const auto& s : testdata::samples()) {
    for (int method : kMethods) members.push_back({letter + std::to_string(method), s.bytes, method});
    ++letter;
  }
  const auto path = dir / "all.zpx";
  testdata::writeFile(path, build(members));
  const auto zpath = dir / "all.zip";
  testdata::writeFile(zpath, build(members, ArchiveForm::PlainZip));

  for (const auto& p : {path, zpath}) {
    std::vector<uint8_t> out;
    EXPECT_EQ(testdata::run("unzip -tq " + testdata::quote(p.string()) + " 2>&1", &out), 0)
        << std::string(out.begin(), out.end());
    out.clear();
    EXPECT_EQ(testdata::run("7zz t " + testdata::quote(p.string()) + " 2>&1", &out), 0)
        << std::string(out.begin(), out.end());
  }
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  uint32_t seed = 1;
  for (const auto& m : members) {
    SCOPED_TRACE(m.name + " " + mapengine::methodName(m.methodCode));
    std::vector<uint8_t> viaUnzip;
    EXPECT_EQ(testdata::run("unzip -p " + testdata::quote(path.string()) + " " + m.name, &viaUnzip), 0);
    EXPECT_TRUE(viaUnzip == m.data);
    ASSERT_TRUE(reader.openArchiveMember(path, m.name).ok()) << reader.status().message();
    EXPECT_EQ(reader.member().methodCode, m.methodCode);
    EXPECT_TRUE(readAll(reader, seed++) == m.data);
    EXPECT_FALSE(reader.failed()) << reader.status().message();
    EXPECT_TRUE(reader.finished());
  }
  EXPECT_EQ(cache.size(), 1);
}

TEST(MapArchive, MapBuilderCommandWritesWhatUnzipExtracts) {
  const auto dir = testdata::scratchDir("command");
  const auto text = testdata::textBytes(60000, 11);
  testdata::writeFile(dir / "in.vjk", text);
  std::string cmd = std::string(MAPBUILD_PATH) + " archive " + testdata::quote((dir / "out.zpx").string());
  int n = 0;
  for (const char* method : {"stored", "implode4k", "implode8k", "implode4k-lit", "implode8k-lit"}) {
    cmd += " " + testdata::quote("N" + std::to_string(n++) + "=" + (dir / "in.vjk").string() + "," + method);
  }
  ASSERT_EQ(testdata::run(cmd), 0);
  ASSERT_EQ(testdata::run("unzip -tq " + testdata::quote((dir / "out.zpx").string()) + " >/dev/null"), 0);
  std::vector<uint8_t> out;
  ASSERT_EQ(testdata::run("unzip -p " + testdata::quote((dir / "out.zpx").string()) + " N3", &out), 0);
  EXPECT_TRUE(out == text);
  // Names that the index could not tell apart are refused.
  EXPECT_NE(testdata::run(std::string(MAPBUILD_PATH) + " archive " + testdata::quote((dir / "bad.zpx").string()) +
                          " M9312=" + testdata::quote((dir / "in.vjk").string()) + " M93120=" +
                          testdata::quote((dir / "in.vjk").string()) + " 2>/dev/null"),
            0);
}

TEST(MapArchive, IndexLookupByNamePrefix) {
  const auto dir = testdata::scratchDir("lookup");
  const std::vector<uint8_t> a = {'a'}, b = {'b'}, y1 = {'y', '1'}, y2 = {'y', '2'}, z = {'z'};
  const auto path = dir / "idx.zpx";
  testdata::writeFile(path, build({{"M9312", a, 100}, {"G0401", b, 106}, {"Y123451", y1, 109},
                                   {"Y123462", y2, 100}, {"ZZZZZ", z, 107}}));
  const auto empty = dir / "empty.zpx";
  testdata::writeFile(empty, build({}));
  struct Case {
    std::filesystem::path archive;
    const char* name;
    std::vector<uint8_t> expected;  // empty: the open fails
  };
  const Case cases[] = {
      {path, "M9312", a},   {path, "M93120", a},   {path, "G0401", b},    {path, "Y123459", y1},
      {path, "Y12346", y2}, {path, "Y12347", {}},   {path, "ZZZZZQ", z},   {path, "A0000", {}},
      {path, "", {}},       {empty, "M9312", {}},  {dir / "missing.zpx", "M9312", {}},
  };
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.archive.filename().string());
    const auto st = reader.openArchiveMember(c.archive, c.name);
    EXPECT_EQ(st.ok(), !c.expected.empty()) << st.message();
    if (st.ok()) {
      EXPECT_TRUE(readAll(reader, 1) == c.expected);
    } else {
      EXPECT_EQ(reader.member().uncompressedSize, 0);
    }
  }
}

TEST(MapArchive, DamagedArchivesFailTheOpenOrTheRead) {
  const auto dir = testdata::scratchDir("damaged");
  const auto text = testdata::textBytes(50000, 5);
  const auto other = testdata::textBytes(5000, 6);
  // Two members: the named one first, so that a scan past it would find the second.
  const auto good = build({{"A0001", text, 109}, {"B0002", other, 100}});
  const size_t dataAt = localField(2, 30 + 5);
  struct Case {
    const char* label;
    size_t offset;
    uint8_t value;
    bool openFails;
  };
  const Case cases[] = {
      {"unsupported method (deflate)", localField(2, 8), 8, true},
      {"unsupported method (shrink)", localField(2, 8), 1, true},
      {"no header signature", localField(2, 0), 'X', true},
      {"imploded data changed", dataAt + 2000, 0x5A, false},
      {"CRC changed", localField(2, 14), 0x00, false},
      {"negative member count", 1, 0xFF, true},
      {"compressed size beyond the file", localField(2, 21), 0x01, false},
  };
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto bytes = good;
    bytes[c.offset] = bytes[c.offset] == c.value ? uint8_t(~c.value) : c.value;
    const auto path = dir / (std::to_string(&c - cases) + ".zpx");
    testdata::writeFile(path, bytes);
    const auto st = reader.openArchiveMember(path, "A0001");
    EXPECT_EQ(!st.ok(), c.openFails);
    if (st.ok()) {
      const auto got = readAll(reader, 2);
      EXPECT_TRUE(reader.failed());
      EXPECT_FALSE(got == text && !reader.failed());
    }
  }
}

TEST(MapArchive, StoredMemberOfOneHundredThousandBytesInTheCallersChunks) {
  const auto dir = testdata::scratchDir("stored");
  const auto data = testdata::randomBytes(100000, 8);
  testdata::writeFile(dir / "s.zpx", build({{"M0001", data, 100}}));
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  for (size_t chunk : {1u, 7u, 4096u, 40960u, 40961u, 100000u, 250000u}) {
    ASSERT_TRUE(reader.openArchiveMember(dir / "s.zpx", "M0001").ok());
    std::vector<uint8_t> out(chunk), all;
    size_t n;
    do {
      n = reader.readMember(out.data(), chunk);
      all.insert(all.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
    } while (n == chunk);
    EXPECT_TRUE(all == data) << chunk;
  }
}

TEST(MapArchive, ResourceArchiveOpensItsFirstReadableMember) {
  const auto data = testdata::textBytes(30000, 12);
  const auto zip = build({{"VEXEL.VJK", data, 108}}, ArchiveForm::PlainZip);
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  ASSERT_TRUE(reader.openResourceMember(zip).ok());
  EXPECT_EQ(reader.member().name, "VEXEL.VJK");
  EXPECT_TRUE(readAll(reader, 3) == data);
  EXPECT_FALSE(reader.failed());
  EXPECT_FALSE(reader.openResourceMember({}).ok());
  const std::vector<uint8_t> notZip(100, 0);
  EXPECT_FALSE(reader.openResourceMember(notZip).ok());
  // Cut short: the member cannot be completed.
  const std::vector<uint8_t> cut(zip.begin(), zip.begin() + 2000);
  ASSERT_TRUE(reader.openResourceMember(cut).ok());
  readAll(reader, 4);
  EXPECT_TRUE(reader.failed());
}

TEST(ArchiveIndexCacheTest, KeyedOnFullPathSizeAndTime) {
  const auto dir = testdata::scratchDir("cache");
  std::filesystem::create_directories(dir / "a");
  const std::vector<uint8_t> one = {'1'}, two = {'2', '2'};
  // Paths that are equal once their separators are removed.
  testdata::writeFile(dir / "a" / "b.zpx", build({{"M0001", one, 100}}));
  testdata::writeFile(dir / "ab.zpx", build({{"M0002", two, 100}}));
  ArchiveIndexCache cache;
  ArchiveReader reader(cache);
  ASSERT_TRUE(reader.openArchiveMember(dir / "a" / "b.zpx", "M0001").ok());
  ASSERT_TRUE(reader.openArchiveMember(dir / "ab.zpx", "M0002").ok());
  EXPECT_TRUE(readAll(reader, 1) == two);
  EXPECT_EQ(cache.size(), 2);
  // A replaced file is read with its own index.
  testdata::writeFile(dir / "ab.zpx", build({{"M0003", one, 106}, {"M0004", two, 107}}));
  ASSERT_TRUE(reader.openArchiveMember(dir / "ab.zpx", "M0004").ok()) << reader.status().message();
  EXPECT_TRUE(readAll(reader, 1) == two);
  EXPECT_FALSE(reader.openArchiveMember(dir / "ab.zpx", "M0002").ok());
}

TEST(ArchiveIndexCacheTest, TwentyFirstArchiveEvictsTheMostRecentlyUsed) {
  const auto dir = testdata::scratchDir("evict");
  ArchiveIndexCache cache;
  int64_t tick = 0;
  cache.setTickSource([&] { return tick++; });  // 0 is never a stamp: it is read again
  ArchiveReader reader(cache);
  for (int i = 0; i < 21; ++i) {
    testdata::writeFile(dir / (std::to_string(i) + ".zpx"), build({{"M0001", {uint8_t(i)}, 100}}));
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(reader.openArchiveMember(dir / (std::to_string(i) + ".zpx"), "M0001").ok());
  ASSERT_TRUE(reader.openArchiveMember(dir / "5.zpx", "M0001").ok());  // now the most recent
  ASSERT_TRUE(reader.openArchiveMember(dir / "20.zpx", "M0001").ok());
  EXPECT_EQ(cache.size(), 20);
  for (const auto& e : cache.entries()) {
    EXPECT_NE(std::filesystem::path(e.key.path).filename(), "5.zpx");
    EXPECT_NE(e.stamp, 0);
  }
  // Equal stamps: the later entry goes.
  cache.setTickSource([] { return int64_t(7); });
  cache.clear();
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(reader.openArchiveMember(dir / (std::to_string(i) + ".zpx"), "M0001").ok());
  EXPECT_EQ(std::filesystem::path(cache.entries()[18].key.path).filename(), "18.zpx");
  EXPECT_EQ(std::filesystem::path(cache.entries()[19].key.path).filename(), "20.zpx");
}

TEST(MapBuilder, DumpOfTheDemoStreamMatchesTheWritersRecords) {
  const auto dir = testdata::scratchDir("dump");
  const std::string mb = MAPBUILD_PATH;
  const auto vjk = (dir / "DEMO.VJK").string();
  ASSERT_EQ(testdata::run(mb + " demo " + testdata::quote(vjk) + " " + testdata::quote((dir / "want.txt").string())), 0);
  const auto want = testdata::readFile(dir / "want.txt");
  ASSERT_EQ(testdata::run(mb + " archive " + testdata::quote((dir / "D.ZPX").string()) + " M0001=" + testdata::quote(vjk) +
                          ",implode4k"),
            0);
  for (const std::string& args : {testdata::quote(vjk), testdata::quote((dir / "D.ZPX").string()) + " M0001"}) {
    SCOPED_TRACE(args);
    std::vector<uint8_t> out;
    ASSERT_EQ(testdata::run(mb + " dump " + args, &out), 0);
    const std::string text(out.begin(), out.end());
    const size_t firstLine = text.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_EQ(text.substr(0, 5), "file ");
    EXPECT_EQ(text.substr(firstLine + 1), std::string(want.begin(), want.end()));
  }
  EXPECT_NE(testdata::run(mb + " dump " + testdata::quote((dir / "D.ZPX").string()) + " M0002 2>/dev/null"), 0);
}
