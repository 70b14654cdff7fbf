// The built-in name tables and the feature-class defaults.
#include <cstring>

#include "loadfixture.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/viewport.h"

using namespace mapengine;

namespace {

std::span<const uint8_t> bytes(const char* s) { return {reinterpret_cast<const uint8_t*>(s), std::strlen(s)}; }

class NameTablesTest : public LoadFixture {};

TEST_F(NameTablesTest, TablesAreLoadedAtEngineStart) {
  const NameTableSet& t = nameTableSet();
  ASSERT_EQ(t.FeatureNames.size(), 191u);
  EXPECT_EQ(t.FeatureNames.front(), "A00   Road, major and minor categories unknown");
  EXPECT_EQ(t.FeatureNames.back(), "X00   Feature not yet classified");
  ASSERT_EQ(t.PlaceTypeNames.size(), 48u);
  EXPECT_EQ(PlaceTypeName(1), "Landmark");
  EXPECT_EQ(PlaceTypeName(48), "P.O.Box ZIPCode");
  ASSERT_EQ(t.LandmarkTypeNames.size(), 70u);
  int offered = 0;
  for (const ShortStr& n : t.LandmarkTypeNames) offered += n == "*" ? 0 : 1;
  EXPECT_EQ(offered, 36);
  EXPECT_EQ(LandmarkTypeName(1), "*");  // airport is not offered
  EXPECT_EQ(LandmarkTypeName(16), "cemetery");
  EXPECT_EQ(LandmarkTypeName(70), "woods");
  // Every description starts with the code of its feature code.
  for (int code = 41; code <= 231; ++code)
    EXPECT_EQ(FeatureNameOfCode(code).view().substr(0, 6), std::string(CfccOfCode(code)) + "   ") << code;
  engine().stop();
  EXPECT_TRUE(nameTableSet().FeatureNames.empty());
  engine().start();
  EXPECT_EQ(nameTableSet().FeatureNames.size(), 191u);
}

TEST_F(NameTablesTest, TableReadersCutAndSkip) {
  const auto t = ParseDollarTable(bytes("ab$$cdef$ghij*kl$"), 3);
  ASSERT_EQ(t.size(), 2u);  // the empty entry is dropped, and so is one that "*" ends before its "$"
  EXPECT_EQ(t[0], "ab");
  EXPECT_EQ(t[1], "cde");
  EXPECT_TRUE(ParseDollarTable(bytes("*a$"), 40).empty());
  const auto l = ParseLandmarkNames(bytes("bay\r\n\n\nairport\nbeachcombersparadiseislands\n"));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "bay");
  EXPECT_EQ(l[1], "*");
  EXPECT_EQ(l[2], "*");  // cut to 20 characters, and no type of that name is offered
  std::string many;
  for (int i = 0; i < 80; ++i) many += "park\n";
  EXPECT_EQ(ParseLandmarkNames(bytes(many.c_str())).size(), 70u);
}

TEST_F(NameTablesTest, CensusCodesAndDefaultClasses) {
  EXPECT_EQ(CfccOfCode(41), "A00");
  EXPECT_EQ(CfccOfCode(99), "A73");
  EXPECT_EQ(CfccOfCode(100), "B00");
  EXPECT_EQ(CfccOfCode(229), "H80");
  EXPECT_EQ(CfccOfCode(231), "X00");
  EXPECT_EQ(CfccOfCode(40), "");
  EXPECT_EQ(CfccOfCode(232), "");
  EXPECT_EQ(CodeOfCfcc("a41"), 78);
  EXPECT_EQ(CodeOfCfcc("A09"), 0);
  InitFeatureClasses();
  const auto& fc = featureClasses().FeatureClass;
  const std::pair<int, int> classes[] = {{7, 7},    {41, 13},  {55, 9},   {60, 10},  {69, 11},  {74, 12},
                                         {78, 14},  {93, 13},  {105, 17}, {121, 18}, {170, 19}, {177, 20},
                                         {190, 21}, {205, 24}, {214, 23}, {225, 24}, {231, 26}, {240, 0}};
  for (auto [code, cls] : classes) EXPECT_EQ(fc[size_t(code)], cls) << code;
}

TEST_F(NameTablesTest, ClassDefaults) {
  const FeatureClasses& f = featureClasses();
  EXPECT_EQ(f.ClassNames[20], "Vegatation");
  for (int c = 30; c <= 32; ++c) EXPECT_EQ(f.ClassNames[size_t(c)], "Undefined");
  EXPECT_EQ(f.ClassCount, 29);
  EXPECT_EQ(f.ClassStyles[9].Style, 519);
  EXPECT_EQ(f.ClassStyles[9].Style & 0xFF, 7);
  EXPECT_EQ(f.ClassStyles[9].Style >> 8, 2);
  EXPECT_EQ(f.ClassStyles[28].Style, 268);
  SetClassDefault(3, "A name of more than twenty characters", 5);
  EXPECT_EQ(f.ClassNames[3], "A name of more than ");
  EXPECT_EQ(LandmarkTypeClass(16), 5);
  EXPECT_EQ(LandmarkTypeColorIndex(16), 8);
  EXPECT_EQ(LandmarkTypeClass(58), 7);
  EXPECT_EQ(LandmarkTypeColorIndex(58), 4);
  EXPECT_EQ(LandmarkTypeClass(72), 2) << "woods go with the forests";
  EXPECT_EQ(LandmarkTypeClass(73), 0);
  TViewRec& v = CurView();
  v.DrawWidth = 640;
  v.ScaleX = 3;
  ResetView();
  EXPECT_EQ(v.Right, 1);
  EXPECT_EQ(v.ScaleX, 1.0);
  EXPECT_EQ(v.DrawWidth, 640);
}

}  // namespace
