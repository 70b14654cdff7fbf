// The standard font object of a control's Font property: properties by DISPID and by name, bad
// values refused with a reason, changes reported, and the font a device context draws with.
#include "platform/comlite/fontobject.h"

#include <gtest/gtest.h>

#include "platform/comlite/errorinfo.h"

using namespace comlite;

namespace {

std::string errorText() {
  auto info = takeErrorInfo();
  return info ? info->description : std::string();
}

TEST(FontObject, PropertiesReadAndWriteByDispIdAndByName) {
  auto font = makeObject<FontObject>();
  std::vector<DispId> changes;
  font->setOnChange([&](DispId id) { changes.push_back(id); });
  Variant v;
  ASSERT_EQ(getProperty(font.get(), FontObject::kName, v), hresult::ok);
  EXPECT_EQ(v.str(), "MS Sans Serif");
  ASSERT_EQ(getProperty(font.get(), FontObject::kSize, v), hresult::ok);
  EXPECT_EQ(v.currencyScaled(), 82500);

  ASSERT_EQ(putProperty(font.get(), FontObject::kName, Variant("Arial")), hresult::ok);
  ASSERT_EQ(invokeByName(font.get(), "size", kInvokePropPut, {Variant::currency(120000)}, nullptr), hresult::ok);
  ASSERT_EQ(invokeByName(font.get(), "Italic", kInvokePropPut, {Variant(true)}, nullptr), hresult::ok);
  EXPECT_EQ(font->description().name, "Arial");
  EXPECT_DOUBLE_EQ(font->points(), 12.0);
  EXPECT_TRUE(font->description().italic);
  EXPECT_EQ(changes, (std::vector<DispId>{FontObject::kName, FontObject::kSize, FontObject::kItalic}));

  // Bold and the weight follow each other.
  changes.clear();
  ASSERT_EQ(putProperty(font.get(), FontObject::kBold, Variant(true)), hresult::ok);
  ASSERT_EQ(getProperty(font.get(), FontObject::kWeight, v), hresult::ok);
  EXPECT_EQ(v.integer(), 700);
  ASSERT_EQ(putProperty(font.get(), FontObject::kWeight, Variant::i2(300)), hresult::ok);
  ASSERT_EQ(getProperty(font.get(), FontObject::kBold, v), hresult::ok);
  EXPECT_FALSE(v.boolean());
  EXPECT_EQ(changes, (std::vector<DispId>{FontObject::kBold, FontObject::kWeight, FontObject::kWeight,
                                          FontObject::kBold}));
  // Writing the value a property has is no change.
  changes.clear();
  ASSERT_EQ(putProperty(font.get(), FontObject::kName, Variant("Arial")), hresult::ok);
  EXPECT_TRUE(changes.empty());
}

TEST(FontObject, BadValuesAreRefusedWithAReasonAndChangeNothing) {
  auto font = makeObject<FontObject>();
  struct Case {
    DispId id;
    Variant value;
    const char* says;
  };
  const Case cases[] = {
      {FontObject::kName, Variant(""), "1 to 31 characters"},
      {FontObject::kName, Variant(std::string(32, 'x')), "1 to 31 characters"},
      {FontObject::kSize, Variant::currency(0), "more than 0"},
      {FontObject::kSize, Variant::currency(-10000), "more than 0"},
      {FontObject::kSize, Variant::currency(3001LL * 10000), "at most 3000"},
      {FontObject::kWeight, Variant::i2(0), "1 to 1000"},
      {FontObject::kWeight, Variant::i2(1001), "1 to 1000"},
      {FontObject::kCharset, Variant::i2(256), "0 to 255"},
  };
  const FontObject::Description before = font->description();
  for (const Case& c : cases) {
    EXPECT_EQ(putProperty(font.get(), c.id, c.value), hresult::invalidArgument) << c.says;
    EXPECT_NE(errorText().find(c.says), std::string::npos) << c.says;
  }
  EXPECT_EQ(font->description(), before);
}

TEST(FontObject, TheDrawingFontHasTheEmHeightOfItsPointsOnTheDevice) {
  struct Case {
    int64_t scaled;
    int ppi;
    int height;
  };
  for (const Case& c : {Case{82500, 96, -11}, Case{120000, 96, -16}, Case{100000, 300, -42}, Case{10, 96, -1}}) {
    FontObject::Description d;
    d.sizeScaled = c.scaled;
    d.weight = 700;
    d.underline = true;
    FontObject f(d);
    const platform::Font logical = f.toFont(c.ppi);
    EXPECT_EQ(logical.height, c.height) << c.scaled << " at " << c.ppi;
    EXPECT_EQ(logical.face, "MS Sans Serif");
    EXPECT_EQ(logical.weight, 700);
    EXPECT_TRUE(logical.underline);
  }
  platform::Font arial;
  arial.face = "Arial";
  arial.height = -16;
  arial.italic = true;
  const FontObject::Description back = FontObject::fromFont(arial, 96);
  EXPECT_EQ(back.name, "Arial");
  EXPECT_EQ(back.sizeScaled, 120000);
  EXPECT_TRUE(back.italic);
  EXPECT_EQ(FontObject(back).toQFont().pointSizeF(), 12.0);
}

}  // namespace
