// Six-byte reals, the saturating roundings and the whole-degree trigonometry tables.
#include <climits>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "enginefixture.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/trigtables.h"

namespace mapengine::test {
namespace {

using Bytes = std::array<uint8_t, 6>;

struct Real6Case {
  double value;
  Bytes bytes;
};

TEST(Real6, KnownEncodingsBothWays) {
  const Real6Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0x00}},
      {0.25, {0x7F, 0, 0, 0, 0, 0x00}},
      {90.0, {0x87, 0, 0, 0, 0, 0x34}},
      {-90.0, {0x87, 0, 0, 0, 0, 0xB4}},
      {500.0, {0x89, 0, 0, 0, 0, 0x7A}},
      {0.0, {0, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},  // the smallest value
      {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // the largest
      {1.0 + std::ldexp(1.0, -39), {0x81, 0x01, 0, 0, 0, 0}},  // the last mantissa bit
      {1.5, {0x81, 0, 0, 0, 0, 0x40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto r = Real6::fromDouble(c.value);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->bytes(), c.bytes);
    EXPECT_EQ(Real6::fromBytes(c.bytes.data()).toDouble(), c.value);
  }
}

TEST(Real6, RoundingOfTheMantissa) {
  struct Case {
    double in;
    double out;
  };
  const double ulp = std::ldexp(1.0, -39);
  const Case cases[] = {
      {1.0 + ulp / 2, 1.0 + ulp},                // a half rounds away from zero
      {-(1.0 + ulp / 2), -(1.0 + ulp)},
      {1.0 + ulp / 4, 1.0},                      // below a half is dropped
      {2.0 - ulp / 4, 2.0},                      // a carry into the exponent
      {0.1, std::ldexp(std::round(std::ldexp(0.1, 43)), -43)},  // 0.1 to 40 significant bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const auto r = Real6::fromDouble(c.in);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->toDouble(), c.out);
  }
}

TEST(Real6, ZeroTinyAndOverflow) {
  const Bytes zeroExponent = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(Real6::fromBytes(zeroExponent.data()).toDouble(), 0.0);
  EXPECT_EQ(Real6::fromDouble(1e-40)->bytes(), Bytes{});
  EXPECT_EQ(Real6::fromDouble(std::ldexp(1.0, -129))->bytes(), Bytes{});
  EXPECT_EQ(Real6::fromDouble(-0.0)->bytes(), Bytes{});
  EXPECT_EQ(Real6::fromDouble(5e-324)->bytes(), Bytes{});  // a subnormal double
  EXPECT_FALSE(Real6::fromDouble(1e39).has_value());
  EXPECT_FALSE(Real6::fromDouble(-1e39).has_value());
  EXPECT_FALSE(Real6::fromDouble(std::ldexp(1.0, 127)).has_value());
  EXPECT_FALSE(Real6::fromDouble(INFINITY).has_value());
  EXPECT_FALSE(Real6::fromDouble(NAN).has_value());
  // Just below 2^127 rounds up to 2^127, which no longer fits.
  EXPECT_FALSE(Real6::fromDouble(std::nextafter(std::ldexp(1.0, 127), 0.0)).has_value());
}

TEST(Real6, EveryStoredValueReadsAndWritesBackByteForByte) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    Bytes b;
    const uint64_t bits = rng();
    for (int k = 0; k < 6; ++k) b[static_cast<size_t>(k)] = static_cast<uint8_t>(bits >> (8 * k));
    if (b[0] == 0) b = Bytes{};  // zero has one encoding when written
    const double v = Real6::fromBytes(b.data()).toDouble();
    const auto again = Real6::fromDouble(v);
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->bytes(), b) << "value " << v;
  }
}

TEST(SafeRound, HalvesToEvenAndSaturation) {
  struct Case {
    double in;
    int32_t out;
  };
  const Case cases[] = {
      {2147483646.6, 2147483647}, {2147483647.0, 2147483647}, {-3e9, -2147483647}, {3e9, 2147483647},
      {-2147483647.0, -2147483647}, {-2147483648.0, -2147483647}, {2.5, 2},  {3.5, 4},
      {-2.5, -2},   {-3.5, -4},     {0.5, 0},        {1.5, 2},        {-0.4, 0}, {1e300, 2147483647},
      {INFINITY, 2147483647},       {-INFINITY, -2147483647},         {NAN, -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeRound(c.in), c.out) << c.in;
}

TEST_F(EngineTest, SafeRoundDblFlagsWhatDoesNotFit) {
  EXPECT_EQ(SafeRoundDbl(2.5), 2);
  EXPECT_EQ(SafeRoundDbl(-7.5), -8);
  EXPECT_FALSE(eng().EngineError);
  EXPECT_EQ(SafeRoundDbl(1e10), 1);
  EXPECT_TRUE(eng().EngineError);
  eng().EngineError = false;
  EXPECT_EQ(SafeRoundDbl(NAN), 1);
  EXPECT_TRUE(eng().EngineError);
}

double rad(double deg) { return deg * std::numbers::pi / 180.0; }

// The whole degree 0..180 whose cosine equals that of a.
int folded(int64_t a) {
  a %= 360;
  if (a < 0) a += 360;
  return static_cast<int>(a > 180 ? 360 - a : a);
}

TEST_F(EngineTest, CosDegAndSinDegAtEveryWholeDegree) {
  for (int a = -1080; a <= 1080; ++a) {
    SCOPED_TRACE(a);
    // The table holds even degrees; an odd degree takes the even degree below (folded).
    const int even = folded(a) / 2 * 2;
    EXPECT_NEAR(CosDeg(a), std::cos(rad(even)), 1e-11);
    EXPECT_NEAR(CosDeg(a), std::cos(rad(a)), std::sin(rad(1)) + 1e-11);
    EXPECT_NEAR(SinDeg(a), std::sin(rad(a)), std::sin(rad(1)) + 1e-11);
    if ((a - 90) % 2 == 0) {
      EXPECT_NEAR(SinDeg(a), std::sin(rad(a)), 1e-11);
    }
  }
}

TEST_F(EngineTest, CosDegAndSinDegStayInTheTableForAnyAngle) {
  const int32_t angles[] = {INT_MAX, INT_MIN, INT_MIN + 1, -361, -721, 100000, -100000, 450, -270};
  for (int32_t a : angles) {
    SCOPED_TRACE(a);
    EXPECT_NEAR(CosDeg(a), std::cos(rad(folded(a) / 2 * 2)), 1e-11);
    EXPECT_NEAR(SinDeg(a), std::cos(rad(folded(int64_t{a} - 90) / 2 * 2)), 1e-11);
  }
  EXPECT_EQ(CosDeg(361), 1.0);
  EXPECT_EQ(CosDeg(1), 1.0);
  EXPECT_NEAR(CosDeg(-90), 0.0, 1e-12);
  EXPECT_EQ(SinDeg(90), 1.0);
}

TEST_F(EngineTest, TangentTable) {
  const auto& t = eng().trig.TanTable;
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[45], 102);
  EXPECT_EQ(t[89], 11459);
  for (int i = 0; i < 90; ++i) {
    EXPECT_EQ(t[static_cast<size_t>(i)], std::lround(100.0 * std::tan(rad(i + 0.5)))) << i;
    if (i > 0) {
      EXPECT_GT(t[static_cast<size_t>(i)], t[static_cast<size_t>(i - 1)]) << i;
    }
  }
}

TEST_F(EngineTest, SearchTanTable) {
  const auto& t = eng().trig.TanTable;
  EXPECT_EQ(SearchTanTable(t[30], 0, 89), 30);
  EXPECT_EQ(SearchTanTable(0, 0, 89), 0);
  EXPECT_EQ(SearchTanTable(t[30] + 1, 0, 89), -31);
  EXPECT_EQ(SearchTanTable(100000, 0, 89), -90);
}

TEST_F(EngineTest, HeadingOfExamples) {
  struct Case {
    double dx, dy, h;
  };
  const Case cases[] = {{1, 1, 45},   {-1, 1, 135}, {-1, -1, 225},     {1, -1, 315},
                        {1, 0, 0},    {1, -0.0001, 360}, {0, 0, -90}, {0, 5, 90},
                        {0, -5, -90}, {1, 500, 90}, {-1, 0, 180},      {1e-300, 1e300, 90}};
  for (const auto& c : cases) EXPECT_EQ(HeadingOf(c.dx, c.dy), c.h) << c.dx << "," << c.dy;
}

TEST_F(EngineTest, HeadingOfEveryWholeDegreeIsWithinOneDegree) {
  for (int a = 0; a < 360; ++a) {
    const double h = HeadingOf(1000 * std::cos(rad(a)), 1000 * std::sin(rad(a)));
    double d = std::fabs(h - a);
    if (d > 180) d = 360 - d;
    EXPECT_LE(d, 1.0) << a << " gave " << h;
  }
}

TEST_F(EngineTest, Real6Geometry) {
  EXPECT_NEAR(DegToRad6(180), std::numbers::pi, 1e-11);
  EXPECT_NEAR(SqrtAbs6(-16), 4, 1e-12);
  for (double x = -1.0; x <= 1.0; x += 1.0 / 64) {
    EXPECT_NEAR(ArcSin6(x), std::asin(x), 1e-9) << x;
    EXPECT_NEAR(ArcCos6(x), std::acos(x), 1e-9) << x;
  }
  // A rounding excess above 1 gives an angle near the limit instead of failing.
  EXPECT_NEAR(ArcSin6(1.0 + 1e-12), std::numbers::pi / 2, 1e-5);
  EXPECT_NEAR(ArcCos6(1.0 + 1e-12), 0.0, 1e-5);
  double a = 1, b = 2;
  SwapReal6(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

}  // namespace
}  // namespace mapengine::test
