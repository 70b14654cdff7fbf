// The index files built from the exported public place data, read back: every ZIP code and every
// place whose name and state are unique come back with their state and position; the list
// look-ups equal filters of the CSV files; every telephone row matches the builder's manifest.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/mapsearch.h"
#include "searchfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

// An unknown code or one with an index outside 1 to 56 is left out, so the expected rows cover the
// same states as the index files.
bool stateOrDc(const std::string& st) {
  const int i = StateCodeIndex(ShortStr(st));
  return i >= 1 && i <= 56;
}

// UTF-8 to single bytes (ISO 8859-1); false when a character has none.
bool latin1(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A two-byte character is joined from five and six bits: C3 A9 gives 3 * 64 + 0x29 = E9. C5 91
    // would give 0x151, which does not fit a byte and returns false. The extra step of `i` passes
    // over the second byte.
    if (c < 0x80) out += char(c);
    else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && ((c & 0x1F) << 6 | (s[i + 1] & 0x3F)) <= 0xFF)
      out += char((c & 0x1F) << 6 | (s[i + 1] & 0x3F)), ++i;
    else return false;
  }
  return true;
}

// Just a to z change. Accented Latin-1 bytes stay as they are, whatever the locale.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

class RealDataTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // This replaces the scratch folder that SearchTest::SetUp has just set, so it must come after
    // it. If the assertion below fails, the test body does not run.
    mapSettings().Path_data3 = realIndex();
    ASSERT_TRUE(std::filesystem::exists(realIndex() + "ZIP.BIN")) << "the index data fixture did not run";
  }
};

TEST_F(RealDataTest, EveryZipComesBackWithItsStateAndPosition) {
  // The area-code centres by state, to check that each ZIP took the nearest one of its state.
  std::map<std::string, std::vector<std::tuple<int, double, double>>> centres;
  // Rows without a usable centre are skipped first, since std::stod throws on an empty or
  // non-numeric field.
  for (const auto& a : realCsvRows("areacodes.csv"))
    if (a.size() == 4 && !a[2].empty() && !a[3].empty() && a[2] != "null")
      centres[a[1]].emplace_back(std::stoi(a[0]), std::stod(a[2]), std::stod(a[3]));
  int checked = 0;
  for (const auto& z : realCsvRows("zips.csv")) {
    const std::string& state = z[2];
    const double lat = std::stod(z[3]), lon = std::stod(z[4]);
    if (!stateOrDc(state) || lon > 0) continue;  // left out by the builder
    // The answer is one tabbed row: ZIP, name, state, area code, longitude, latitude. The CSV has
    // latitude before longitude, so the last two are compared crosswise.
    FindZipCode(std::stoi(z[0]));
    const auto f = splitTabs(host.resultText.str());
    ASSERT_EQ(f.size(), 6u) << z[0] << ": " << host.resultText.str();
    EXPECT_EQ(f[0], z[0]);
    std::string name;
    ASSERT_TRUE(latin1(z[1], name));
    // The name is cut after the conversion, when one character is one byte; cutting the UTF-8 text
    // at 20 bytes could split a character.
    EXPECT_EQ(f[1], name.substr(0, 20)) << z[0];
    EXPECT_EQ(f[2], state) << z[0];
    EXPECT_NEAR(std::stod(f[4]), lon, 0.0001) << z[0];
    EXPECT_NEAR(std::stod(f[5]), lat, 0.0001) << z[0];
    double best = 1e300;
    int area = 0;
    for (const auto& [code, clat, clon] : centres[state]) {
      // Degrees of longitude shrink with the cosine of the mean latitude: at 60 degrees north, 10
      // degrees east count as 5. Squared distances are enough to find the nearest centre, and on a
      // tie the first one in the CSV stays.
      const double dx = (clon - lon) * std::cos((clat + lat) / 2 * M_PI / 180), dy = clat - lat;
      if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, area = code;
    }
    EXPECT_EQ(std::stoi(f[3]), area) << z[0];
    ++checked;
  }
  // A missing CSV file yields no rows and the loop would pass without a check, so the count is
  // tested as well. The other tests with a count do this for the same reason.
  EXPECT_GT(checked, 41000);
}

TEST_F(RealDataTest, ListZipCodesEqualsTheCsvFilter) {
  std::vector<std::string> want;
  for (const auto& z : realCsvRows("zips.csv"))
    if (z[0].rfind("606", 0) == 0 && stateOrDc(z[2])) want.push_back(z[0]);
  std::sort(want.begin(), want.end());
  ListZipCodes("606*");
  std::vector<std::string> got;
  for (const auto& row : host.places) got.push_back(splitTabs(row)[0]);
  // The result is not sorted here, so the test also fixes the ascending order of the list.
  EXPECT_EQ(got, want);
}

TEST_F(RealDataTest, UniquePlacesComeBackAndListsEqualTheCsvFilter) {
  struct Place {
    std::string name, state;
    double lon, lat;
  };
  std::vector<Place> places;
  std::map<std::string, int> keys;
  for (const auto& p : realCsvRows("places.csv")) {
    std::string name;
    if (!stateOrDc(p[2]) || !latin1(p[1], name)) continue;
    places.push_back({name, p[2], std::stod(p[4]), std::stod(p[3])});
    // Names that agree in their first 30 bytes, ignoring case, within one state count as one key.
    // A query for such a name may have several answers, so places whose key occurs more than once
    // are passed over below.
    ++keys[upper(name).substr(0, 30) + "," + p[2]];
  }
  int checked = 0;
  for (const Place& p : places) {
    if (keys[upper(p.name).substr(0, 30) + "," + p.state] != 1) continue;
    if (p.name.find_first_of(",:") != std::string::npos) continue;  // no query can spell these
    host.places.clear();
    FindCityEntry(ShortStr(p.name + "," + p.state));
    ASSERT_EQ(host.places.size(), 1u) << p.name;
    const auto f = splitTabs(host.places[0]);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(upper(f[0]), upper(p.name)) << p.name;
    EXPECT_EQ(f[1], p.state) << p.name;
    EXPECT_NEAR(std::stod(f[2]), p.lon, 0.0001) << p.name;
    EXPECT_NEAR(std::stod(f[3]), p.lat, 0.0001) << p.name;
    ++checked;
  }
  EXPECT_GT(checked, 15000);

  std::vector<std::string> want;
  for (const Place& p : places)
    if (p.state == "IL" && upper(p.name).rfind("SPRING", 0) == 0) want.push_back(upper(p.name));
  // The expected order is that of a name field 30 bytes wide, filled up with spaces: a name of 12
  // bytes gets 18. Without the std::min, a name of 35 bytes would make the unsigned difference
  // wrap round to a huge length.
  std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
    return ShortStr(a).cutTo(30).str() + std::string(30 - std::min<size_t>(30, a.size()), ' ') <
           ShortStr(b).cutTo(30).str() + std::string(30 - std::min<size_t>(30, b.size()), ' ');
  });
  host.places.clear();
  ListCities("SPRING*,IL");
  std::vector<std::string> got;
  for (const auto& row : host.places) got.push_back(upper(splitTabs(row)[0]));
  EXPECT_EQ(got, want);
  // Two empty lists would also be equal, so the filter must have found something.
  ASSERT_FALSE(want.empty());
}

TEST_F(RealDataTest, EveryInitialListsItsPlacesFromTheFirstToTheLast) {
  // The first and the last place of the file lie outside the binary search's midpoints: a list by
  // initial reaches them too (the last place is Zwolle LA).
  std::map<char, std::vector<std::string>> want;
  for (const auto& p : realCsvRows("places.csv")) {
    std::string name;
    if (!stateOrDc(p[2]) || !latin1(p[1], name) || name.empty() || name.size() > 40) continue;
    const std::string u = upper(name);
    // Names that start with another byte, such as an accented capital, are left out because none
    // of the 26 queries spells them.
    if (u[0] >= 'A' && u[0] <= 'Z') want[u[0]].push_back(u + "," + p[2]);
  }
  // Each letter must have at least one place, or the loop below would skip its query.
  ASSERT_EQ(want.size(), 26u);
  for (auto& [initial, rows] : want) {
    host.places.clear();
    ListCities(ShortStr(std::string(1, initial) + "*"));
    std::vector<std::string> got;
    for (const auto& row : host.places) {
      const auto f = splitTabs(row);
      got.push_back(upper(f.at(0)) + "," + f.at(1));
    }
    // Sorting both sides compares the contents and not the order. Equal rows are kept, so two
    // places of one name in a state must be listed twice.
    std::sort(rows.begin(), rows.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, rows) << initial << "*";
  }
  host.places.clear();
  ListCities("ZWOLLE*");
  ASSERT_EQ(host.places.size(), 1u);
  EXPECT_EQ(splitTabs(host.places[0])[0] + "," + splitTabs(host.places[0])[1], "Zwolle,LA");
}

TEST_F(RealDataTest, TelephoneRowsMatchTheManifest) {
  std::ifstream in(realIndex() + "indexmanifest.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.rfind("fon ", 0) != 0) continue;
    // fon AAAEEE ZIP ST LON LAT NAME
    std::istringstream s(line.substr(4));
    std::string query, zip, st, lon, lat, name;
    s >> query >> zip >> st >> lon >> lat;
    std::getline(s, name);
    // The name is the rest of the line because it may contain spaces. The extraction of LAT stops
    // before the separating space, which is dropped here; a line needs at least that character, or
    // substr throws.
    name = name.substr(1);
    host.places.clear();
    FindAreaCodeExchange(ShortStr(query));
    ASSERT_EQ(host.places.size(), 1u) << line;
    const auto f = splitTabs(host.places[0]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], query);
    // The manifest holds the plain name and the row its display form, so the name goes through
    // FonPlaceText before the comparison.
    EXPECT_EQ(f[1], FonPlaceText(ShortStr(name)).str()) << line;
    EXPECT_EQ(f[2], st);
    EXPECT_EQ(f[3], zip);
    EXPECT_NEAR(std::stod(f[4]), std::stod(lon), 0.0001) << line;
    EXPECT_NEAR(std::stod(f[5]), std::stod(lat), 0.0001) << line;
    ++checked;
  }
  EXPECT_GT(checked, 20000);
}

}  // namespace
