#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace platform;

// Runs the body under a comma-decimal locale (the set-up script installs de_DE.UTF-8).
class CommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, FormatUsesPointWhateverTheLocale) {
  EXPECT_EQ(cformat("%.6f", 37.5), "37.500000");
  EXPECT_EQ(cformat("%f", -400.0), "-400.000000");
  EXPECT_EQ(cformat("%d,%02d", 5, 7), "5,07");
  EXPECT_EQ(cformat("%s", std::string(600, 'x').c_str()).size(), 600u);
}

TEST_F(CommaLocale, ParseAcceptsOnlyWholeNumbers) {
  EXPECT_EQ(parseDouble("0.08"), 0.08);
  EXPECT_EQ(parseDouble(" -122.5 "), -122.5);
  EXPECT_EQ(parseDouble("+3"), 3.0);
  EXPECT_FALSE(parseDouble("0,08"));
  EXPECT_FALSE(parseDouble(""));
  EXPECT_FALSE(parseDouble("1e999"));
  EXPECT_FALSE(parseDouble("nan"));
  EXPECT_EQ(parseInt("9600"), 9600);
  EXPECT_FALSE(parseInt("96x"));
  EXPECT_DOUBLE_EQ(leadingDouble("12.5km"), 12.5);
  EXPECT_DOUBLE_EQ(leadingDouble("-0.5"), -0.5);
  EXPECT_DOUBLE_EQ(leadingDouble("abc"), 0.0);
  EXPECT_EQ(leadingInt("42,1"), 42);
}

TEST_F(CommaLocale, DegreesMinutes) {
  struct Case {
    const char* text;
    double degrees;
  } good[] = {{"4807.038", 48.1173}, {"01131.000", 11.516666666666667}, {"0000.0000", 0.0},
              {"0930.5", 9.508333333333333}, {"12200.00", 122.0}, {"3745", 37.75}};
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    auto v = parseDegreesMinutes(c.text);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, c.degrees, 1e-12);
  }
  for (const char* bad : {"", "4860.000", "48a7.0", "07", "48.07.0", "-4807.0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseDegreesMinutes(bad));
  }
  EXPECT_EQ(formatDegreesMinutes(48.1173, 2, 3), "4807.038");
  EXPECT_EQ(formatDegreesMinutes(-122.25, 3, 4), "12215.0000");
  EXPECT_EQ(formatDegreesMinutes(9.99999999, 2, 4), "1000.0000");  // minutes round up into a degree
}
