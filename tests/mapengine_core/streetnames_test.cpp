// Name expansion, display and search forms of street names, phonetic keys, city-and-state keys
// and wildcard masks.
#include <string>

#include "enginefixture.h"
#include "mapcontrol/engine/streetnames.h"

namespace mapengine::test {
namespace {

// A small table of our own, so that the expected texts do not depend on the built-in codes.
NameTables testTables() {
  NameTables t;
  t.setPair(128, "TH");
  t.setPair(200, "ER");
  t.setPair(255, "ZZ");
  t.setWord(1, "STREET");
  t.setWord(2, "");
  t.setWord(15, "I-");
  t.setWord(31, "LONGWORDXYZ");  // cut to 7
  t.setWord2(1, "NATIONAL FOREST");
  t.setWord2(72, "SEVENTY-TWO");
  return t;
}

ShortStr bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return ShortStr(s);
}

TEST(NameExpansion, PairCodesAndEscapes) {
  const NameTables t = testTables();
  EXPECT_EQ(ExpandName(bytes({128, 'E', ' ', 'R', 'I', 'V', 200}), t), "THE RIVER");
  EXPECT_EQ(ExpandName(bytes({127, 200}), t), bytes({200})) << "an escaped byte is literal";
  EXPECT_EQ(ExpandName(bytes({'A', 127}), t), "A") << "a trailing escape ends the name";
  EXPECT_EQ(ExpandName(bytes({127}), t), "");
  EXPECT_EQ(ExpandName(bytes({127, 127}), t), bytes({127}));
  // 100 pair codes make 200 characters: cut at 128.
  std::string many(100, static_cast<char>(255));
  EXPECT_EQ(ExpandName(ShortStr(many), t), ShortStr(std::string(128, 'Z')));
}

TEST(NameExpansion, WordCodes) {
  const NameTables t = testTables();
  ShortStr s = bytes({'M', 'A', 'I', 'N', ' ', 1});
  ExpandNameCodes(s, t);
  EXPECT_EQ(s, "MAIN STREET");
  s = bytes({15, '8', '0', 2, '!'});
  ExpandNameCodes(s, t);
  EXPECT_EQ(s, "I-80!") << "an empty word removes its byte";
  s = bytes({31});
  ExpandNameCodes(s, t);
  EXPECT_EQ(s, "LONGWOR");
  std::string many(40, static_cast<char>(1));  // 40 x "STREET" = 240 characters
  s = ShortStr(many);
  ExpandNameCodes(s, t);
  EXPECT_EQ(s.size(), 80);
  EXPECT_EQ(ExpandNameCodes2(bytes({'X', ' ', 129, ' ', 200, 201}), t),
            ShortStr("X NATIONAL FOREST SEVENTY-TWO") + bytes({201}));
  EXPECT_EQ(ExpandNameCodes2(bytes({128, 'A'}), t), bytes({128, 'A'}));
}

TEST(NameExpansion, InsertAtReplacesTheCharacterAtPos) {
  ShortStr s("ABCDE");
  InsertAt("xyz", s, 255, 3);
  EXPECT_EQ(s, "ABxyzDE");
  s = "ABC";
  InsertAt("-", s, 255, 3);
  EXPECT_EQ(s, "AB-");
  s = "ABCDE";
  InsertAt("1234", s, 6, 1);
  EXPECT_EQ(s, "1234BC");
}

TEST_F(EngineTest, BuiltInTablesExpandStoredNames) {
  // Pair 128 is "EE", word 1 "ST", word 15 "I-", long word 1 "CREEK".
  ShortStr s = ExpandName(bytes({'G', 'R', 128, 'N', ' ', 1}));
  ExpandNameCodes(s);
  EXPECT_EQ(s, "GREEN ST");
  EXPECT_EQ(ExpandNameCodes2(bytes({'D', 'R', 'Y', ' ', 129})), "DRY CREEK");
}

TEST_F(EngineTest, ProperCase) {
  struct Case {
    const char *in, *out;
  };
  const Case cases[] = {
      {"JOHN MCDONALD ST", "John McDonald St"},
      {"US HWY 12", "US Hwy 12"},
      {"O'HARE", "O'hare"},
      {"MCADOO", "McAdoo"},
      {"NY AVE", "NY Ave"},
      {"MAIN ST (OLD RD)", "Main St (Old Rd)"},
      {"AT THE PARK", "At The Park"},
      {"I-80", "I-80"},
      {"CAF\xC9 ROW", "Caf\xC9 Row"},
      {"10TH ST", "10th St"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
  EXPECT_EQ(eng().ErrorCount, 0);
  EXPECT_EQ(ProperCase("MAIN ST SW"), "Main St SW");
  EXPECT_EQ(eng().ErrorCount, 1) << "a name with SW is noted";
}

TEST(StreetNames, NormalizeStreetName) {
  struct Case {
    const char *in, *out;
  };
  const Case cases[] = {
      {"West Main Street.", "W MAIN ST"},
      {"N.Oak Ct", "N OAK COURT"},
      {"N. Oak Ct", "N  OAK COURT"},
      {"broadway", "BROADWAY"},
      {"NORTH PARK AVENUE", "N PARK AVE"},
      {"South Elm Parkway", "S ELM PKWY"},
      {"OLD HIWAY", "OLD HWY"},
      {"COURT ST", "COURT ST"},
      {"ELM COURT", "ELM COURT"},
      {"MILL TURNPIKE", "MILL TPK"},
      {"MAIN ST ", "MAIN ST"},
      {"EASTERN AVE", "EASTERN AVE"},
      {"E.", "E"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeStreetName(c.in), c.out) << c.in;
}

TEST(StreetNames, Directions) {
  EXPECT_EQ(ExpandDirPrefix("W MAIN"), "WEST MAIN");
  EXPECT_EQ(ExpandDirPrefix("N 1ST"), "NORTH 1ST");
  EXPECT_EQ(ExpandDirPrefix("WMAIN"), "WMAIN");
  EXPECT_EQ(NormalizeDirection("N "), "N.");
  EXPECT_EQ(NormalizeDirection("NORTH "), "N.");
  EXPECT_EQ(NormalizeDirection("S. "), "S.");
  EXPECT_EQ(NormalizeDirection("EAST "), "E.");
  EXPECT_EQ(NormalizeDirection("W "), "W.");
  EXPECT_EQ(NormalizeDirection("NORTH"), "NORTH");
  EXPECT_EQ(NormalizeDirection("SAN "), "SAN ");
}

TEST(StreetNames, SoundexKeys) {
  struct Case {
    const char *in, *key;
  };
  const Case cases[] = {{"ROBERT", "R052"}, {"TYMCZAK", "T411"}, {"A", "A000"}, {"1ST", "1120"},
                        {"robert", "R052"}, {"ASHCRAFT", "A150"}, {"PFISTER", "P125"}, {"", ""},
                        {"LEE", "L000"},   {"WHEELER", "W350"}};
  for (const auto& c : cases) {
    ShortStr s(c.in);
    SoundexKey(s);
    EXPECT_EQ(s, c.key) << c.in;
  }
}

TEST(StreetNames, CityAndStateKeys) {
  ShortStr name, state;
  ParseCityState("n aurora, il", true, name, 80, state, 10);
  EXPECT_EQ(name, ShortStr("N.AURORA") + std::string(22, ' ') + ",IL");
  EXPECT_EQ(state, ",IL");
  ParseCityState("n aurora, il", false, name, 80, state, 10);
  EXPECT_EQ(name, ShortStr("N.AURORA") + std::string(22, ' ') + ",00017");
  EXPECT_EQ(state, ",00017");
  ParseCityState("SAN JOSE,CA", true, name, 80, state, 10);
  EXPECT_EQ(name, ShortStr("SAN JOSE") + std::string(22, ' ') + ",CA");
  ParseCityState("oakland", true, name, 80, state, 10);
  EXPECT_EQ(name, ShortStr("OAKLAND") + std::string(23, ' '));
  EXPECT_EQ(state, "");
  ParseCityState("CHICAGO,IL", false, name, 80, state, 10);
  EXPECT_EQ(name, ShortStr("CHICAGO") + std::string(23, ' ') + ",00017");
  ParseCityState("north platte, ne", true, name, 20, state, 2);
  EXPECT_EQ(name, ShortStr("N.PLATTE") + std::string(12, ' '));
  EXPECT_EQ(state, ",N");
  ParseCityState("PARIS, ZZ", false, name, 80, state, 10);
  EXPECT_EQ(state, ",00000");
}

TEST(StreetNames, Masks) {
  EXPECT_EQ(MaskName("MAIN", "MA*"), "MA*");
  EXPECT_EQ(MaskName("MAIN", "M?IN"), "M?IN");
  EXPECT_EQ(MaskName("MAIN", "MA*XY"), "MA*  ");
  EXPECT_EQ(MaskName("OAK", "OAK   "), "OAK   ");
  EXPECT_EQ(MaskName("OAK", ""), "");
  const std::string longPattern(50, '?');
  EXPECT_EQ(MaskName("OAK", ShortStr(longPattern)).size(), 50);
}

}  // namespace
}  // namespace mapengine::test
