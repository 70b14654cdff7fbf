// The three index files read from fixtures written byte by byte from their formats: the rows of
// each look-up, the Parts' edge cases as tables, damaged files, and the writers' layouts.
#include <algorithm>
#include <map>

#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/mapsearch.h"
#include "platform/core/numbers.h"
#include "searchfixture.h"

using namespace mapengine;
using namespace mapsearch;
using searchtest::Bytes;

namespace {

struct ZipRec {
  int delta;
  int area;
  uint32_t west, lat;
  std::string name;  // empty: none
};

// ZIP.BIN with the given blocks (first ZIP, state, records), then the end mark.
std::string zipFile(const std::vector<std::tuple<uint32_t, int, std::vector<ZipRec>>>& blocks) {
  Bytes body;
  Bytes header;
  for (const auto& [first, state, recs] : blocks) {
    header.u32(uint32_t(1800 + body.size())).u8(uint32_t(state)).u32(first);
    for (const ZipRec& r : recs)
      body.u8(uint32_t(12 + r.name.size())).u16(uint32_t(uint16_t(int16_t(r.delta)))).u16(0).u16(uint32_t(r.area))
          .u24(r.west).u24(r.lat).text(r.name);
  }
  header.u32(uint32_t(1800 + body.size())).u8(0).u32(99999);
  header.b.resize(1800, '\0');
  return header.b + body.b;
}

std::string standardZipFile() {
  return zipFile({{60600, 17, {{0, 312, 876000, 418000, "CHICAGO"}, {1, 312, 876100, 418100, ""},
                               {50, 708, 877500, 418500, "CICERO"}, {99, 312, 876200, 418200, "CHICAGO"}}},
                  {60700, 17, {{0, 630, 879000, 419000, "ELMHURST"}, {5, 630, 879100, 419100, "ADDISON"}}},
                  {61000, 17, {{1, 815, 904000, 424000, "GALENA"}}},
                  {99499, 2, {{2, 907, 1499000, 612000, "ANCHORAGE"}}}});
}

class IndexFileTest : public SearchTest {
 protected:
  void zipBin(const std::string& bytes) { searchtest::writeText(dir / "ZIP.BIN", bytes); }
  void fonBin(const std::string& bytes) { searchtest::writeText(dir / "FON.BIN", bytes); }
  void citiesBin(const std::string& bytes) { searchtest::writeText(dir / "Cities.bin", bytes); }
  std::string zip(int32_t z) {
    FindZipCode(z);
    return host.resultText.str();
  }
  std::vector<std::string> places() {
    auto p = host.places;
    host.places.clear();
    return p;
  }
};

TEST_F(IndexFileTest, FindZipCodeChoosesTheBlockAndTheRecord) {
  zipBin(standardZipFile());
  const std::string chicago1 = "60601\tCHICAGO\tIL\t312\t-87.6100\t41.8100";
  const struct {
    int32_t zip;
    std::string row;
  } cases[] = {
      {0, ""},                                                     // no look-up
      {-5, ""},                                                    // a negative ZIP is none, not Anchorage
      {INT32_MIN, ""},
      {60601, chicago1},                                           // exact hit; the name of the record before stands
      {60000, "60600\tCHICAGO\tIL\t312\t-87.6000\t41.8000"},       // below the first block: the first block
      {60690, "60699\tCHICAGO\tIL\t312\t-87.6200\t41.8200"},       // the first record not below it
      {60750, "60705\tADDISON\tIL\t630\t-87.9100\t41.9100"},       // beyond its block's last record: that record
      {60700, "60700\tELMHURST\tIL\t630\t-87.9000\t41.9000"},      // the first ZIP of a block
      {99501, "99501\tANCHORAGE\tAK\t907\t-149.9000\t61.2000"},    // a block from 99500 on starts below the end mark
      {99999, "99501\tANCHORAGE\tAK\t907\t-149.9000\t61.2000"},    // the end mark is no block
  };
  for (const auto& c : cases) EXPECT_EQ(zip(c.zip), c.row) << c.zip;
  EXPECT_TRUE(host.places.empty()) << "FindZipCode fires no event";
  EXPECT_EQ(engine().coord.CoordDecimals, 6) << "the four decimals are restored";
}

TEST_F(IndexFileTest, ListZipCodesSearchesOnlyTheBlocksThatCanMatch) {
  zipBin(standardZipFile());
  const struct {
    std::string pattern;
    std::vector<std::string> zips;
  } cases[] = {
      {"606*", {"60600", "60601", "60650", "60699"}},  // a block whose first ZIP begins with 606
      {"60700", {"60700"}},                            // five digits: one ZIP, also a block's first
      {"607?5", {"60705"}},
      {"6*", {"60600", "60601", "60650", "60699", "60700", "60705", "61001"}},
      {"995*", {"99501"}},
      {"123*", {}},
  };
  for (const auto& c : cases) {
    host.resultText = "stale";
    ListZipCodes(ShortStr(c.pattern));
    std::vector<std::string> got;
    for (const auto& row : places()) got.push_back(searchtest::splitTabs(row)[0]);
    EXPECT_EQ(got, c.zips) << c.pattern;
    if (c.zips.empty()) EXPECT_EQ(host.resultText, "") << "Result is emptied first";
  }
}

TEST_F(IndexFileTest, ZipCentreGivesUnitsWithThePositiveLongitude) {
  zipBin(standardZipFile());
  int32_t x = 0, y = 0;
  uint8_t state = 0;
  ZipCentre(60650, x, y, state);
  EXPECT_EQ(x, 1371094);  // 877500 x 1.5625 = 1371093.75
  EXPECT_EQ(y, 653906);   // 418500 x 1.5625 = 653906.25
  EXPECT_EQ(state, 17);
  ZipCentre(60750, x, y, state);  // no record of its block reaches it
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(state, 17);
  ZipCentre(-5, x, y, state);  // no ZIP: no centre and no state
  EXPECT_EQ(x, 0);
  EXPECT_EQ(state, 0);
  std::filesystem::remove(dir / "ZIP.BIN");
  ZipCentre(60650, x, y, state);
  EXPECT_EQ(state, 0);
}

TEST_F(IndexFileTest, DamagedZipFilesStopAtTheDamage) {
  const std::string good = standardZipFile();
  // A record length below the fixed fields ends the block: the records before it still count.
  std::string shortRecord = good;
  const size_t fourth = 1800 + (1 + 12 + 7) + (1 + 12) + (1 + 12 + 6);
  ASSERT_EQ(shortRecord[fourth], char(12 + 7));
  shortRecord[fourth] = 5;
  zipBin(shortRecord);
  EXPECT_EQ(zip(60699), "60650\tCICERO\tIL\t708\t-87.7500\t41.8500");
  // An offset beyond the end of the file, a header cut short, a file cut inside a record.
  std::string farOffset = good;
  farOffset[0] = char(0xFF), farOffset[1] = char(0xFF), farOffset[2] = char(0xFF);
  zipBin(farOffset);
  EXPECT_EQ(zip(60601), "");
  zipBin(good.substr(0, 1000));
  EXPECT_EQ(zip(60601), "");
  ListZipCodes("6*");
  EXPECT_TRUE(places().empty());
  zipBin(good.substr(0, 1800 + 19 + 5));
  EXPECT_EQ(zip(60601), "60600\tCHICAGO\tIL\t312\t-87.6000\t41.8000");
  std::filesystem::remove(dir / "ZIP.BIN");
  EXPECT_EQ(zip(60601), "");
}

struct FonRec {
  int exchange;
  int zipDelta;
  std::string text;
};

std::string fonFile(const std::vector<std::tuple<int, uint32_t, std::vector<FonRec>>>& areas) {
  Bytes header, body;
  for (const auto& [code, base, recs] : areas) {
    header.u32(uint32_t(2000 + body.size())).u16(uint32_t(code)).u32(base);
    for (const FonRec& r : recs)
      body.u8(uint32_t(10 + r.text.size())).u16(uint32_t(r.exchange) | 0x8000u).u24(896500).u24(398000)
          .u16(uint32_t(uint16_t(int16_t(r.zipDelta)))).text(r.text);
  }
  header.b.resize(2000, '\0');
  return header.b + body.b;
}

TEST_F(IndexFileTest, FindAreaCodeExchangeRows) {
  fonBin(fonFile({{217, 62700,
                   {{200, 1, "ILSpringfield"}, {201, 2, ""}, {205, 21, "ILDecatur"}, {210, 3, "ILSpringfield217"}}},
                  {312, 60600, {{900, 1, "ILChicago"}}}}));
  const std::string tail = "\t-89.650000\t39.800000";
  const std::vector<std::string> all217 = {"217200\tSpringfield\tIL\t62701" + tail, "217201\tSpringfield\tIL\t62702" + tail,
                                           "217205\tDecatur\tIL\t62721" + tail,
                                           "217210\tSpringfield (217)*\tIL\t62703" + tail};
  const struct {
    std::string query;
    std::vector<std::string> rows;
  } cases[] = {
      {"217201", {"217201\tSpringfield\tIL\t62702" + tail}},  // present: one row; the text before stands
      // absent: the following exchanges of the area only (the next area's 900 is not 217's)
      {"217202", {"217205\tDecatur\tIL\t62721" + tail, "217210\tSpringfield (217)*\tIL\t62703" + tail}},
      {"217210", {"217210\tSpringfield (217)*\tIL\t62703" + tail}},
      {"312900", {"312900\tChicago\tIL\t60601" + tail}},
      {"31x555", {}},  // not digits: no look-up of area 31
      {"217 2x", {}},
      {"2172-5", {}},
      {"2175 5", {}},   // a digit after the exchange's end
      {"   201", {}},   // no area code
      {"999200", {}},
      // A partial or missing exchange: the area's exchanges from that number on.
      {"217 2", all217},
      {"2172", all217},
      {"217", all217},
      {"217   ", all217},
      {"217 20", all217},                   // leading blanks of the group are skipped
      {"217206", {all217[3]}},
      {"217  9", all217},
      {"2172011234", {all217[1]}},          // a whole number: the exchange of characters 4 to 6
  };
  for (const auto& c : cases) {
    host.resultText.clear();
    FindAreaCodeExchange(ShortStr(c.query));
    EXPECT_EQ(places(), c.rows) << c.query;
    EXPECT_EQ(host.resultText.str(), c.rows.empty() ? std::string() : c.rows.back()) << c.query;
  }
  // A record shorter than its fixed fields ends the scan.
  fonBin(fonFile({{217, 62700, {{200, 1, "ILSpringfield"}}}}).substr(0, 2000) + std::string(1, char(4)) + "junk");
  FindAreaCodeExchange("217200");
  EXPECT_TRUE(places().empty());
}

TEST_F(IndexFileTest, WalkAreaRecordsRunsOnAndStopsAtTheDamage) {
  const std::string good =
      fonFile({{217, 62700, {{200, 1, "ILSpringfield"}, {201, 2, ""}}}, {312, 60600, {{900, 1, "ILChicago"}}}});
  auto walk = [&](int area, size_t most = 100) {
    std::vector<std::string> got;
    const bool ok = WalkAreaRecords(area, [&](const FonRecord& r) {
      got.push_back(std::to_string(r.areaCode) + " " + std::to_string(r.exchange) + " " + std::to_string(r.zip) + " " +
                    r.state.str() + " " + r.name.str() + " " + std::to_string(r.west) + "/" + std::to_string(r.lat));
      return got.size() < most;
    });
    return std::make_pair(ok, got);
  };
  auto patched = [&](size_t at, Bytes b) { return good.substr(0, at) + b.b + good.substr(at + b.size()); };
  const std::string s200 = "217 200 62701 IL Springfield 896500/398000";
  const std::string s201 = "217 201 62702 IL Springfield 896500/398000";
  const std::string chicago = "312 900 60601 IL Chicago 896500/398000";
  const size_t firstRecord = 2000, chicagoRecord = 2000 + 1 + 23 + 1 + 10;
  const struct {
    const char* what;
    std::string file;
    int area;
    bool ok;
    std::vector<std::string> records;
    size_t rowsOf217200;  // rows of the telephone look-up "217200" on the same file
  } cases[] = {
      {"runs on into the next area with its code and ZIP base", good, 217, true, {s200, s201, chicago}, 1},
      {"the last area", good, 312, true, {chicago}, 1},
      {"an area the file does not have", good, 999, false, {}, 1},
      {"a header cut short", good.substr(0, 1999), 217, false, {}, 0},
      {"a first record inside the header", patched(0, Bytes().u32(1999)), 217, false, {}, 0},
      {"the table ends at area code 0", patched(10 + 4, Bytes().u16(0)), 312, false, {}, 1},
      {"a record cut short", good.substr(0, good.size() - 3), 217, true, {s200, s201}, 1},
      {"a record shorter than its fixed fields", patched(chicagoRecord, Bytes().u8(9)), 217, true, {s200, s201}, 1},
      {"a damaged first record", patched(firstRecord, Bytes().u8(4)), 217, true, {}, 0},
      // A next area that does not start after this one ends nothing: its records stay this area's.
      {"a next area that starts no later", patched(10, Bytes().u32(2000)), 217, true,
       {s200, s201, "217 900 62701 IL Chicago 896500/398000"}, 1},
  };
  for (const auto& c : cases) {
    fonBin(c.file);
    const auto [ok, records] = walk(c.area);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(records, c.records) << c.what;
    FindAreaCodeExchange("217200");
    EXPECT_EQ(places().size(), c.rowsOf217200) << c.what;
  }
  fonBin(good);
  EXPECT_EQ(walk(217, 2).second, (std::vector<std::string>{s200, s201})) << "the caller ends the walk";
}

struct CityRec {
  int state;
  int32_t x, y;
  std::string name;
};

std::string citiesFile(const std::vector<CityRec>& recs) {
  Bytes table, body;
  const uint32_t base = uint32_t(4 + 4 * recs.size());
  for (const CityRec& r : recs) {
    table.u32(uint32_t(base + body.size()));
    body.u8(uint32_t(r.state)).u32(uint32_t(r.x)).u32(uint32_t(r.y)).pstr(r.name);
  }
  Bytes head;
  head.u32(uint32_t(recs.size()));
  return head.b + table.b + body.b;
}

// Sorted by their entry keys, as the file must be.
const std::vector<CityRec> kCities = {
    {1, -1328125, 500000, "ABBEVILLE"},        {13, -1281250, 531250, "ABBEVILLE"},
    {17, -1375000, 656250, "CHICAGO"},
    {32, -1796875, 562500, "NORTH LAS VEGAS"}, {17, -1390625, 671875, "SPRING GROVE"},
    {36, -1156250, 640625, "SPRING VALLEY"},   {8, -1609375, 578125, "SPRINGFIELD"},
    {17, -1406250, 625000, "SPRINGFIELD"},     {25, -1125000, 656250, "SPRINGFIELD"},
    {17, -1375000, 671875, "ZION"},
};

std::string cityRow(const std::string& name, const std::string& st, double lon, double lat) {
  return name + "\t" + st + "\t" + platform::cformat("%.6f\t%.6f", lon, lat);
}

TEST_F(IndexFileTest, ListCitiesAndFindCityEntry) {
  citiesBin(citiesFile(kCities));
  const std::string sgIL = cityRow("Spring Grove", "IL", -89.0, 43.0), sfIL = cityRow("Springfield", "IL", -90.0, 40.0);
  const std::string sfCO = cityRow("Springfield", "CO", -103.0, 37.0), sfMA = cityRow("Springfield", "MA", -72.0, 42.0);
  const std::string svNY = cityRow("Spring Valley", "NY", -74.0, 41.0);
  const std::string chicago = cityRow("Chicago", "IL", -88.0, 42.0), zion = cityRow("Zion", "IL", -88.0, 43.0);
  const std::string abbeville = cityRow("Abbeville", "AL", -85.0, 32.0), abbevilleGA = cityRow("Abbeville", "GA", -82.0, 34.0);
  const struct {
    bool list;
    std::string query;
    std::vector<std::string> rows;
  } cases[] = {
      {true, "SPRING*,IL", {sgIL, sfIL}},
      {true, "spring*", {sgIL, svNY, sfCO, sfIL, sfMA}},
      {true, "SPRING*,00", {sgIL, svNY, sfCO, sfIL, sfMA}},
      {true, "A*", {abbeville, abbevilleGA}},              // the first place is in reach of the search
      {true, "Z*", {zion}},                                // and so is the last
      {true, "ZION*", {zion}},
      {true, "ZION*,IL", {zion}},
      {true, "ABBEVILLE,", {abbeville, abbevilleGA}},      // an empty state part is no state
      {true, "?PRINGFIELD", {sfCO, sfIL, sfMA}},           // a leading wildcard scans every place
      {true, "*,IL", {chicago, sgIL, sfIL, zion}},
      {true, "SPRINGFIELD,I?", {sfIL}},
      {false, "SPRINGFIELD,IL", {sfIL}},
      {false, "springfield", {sfCO}},                      // the first in state order
      {false, "SPRINGFIELD,XX", {sfCO}},                   // state "00" sorts before every state
      {false, "SPRINGFIELE", {zion}},  // the first entry after where it would stand
      {false, "ZZZ", {zion}},                              // beyond the last entry: the last
      {false, "AAA", {abbeville}},                         // below the first entry: the first
      {false, "ZION", {zion}},                             // the last entry itself
      {false, "ABBEVILLE,", {abbeville}},                  // no state: the first in state order, not slot 3's
      {false, "ABBEVILLE, ", {abbeville}},
      {false, "ABBEVILLE,GA", {abbevilleGA}},
      {false, "North Las Vegas,NV", {cityRow("North Las Vegas", "NV", -115.0, 36.0)}},
  };
  for (const auto& c : cases) {
    if (c.list) ListCities(ShortStr(c.query));
    else FindCityEntry(ShortStr(c.query));
    EXPECT_EQ(places(), c.rows) << c.query;
  }
  EXPECT_EQ(CityWindowStart(), 0) << "fewer than 256 places: the window starts at entry 0";
}

TEST_F(IndexFileTest, TheOffsetWindowFollowsTheSearchOnALargeFile) {
  std::vector<CityRec> many;
  for (int i = 1; i <= 1000; ++i) many.push_back({6, -1875000 - i, 600000 + i, platform::cformat("P%04d", i)});
  citiesBin(citiesFile(many));
  FindCityEntry("P1000,CA");
  EXPECT_EQ(CityWindowStart(), 1000 - 256) << "moved down to end at the last entry";
  EXPECT_EQ(places(), std::vector<std::string>{cityRow("P1000", "CA", -1876000 / 15625.0, 601000 / 15625.0)});
  FindCityEntry("P0100,CA");
  EXPECT_EQ(CityWindowStart(), 99 - 128 < 0 ? 0 : 99 - 128);
  EXPECT_EQ(searchtest::splitTabs(places().at(0))[0], "P0100");
  ListCities("P05*");
  EXPECT_EQ(places().size(), 100u);
  // A replaced file is read afresh, not through the old window.
  citiesBin(citiesFile(kCities));
  FindCityEntry("ZION,IL");
  EXPECT_EQ(places(), std::vector<std::string>{cityRow("Zion", "IL", -88.0, 43.0)});
}

TEST_F(IndexFileTest, DamagedCityFilesGiveNoRowsAndNoReadsPastTheEnd) {
  std::string good = citiesFile(kCities);
  // A count far beyond the table, an offset beyond the end, a name length beyond the end.
  std::string bigCount = good;
  bigCount[3] = char(0x7F);
  citiesBin(bigCount);
  ListCities("*");
  EXPECT_LE(places().size(), kCities.size());
  std::string farOffset = good;
  farOffset[4 + 4 * 7 + 3] = char(0x7F);
  citiesBin(farOffset);
  FindCityEntry("SPRINGFIELD,IL");
  ListCities("SPRING*");
  for (const auto& row : places()) EXPECT_EQ(row.find("Springfield\tCO"), std::string::npos);
  citiesBin(good.substr(0, good.size() - 2));
  FindCityEntry("ZION,IL");
  EXPECT_TRUE(places().empty());
  citiesBin("");
  ListCities("*");
  FindCityEntry("A");
  EXPECT_TRUE(places().empty());
}

// A host whose FindPlace handler starts another look-up, as a control's host may.
class ReentrantHost : public mapengine::test::FakeMapHost {
 public:
  void doFindPlace(const ShortStr& text) override {
    FakeMapHost::doFindPlace(text);
    if (nested++ == 0) FindCityEntry("ZION,IL");
  }
  int nested = 0;
};

TEST_F(IndexFileTest, FindCityEntryRefusesACallFromItsOwnHandler) {
  citiesBin(citiesFile(kCities));
  ReentrantHost h;
  engine().attach(&h);
  FindCityEntry("CHICAGO,IL");
  EXPECT_EQ(h.places, std::vector<std::string>{cityRow("Chicago", "IL", -88.0, 42.0)});
  // The running mark is cleared on the way out, also when the file is missing.
  h.nested = 1;
  FindCityEntry("ZION,IL");
  EXPECT_EQ(h.places.size(), 2u);
  std::filesystem::remove(dir / "Cities.bin");
  FindCityEntry("ZION,IL");
  citiesBin(citiesFile(kCities));
  FindCityEntry("ZION,IL");
  EXPECT_EQ(h.places.size(), 3u);
  engine().detach(&h);
}

TEST_F(IndexFileTest, MissingFilesEndQuietly) {
  searchState().listUserCities = [&](const ShortStr& p) { host.doFindPlace(ShortStr("user\t") + p); };
  FindZipCode(60601);
  ListZipCodes("6*");
  FindAreaCodeExchange("217200");
  FindCityEntry("ZION");
  ListCities("Z*");
  EXPECT_EQ(places(), std::vector<std::string>{"user\tZ*"}) << "only the user cities";
}

TEST(StateCodes, TheStateCodeTableAgreesWithTheStateTables) {
  int checked = 0;
  for (std::string_view c : StateCodes()) {
    const int fips = (c[2] - '0') * 10 + (c[3] - '0');
    const ShortStr& code = StateCodeTable()[size_t(fips)];
    if (c.substr(0, 2) == "PR" || c.substr(0, 2) == "VI") {
      EXPECT_TRUE(code.empty()) << c << ": territories have no state index";
      continue;
    }
    EXPECT_EQ(code.view(), c.substr(0, 2)) << c;
    ++checked;
  }
  EXPECT_EQ(checked, 51);
  for (int i : {3, 7, 14, 43, 52, 57, 58, 59}) EXPECT_TRUE(StateCodeTable()[size_t(i)].empty()) << i;
}

TEST(NameCompression, CompressNameInvertsExpandName) {
  const NameTables t = NameTables::builtIn();
  // "IC" = 128 + 4 x 16 + 10 and "AG" = 128 + 1 x 16 + 14 in the built-in pair table.
  EXPECT_EQ(CompressName("CHICAGO", t), std::string("CH") + char(202) + char(158) + "O");
  EXPECT_EQ(CompressName(std::string("Caf") + char(0xE9), t), std::string("Caf") + char(127) + char(0xE9));
  for (std::string s : {std::string("SPRINGFIELD"), std::string("Spring Grove"), std::string("ST. LOUIS"),
                        std::string("A"), std::string(""), std::string("La Ca") + char(0xF1) + "ada",
                        std::string(1, char(127)) + "X", std::string(128, 'E')})
    EXPECT_EQ(ExpandName(ShortStr(CompressName(s, t)), t).str(), s) << s;
}

TEST(IndexWriters, ZipBlocksFollowTheStateRuns) {
  std::vector<ZipEntry> e = {{60601, "CHICAGO", 17, 312, -87.6181, 41.8858},
                             {60602, "CHICAGO", 17, 312, -87.6321, 41.8829},
                             {99501, "ANCHORAGE", 2, 907, -149.9, 61.2},
                             {10001, "New York", 36, 212, -73.9967, 40.7484}};
  int blocks = 0;
  auto bytes = BuildZipIndex(e, &blocks);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(blocks, 3);
  const std::string& b = *bytes;
  auto u32 = [&](size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                     uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24; };
  // Entry 1: New York at 1800, state 36, first ZIP 10001; a record: n, delta, 2 spare, area, lon, lat, name.
  EXPECT_EQ(u32(0), 1800u);
  EXPECT_EQ(uint8_t(b[4]), 36);
  EXPECT_EQ(u32(5), 10001u);
  EXPECT_EQ(uint8_t(b[1800]), 12 + CompressName("New York", NameTables::builtIn()).size());
  EXPECT_EQ(b.substr(1801, 12), std::string("\0\0\0\0\xD4\0\x7F\x4A\x0B\xBC\x37\x06", 12));  // 739967, 407484
  // Entry 2: Chicago, the second record carries no name; entry 3 Anchorage counted from 99499.
  EXPECT_EQ(u32(9 + 5), 60601u);
  EXPECT_EQ(u32(18 + 5), 99499u);
  EXPECT_EQ(u32(27 + 5), 99999u) << "the end mark";
  EXPECT_EQ(u32(27), b.size()) << "the end mark's offset is the end of the file";
  EXPECT_EQ(u32(36 + 5), 0u);
  const size_t chicago2 = u32(9) + 1 + uint8_t(b[u32(9)]);
  EXPECT_EQ(uint8_t(b[chicago2]), 12) << "a repeated place name is not stored again";

  const struct {
    std::vector<ZipEntry> entries;
    std::string why;
  } refused[] = {
      {{{60601, "A", 17, 1, -87, 41}, {60601, "B", 17, 1, -87, 41}}, "listed twice"},
      {{{10200, "NEW YORK", 36, 1, 73.95, 40.7}}, "east of Greenwich"},
      {{{60601, "A", 72, 1, -87, 41}}, "no state"},
      {{{60601, "", 17, 1, -87, 41}}, "no place name"},
  };
  for (const auto& r : refused) {
    auto out = BuildZipIndex(r.entries);
    ASSERT_FALSE(out);
    EXPECT_NE(out.error().message.find(r.why), std::string::npos) << out.error().message;
  }
  std::vector<ZipEntry> alternating;
  for (int i = 0; i < 200; ++i) alternating.push_back({1000 + i, "X", i % 2 ? 17 : 6, 1, -90, 40});
  auto tooMany = BuildZipIndex(alternating);
  ASSERT_FALSE(tooMany);
  EXPECT_NE(tooMany.error().message.find("200 blocks"), std::string::npos) << tooMany.error().message;
}

TEST(IndexWriters, CityAndExchangeFilesRefuseWhatDoesNotFit) {
  EXPECT_FALSE(BuildCityIndex({{std::string(41, 'A'), 6, 0, 0}}));
  EXPECT_FALSE(BuildCityIndex({{"X", 0, 0, 0}}));
  auto cities = BuildCityIndex({{"ZION", 17, 1, 2}, {"ABBEVILLE", 1, 3, 4}});
  ASSERT_TRUE(cities);
  EXPECT_EQ(cities->substr(0, 8), std::string("\x02\0\0\0\x0C\0\0\0", 8)) << "two places, the first at 12";
  EXPECT_EQ(uint8_t((*cities)[12]), 1) << "sorted by key: Abbeville (state 1) first";
  std::vector<FonArea> areas(200);
  for (int i = 0; i < 200; ++i) areas[size_t(i)] = {i + 1, {{200, 10000, "CA", "X", -120, 37}}};
  EXPECT_FALSE(BuildFonIndex(areas)) << "the header holds 199 areas";
  EXPECT_FALSE(BuildFonIndex({{217, {{200, 10000, "IL", "A", -89, 39}, {201, 50000, "IL", "B", -89, 39}}}}))
      << "ZIP deltas are 16 bits";
  auto fon = BuildFonIndex({{217, {{205, 62701, "IL", "Decatur", -89.65, 39.8}, {200, 62700, "IL", "Springfield", -89.65, 39.8}}}});
  ASSERT_TRUE(fon);
  EXPECT_EQ(fon->substr(0, 10), std::string("\xD0\x07\0\0\xD9\0\xEC\xF4\0\0", 10)) << "offset 2000, 217, base 62700";
  EXPECT_EQ(uint8_t((*fon)[2001]) | uint8_t((*fon)[2002]) << 8, 200) << "exchanges ascend";
}

}  // namespace
