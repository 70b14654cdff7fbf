// Short strings and the text, number, file-name and tile-code helpers.
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "enginefixture.h"
#include "mapcontrol/engine/textutil.h"

namespace mapengine::test {
namespace {

TEST(ShortStr, CutsAt255AndReadsLengthPrefixedBytesSafely) {
  const std::string big(300, 'x');
  ShortStr s(big);
  EXPECT_EQ(s.size(), 255);
  s += "more";
  EXPECT_EQ(s.size(), 255);
  const uint8_t claims[] = {10, 'a', 'b'};  // a length byte that claims more than there is
  EXPECT_EQ(ShortStr::fromBytes(claims, sizeof claims), "ab");
  uint8_t out[8] = {};
  ShortStr("abc").toBytes(out);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[3], 'c');
  EXPECT_EQ(ShortStr("abcdef").cutTo(3), "abc");
  EXPECT_EQ(ShortStr("abc").at1(1), 'a');
  EXPECT_EQ(ShortStr("abc").at1(4), '\0');
}

TEST(TextUtil, StringHelpers) {
  ShortStr u("main st\xE9");
  UpperStr(u);
  EXPECT_EQ(u, "MAIN ST\xC9");
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('\xC9'), '\xC9');
  ShortStr d(" a b  c ");
  DeleteSpaces(d, 2);
  EXPECT_EQ(d, "ab");
  EXPECT_EQ(WithoutSpaces(" a b "), "ab");
  EXPECT_EQ(PadStr("ab", 4), "ab  ");
  EXPECT_EQ(PadStr("abcdef", 4), "abcd");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(StrTail("abcdef", 3), "cdef");
  EXPECT_EQ(StrTail("abc", 4), "");
  EXPECT_EQ(NthCharPos("a,b,c", ',', 2), 4);
  EXPECT_EQ(NthCharPos("a,b,c", ',', 3), 0);
  EXPECT_EQ(NthTabPos("a\tb\tc", 3), 0);
  EXPECT_EQ(NthTabPos("a\tb\tc", 2), 4);
  EXPECT_EQ(LastNotCharPos("12.500", '0'), 4);
  EXPECT_EQ(LastNotCharPos("000", '0'), 0);
  EXPECT_EQ(LastNotCharPos("", '0'), 0);
  EXPECT_EQ(Code3ToStr(0x434241), "ABC");
}

TEST(TextUtil, GetField) {
  struct Case {
    const char* s;
    int n;
    const char* field;
  };
  const Case cases[] = {
      {"a,b,,d", 1, "a"}, {"a,b,,d", 3, ""}, {"a,b,,d", 4, "d"}, {"a,b,,d", 5, ""},
      {",,", 3, ""},      {"", 1, ""},       {"x", 1, "x"},       {"1,2,3,4,5,6,7,8,9,10,11", 10, "10"},
      {"1,2,3,4,5,6,7,8,9,10,11", 11, ""},   {"a,b", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetField(c.s, ',', c.n), c.field) << c.s << " #" << c.n;
  const std::string longField(150, 'f');
  EXPECT_EQ(GetField(ShortStr(longField + ",x"), ',', 1).size(), 100);
}

TEST(TextUtil, FileNames) {
  EXPECT_EQ(EnsureBackslash(""), "/");
  EXPECT_EQ(EnsureBackslash("data"), "data/");
  EXPECT_EQ(EnsureBackslash("data/"), "data/");
  EXPECT_EQ(AddBackslash("C"), "C");
  EXPECT_EQ(AddBackslash("maps"), "maps/");
  EXPECT_EQ(AddBackslash("maps/"), "maps/");
  EXPECT_EQ(StripExt("CA.ZPX"), "CA");
  EXPECT_EQ(StripExt("README"), "README");
  ShortStr n("routes");
  AddDefaultExt(".hst", n, 80);
  EXPECT_EQ(n, "routes.hst");
  AddDefaultExt(".hst", n, 80);
  EXPECT_EQ(n, "routes.hst");
  ShortStr cut("abcdef");
  AddDefaultExt(".ovr", cut, 8);
  EXPECT_EQ(cut, "abcdef.o");
}

TEST(TextUtil, Numbers) {
  EXPECT_EQ(IntToShortStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToShortStr2(42), "42");
  EXPECT_EQ(ZeroPad5(42), "00042");
  EXPECT_EQ(ZeroPad5(1234567), "34567");
  EXPECT_EQ(ZeroPad5(17), "00017");
  EXPECT_EQ(ByteToHex(0xAF), "AF");
  EXPECT_EQ(WordToHex(0x0F1E), "0F1E");
  EXPECT_EQ(LongToHex(0xDEADBEEF), "DEADBEEF");
  int32_t a = 1, b = 2;
  SwapInts(a, b);
  EXPECT_EQ(a, 2);
  SwapInts3(a, b);
  EXPECT_EQ(a, 1);
}

TEST(TextUtil, HouseNumbers) {
  struct Case {
    int32_t n;
    const char* text;
  };
  const Case cases[] = {
      {400000, "400000"}, {1601234, "123N4"}, {4801234, "1S234"}, {0, "0"},       {-15, "-15"},
      {400001, "N1"},     {800005, "5N"},     {12400007, "W7"},   {15999999, "399999W"},
      {8412345, "E12345"}, {5612345, "123S45"},
      // Numbers beyond any grid address (q above 39) are shown as they are.
      {16000000, "16000000"}, {INT32_MAX, "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(HouseNumToStr(c.n), c.text) << c.n;
}

TEST_F(EngineTest, FormatRealAndDecimalTexts) {
  EXPECT_EQ(FormatReal(0), "0");
  EXPECT_EQ(FormatReal(2.5), "2.5");
  EXPECT_EQ(FormatReal(3.0), "3");
  EXPECT_EQ(FormatReal(-0.125), "-0.125");
  EXPECT_EQ(FormatReal(1000000), "1000000");
  const ShortStr tiny = FormatReal(1e-7);
  EXPECT_EQ(tiny.view().substr(tiny.size() - 4), "E-07");
  EXPECT_EQ(WithoutSpaces(tiny), "1E-07");
  EXPECT_EQ(WithoutSpaces(FormatReal(2e7)), "2E+07");
  EXPECT_EQ(WithoutSpaces(FormatReal(-2.5e7)), "-2.5E+07");
  EXPECT_EQ(RealToStr(0.75), "0.75");
  eng().coord.CoordDecimals = 3;
  EXPECT_EQ(RealToDecStr(-87.5), "-87.500");
  EXPECT_EQ(RealToDecStr(1.23456), "1.235");
  eng().coord.CoordDecimals = 5;
  EXPECT_EQ(RealToDecStr(41.25), "41.25000");
  const double t = TimeOfDaySeconds();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 86400.0);
}

TEST(TextUtil, TileCodes) {
  EXPECT_EQ(IntToBase36(1295), "ZZ");
  EXPECT_EQ(IntToBase36(0), "00");
  EXPECT_EQ(IntToBase36(37), "11");
  EXPECT_EQ(IntToBase36(1296), "??") << "no two-digit code: no table read past its end";
  EXPECT_EQ(IntToBase36(-1), "??");
  EXPECT_EQ(Base36ToInt("0A"), 10);
  EXPECT_EQ(Base36ToInt("ZZ"), 1295);
  EXPECT_EQ(Base36ToInt("a0"), -36);
  EXPECT_EQ(Base36ToInt(""), -37);
  for (int v = 0; v <= 1295; ++v) ASSERT_EQ(Base36ToInt(IntToBase36(v)), v);
  EXPECT_EQ(TileColumn(5000, -2812500), 0);
  EXPECT_EQ(TileColumn(5000, -2807501), 0);
  EXPECT_EQ(TileColumn(5000, -2807500), 1);
  EXPECT_EQ(TileColumn(0, 5), 0);
  // A point of Oakland, California: column 461 ("CT"), row 118 ("3A").
  const int32_t x = -122 * 15625 - 4000, y = 37 * 15625 + 12000;
  const int32_t col = TileColumn(5000, x);
  const int32_t row = y / 5000;
  ShortStr code = BlockCodeAt(x, y);
  EXPECT_EQ(code.view().substr(0, 2), IntToBase36(col).view());
  EXPECT_EQ(code.view().substr(2, 2), IntToBase36(row).view());
  const int32_t inX = x - (col * 5000 - 2812500), inY = y - row * 5000;
  const int q = 1 + (inX > 2500 ? 1 : 0) + (inY > 2500 ? 2 : 0);
  EXPECT_EQ(code[4], '0' + q);
  EXPECT_EQ(BlockCodeAt(-2812500 + 2501, 2501).view().substr(4), "4");
  EXPECT_EQ(BlockCodeAt(-2812500 + 2500, 2500).view().substr(4), "1");
}

TEST_F(EngineTest, StacksIgnorePushesWhenFullAndPopsWhenEmpty) {
  uint8_t b = 99;
  PopByte(b);
  EXPECT_EQ(b, 99);
  for (int i = 0; i < 45; ++i) PushByte(static_cast<uint8_t>(i));
  EXPECT_EQ(eng().stacks.byteCount, 40);
  PopByte(b);
  EXPECT_EQ(b, 39);
  uint16_t w = 7;
  PopWord(w);
  EXPECT_EQ(w, 7);
  PushWord(0xBEEF);
  PopWord(w);
  EXPECT_EQ(w, 0xBEEF);
}

TEST(TextUtil, StateCodesAndSystemInfo) {
  EXPECT_EQ(StateCodeIndex("IL"), 17);
  EXPECT_EQ(StateCodeIndex("WY"), 56);
  EXPECT_EQ(StateCodeIndex("SA"), 72);
  EXPECT_EQ(StateCodeIndex("ZZ"), 0);
  EXPECT_EQ(StateCodeIndex("IL "), 0) << "the whole string is compared";
  EXPECT_TRUE(StateCodeTable()[3].empty());
  ShortStr s("unchanged");
  SystemInfoText(9, s);
  EXPECT_EQ(s, "unchanged");
  SystemInfoText(1, s);
  EXPECT_GT(std::stoll(s.str()), 0);
}

// The processor's name comes from the system: the first "cpu family" of /proc/cpuinfo, named as
// the table of Intel processor types does.
TEST(TextUtil, TheProcessorIsNamedFromItsFamily) {
  struct Case {
    const char* cpuinfo;
    const char* name;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n", "Pentium Pro"},
      {"cpu family\t: 5\n", "Pentium"},
      {"cpu family : 4", "i486"},
      {"cpu family\t: 3\n\ncpu family\t: 6\n", "i386"},
      {"vendor_id\t: AuthenticAMD\ncpu family\t: 25\n", "Not Known!"},
      {"cpu family\t: 15\n", "Not Known!"},
      {"cpu family\t: six\n", "Not Known!"},
      {"processor\t: 0\nmodel name\t: ARMv8\n", "Not Known!"},
      {"", "Not Known!"},
  };
  for (const Case& k : cases) EXPECT_EQ(ProcessorTypeName(k.cpuinfo), k.name) << k.cpuinfo;

  // What this machine says, read here on its own.
  std::string expected = "Not an Intel CPU";
#if defined(__i386__) || defined(__x86_64__)
  expected = "Not Known!";
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    int family = 0;
    if (std::sscanf(line.c_str(), "cpu family : %d", &family) == 1) {
      const std::map<int, std::string> names = {{3, "i386"}, {4, "i486"}, {5, "Pentium"}, {6, "Pentium Pro"}};
      if (names.count(family)) expected = names.at(family);
      break;
    }
  }
#endif
  ShortStr s("unchanged");
  SystemInfoText(0, s);
  EXPECT_EQ(s.str(), expected);
}

}  // namespace
}  // namespace mapengine::test
