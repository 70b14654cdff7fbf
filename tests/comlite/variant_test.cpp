#include "platform/comlite/variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace comlite {
void PrintTo(const Variant& v, std::ostream* os) {
  Variant s;
  *os << v.typeText();
  if (!v.isByRef() && succeeded(convert(v, VarType::String, s))) *os << " \"" << s.str() << "\"";
}
}  // namespace comlite

using namespace comlite;

namespace {

struct Case {
  const char* label;
  Variant in;
  VarType to;
  HResult code;
  Variant expected;
};

Case ok(const char* label, Variant in, VarType to, Variant expected) {
  return {label, std::move(in), to, hresult::ok, std::move(expected)};
}
Case bad(const char* label, Variant in, VarType to, HResult code) { return {label, std::move(in), to, code, {}}; }

}  // namespace

TEST(Variant, StandardConversions) {
  const std::vector<Case> cases = {
      // Reals to integers round half to even.
      ok("2.5 to I4", 2.5, VarType::I4, Variant::i4(2)),
      ok("3.5 to I4", 3.5, VarType::I4, Variant::i4(4)),
      ok("-2.5 to I4", -2.5, VarType::I4, Variant::i4(-2)),
      ok("-3.5 to I4", -3.5, VarType::I4, Variant::i4(-4)),
      ok("2.49 to I2", 2.49, VarType::I2, Variant::i2(2)),
      ok("-2147483648.4 to I4", -2147483648.4, VarType::I4, Variant::i4(INT32_MIN)),
      bad("2147483647.5 to I4", 2147483647.5, VarType::I4, hresult::overflow),
      bad("1e19 to I8", 1e19, VarType::I8, hresult::overflow),
      ok("1e19 to UI8", 1e19, VarType::UI8, Variant::ui8(10000000000000000000ull)),
      // Integer ranges.
      ok("255 to UI1", 255, VarType::UI1, Variant::ui1(255)),
      bad("256 to UI1", 256, VarType::UI1, hresult::overflow),
      bad("-1 to UI1", -1, VarType::UI1, hresult::overflow),
      bad("-1 to UI4", -1, VarType::UI4, hresult::overflow),
      bad("40000 to I2", 40000, VarType::I2, hresult::overflow),
      ok("-128 to I1", -128, VarType::I1, Variant::i1(-128)),
      bad("128 to I1", 128, VarType::I1, hresult::overflow),
      bad("UI8 max to I8", Variant::ui8(UINT64_MAX), VarType::I8, hresult::overflow),
      ok("I8 to R8", Variant::i8(1) , VarType::R8, Variant::r8(1)),
      // Texts to numbers, in the C locale.
      ok("' 12 ' to I4", " 12 ", VarType::I4, Variant::i4(12)),
      ok("'12.5' to I4", "12.5", VarType::I4, Variant::i4(12)),
      ok("'13.5' to I4", "13.5", VarType::I4, Variant::i4(14)),
      ok("'1e3' to I4", "1e3", VarType::I4, Variant::i4(1000)),
      ok("'-7' to R8", "-7", VarType::R8, Variant::r8(-7)),
      ok("'3.25' to R8", "3.25", VarType::R8, Variant::r8(3.25)),
      ok("'18446744073709551615' to UI8", "18446744073709551615", VarType::UI8, Variant::ui8(UINT64_MAX)),
      ok("'9007199254740993' to I8 exactly", "9007199254740993", VarType::I8, Variant::i8(9007199254740993LL)),
      bad("'18446744073709551615' to I8", "18446744073709551615", VarType::I8, hresult::overflow),
      bad("'99999999999' to I4", "99999999999", VarType::I4, hresult::overflow),
      bad("'1e400' to R8", "1e400", VarType::R8, hresult::overflow),
      ok("'1e-400' to R8", "1e-400", VarType::R8, Variant::r8(0)),
      bad("'abc' to I4", "abc", VarType::I4, hresult::typeMismatch),
      bad("'' to I4", "", VarType::I4, hresult::typeMismatch),
      bad("'1,5' to R8", "1,5", VarType::R8, hresult::typeMismatch),
      bad("'12abc' to I4", "12abc", VarType::I4, hresult::typeMismatch),
      bad("'nan' to R8", "nan", VarType::R8, hresult::typeMismatch),
      bad("'inf' to R8", "inf", VarType::R8, hresult::typeMismatch),
      bad("'1e39' to R4", "1e39", VarType::R4, hresult::overflow),
      // Numbers to texts.
      ok("0.1 to String", 0.1, VarType::String, Variant("0.1")),
      ok("1e20 to String", 1e20, VarType::String, Variant("1E+20")),
      ok("-42 to String", -42, VarType::String, Variant("-42")),
      ok("R4 0.1 to String", Variant::r4(0.1f), VarType::String, Variant("0.1")),
      ok("I8 to String", Variant::i8(-9007199254740993LL), VarType::String, Variant("-9007199254740993")),
      // Booleans.
      ok("true to I4", true, VarType::I4, Variant::i4(-1)),
      ok("true to String", true, VarType::String, Variant("True")),
      ok("'true' to Bool", "true", VarType::Bool, Variant(true)),
      ok("'FALSE' to Bool", "FALSE", VarType::Bool, Variant(false)),
      ok("'0' to Bool", "0", VarType::Bool, Variant(false)),
      ok("'-1' to Bool", "-1", VarType::Bool, Variant(true)),
      ok("0.5 to Bool", 0.5, VarType::Bool, Variant(true)),
      bad("'yes' to Bool", "yes", VarType::Bool, hresult::typeMismatch),
      // Currency: four decimals, halves to even.
      ok("12.5 to Currency", 12.5, VarType::Currency, Variant::currency(125000)),
      ok("'12.3456' to Currency", "12.3456", VarType::Currency, Variant::currency(123456)),
      ok("7 to Currency", 7, VarType::Currency, Variant::currency(70000)),
      ok("Currency 12.5 to I4", Variant::currency(125000), VarType::I4, Variant::i4(12)),
      ok("Currency 13.5 to I4", Variant::currency(135000), VarType::I4, Variant::i4(14)),
      ok("Currency -12.5 to I4", Variant::currency(-125000), VarType::I4, Variant::i4(-12)),
      ok("Currency to R8", Variant::currency(125000), VarType::R8, Variant::r8(12.5)),
      ok("Currency to String", Variant::currency(-1234500), VarType::String, Variant("-123.45")),
      bad("1e300 to Currency", 1e300, VarType::Currency, hresult::overflow),
      bad("I8 max to Currency", Variant::i8(INT64_MAX), VarType::Currency, hresult::overflow),
      // Dates.
      ok("Date 0 to String", Variant::date(0), VarType::String, Variant("1899-12-30")),
      ok("Date 1.5 to String", Variant::date(1.5), VarType::String, Variant("1899-12-31 12:00:00")),
      ok("Date -1.25 to String", Variant::date(-1.25), VarType::String, Variant("1899-12-29 06:00:00")),
      ok("text to Date", "1899-12-31 12:00", VarType::Date, Variant::date(1.5)),
      ok("text before the zero day to Date", "1899-12-29 06:00:00", VarType::Date, Variant::date(-1.25)),
      ok("Date to R8", Variant::date(45000.25), VarType::R8, Variant::r8(45000.25)),
      bad("text 2026-02-30 to Date", "2026-02-30", VarType::Date, hresult::typeMismatch),
      bad("1e7 to Date", 1e7, VarType::Date, hresult::overflow),
      // A day number past the calendar's years has no text (nor has a number that is none).
      bad("Date 1e80 to String", Variant::date(1e80), VarType::String, hresult::overflow),
      bad("Date -1e7 to String", Variant::date(-1e7), VarType::String, hresult::overflow),
      bad("Date NaN to String", Variant::date(std::nan("")), VarType::String, hresult::overflow),
      // Empty, Null and Error.
      ok("Empty to I4", Variant(), VarType::I4, Variant::i4(0)),
      ok("Empty to String", Variant(), VarType::String, Variant("")),
      ok("Empty to Bool", Variant(), VarType::Bool, Variant(false)),
      ok("Null to Null", Variant::null(), VarType::Null, Variant::null()),
      bad("Null to I4", Variant::null(), VarType::I4, hresult::typeMismatch),
      bad("Null to String", Variant::null(), VarType::String, hresult::typeMismatch),
      bad("Error to I4", Variant::error(hresult::fail), VarType::I4, hresult::typeMismatch),
      bad("I4 to Error", 5, VarType::Error, hresult::typeMismatch),
      bad("I4 to Dispatch", 5, VarType::Dispatch, hresult::typeMismatch),
      ok("to Variant keeps the value", Variant::ui2(7), VarType::Variant, Variant::ui2(7)),
  };
  for (const auto& c : cases) {
    Variant out;
    const HResult h = convert(c.in, c.to, out);
    EXPECT_EQ(h, c.code) << c.label;
    if (c.code == hresult::ok) {
      EXPECT_EQ(out, c.expected) << c.label;
    }
  }
}

TEST(Variant, NumbersFromTextsIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  Variant out;
  EXPECT_EQ(convert(Variant("2.5"), VarType::R8, out), hresult::ok);
  EXPECT_EQ(out.real(), 2.5);
  EXPECT_EQ(convert(Variant(2.5), VarType::String, out), hresult::ok);
  EXPECT_EQ(out.str(), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Variant, TextsAreKeptWhole) {
  const std::string text = "Stra\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC " + std::string(5000, 'x');
  Variant v(text);
  Variant out;
  ASSERT_EQ(convert(v, VarType::String, out), hresult::ok);
  EXPECT_EQ(out.str(), text);
  Variant copy;
  ASSERT_EQ(Variant::ref(&v).dereferenced(copy), hresult::ok);
  EXPECT_EQ(copy.str(), text);
}

TEST(Variant, ReferencesAreCopiedByValue) {
  double d = 2.5;
  Variant inner = Variant::r8(7.25);
  Variant refToRef = Variant::ref(&inner);
  std::string s = "abc";
  int16_t i2 = -3;

  Variant out;
  ASSERT_EQ(Variant::ref(&d).dereferenced(out), hresult::ok);
  EXPECT_EQ(out, Variant::r8(2.5));
  ASSERT_EQ(refToRef.dereferenced(out), hresult::ok);
  EXPECT_EQ(out, Variant::r8(7.25));
  ASSERT_EQ(Variant::ref(&s).dereferenced(out), hresult::ok);
  s = "changed";
  EXPECT_EQ(out.str(), "abc");  // a copy, not a view of the caller's text
  ASSERT_EQ(convert(Variant::ref(&i2), VarType::R8, out), hresult::ok);
  EXPECT_EQ(out, Variant::r8(-3));

  // A by-reference double is found directly or through a referenced variant.
  EXPECT_EQ(Variant::ref(&d).refR8(), &d);
  EXPECT_NE(refToRef.refR8(), nullptr);
  EXPECT_EQ(Variant::ref(&i2).refR8(), nullptr);

  // Writing through a reference converts to the referenced type.
  ASSERT_EQ(Variant::ref(&i2).assignThroughRef(Variant("41.5")), hresult::ok);
  EXPECT_EQ(i2, 42);
  EXPECT_EQ(Variant::ref(&i2).assignThroughRef(Variant(1e6)), hresult::overflow);
  EXPECT_EQ(Variant::ref(static_cast<double*>(nullptr)).dereferenced(out), hresult::badVarType);

  // A chain of references that loops is refused, not followed forever.
  Variant a, b;
  a = Variant::ref(&b);
  b = Variant::ref(&a);
  EXPECT_EQ(a.dereferenced(out), hresult::badVarType);
}

TEST(Variant, RoundHalfEven) {
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(-0.5), 0);
  EXPECT_EQ(roundHalfEven(-1.5), -2);
  EXPECT_EQ(roundHalfEven(2.5000001), 3);
}
