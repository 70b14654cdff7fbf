#include "mapcontrol/engine/featureclass.h"

#include <cctype>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

// The census codes of feature codes 41..231, in code order: each run is a letter, a first and a
// last number.
struct CfccRun {
  char letter;
  int first, last;
};
constexpr CfccRun kCfccRuns[] = {
    {'A', 0, 8},   {'A', 10, 18}, {'A', 20, 28}, {'A', 30, 38}, {'A', 40, 48}, {'A', 50, 53}, {'A', 60, 65},
    {'A', 70, 73}, {'B', 0, 3},   {'B', 10, 13}, {'B', 20, 23}, {'B', 30, 33}, {'B', 40, 40}, {'B', 50, 52},
    {'C', 0, 0},   {'C', 10, 10}, {'C', 20, 20}, {'C', 30, 31}, {'D', 0, 0},   {'D', 10, 10}, {'D', 20, 37},
    {'D', 40, 44}, {'D', 50, 55}, {'D', 60, 66}, {'D', 70, 71}, {'D', 80, 85}, {'D', 90, 91}, {'E', 0, 0},
    {'E', 10, 10}, {'E', 20, 22}, {'F', 0, 0},   {'F', 10, 15}, {'F', 20, 25}, {'F', 30, 30}, {'F', 40, 40},
    {'F', 50, 50}, {'F', 60, 60}, {'F', 70, 74}, {'F', 80, 82}, {'H', 0, 2},   {'H', 10, 13}, {'H', 20, 22},
    {'H', 30, 32}, {'H', 40, 42}, {'H', 50, 51}, {'H', 53, 53}, {'H', 60, 60}, {'H', 70, 75}, {'H', 80, 81},
    {'X', 0, 0},
};

struct CfccTable {
  std::array<std::array<char, 4>, 256> codes{};  // 3 characters and a zero
  CfccTable() {
    int code = FeatureClasses::kFirstCensusCode;
    for (const CfccRun& r : kCfccRuns) {
      for (int n = r.first; n <= r.last; ++n, ++code) {
        auto& c = codes[size_t(code)];
        c[0] = r.letter;
        c[1] = char('0' + n / 10);
        c[2] = char('0' + n % 10);
        c[3] = 0;
      }
    }
  }
};

const CfccTable& cfccTable() {
  static const CfccTable t;
  return t;
}

struct ClassRange {
  int first, last, cls;
};
constexpr ClassRange kDefaultClasses[] = {
    {41, 49, 13},   {50, 58, 9},    {59, 67, 10},   {68, 73, 11},   {74, 76, 12},   {77, 81, 14},
    {82, 99, 13},   {100, 119, 17}, {120, 124, 18}, {125, 172, 19}, {173, 177, 20}, {178, 202, 21},
    {203, 204, 23}, {205, 205, 24}, {206, 207, 23}, {208, 208, 24}, {209, 211, 23}, {212, 212, 24},
    {213, 214, 23}, {215, 215, 24}, {216, 217, 23}, {218, 218, 24}, {219, 224, 23}, {225, 225, 24},
    {226, 230, 23}, {231, 231, 26},
};

struct ClassDefault {
  const char* name;
  uint16_t style;
};
constexpr ClassDefault kClassDefaults[30] = {
    {"Country", 2},         {"State Bdry", 3},    {"State Interior", 15}, {"I-State Shield", 0},
    {"Major City", 0},      {"County Bdry", 0},   {"MCD Bdry", 7},        {"Place Bdry", 15},
    {"MCD Interior", 15},   {"Highway:", 519},    {"Highway: US", 1031},  {"Roads: Cnty", 4},
    {"Roads: State", 4},    {"Roads:", 4},        {"Streets", 4},         {"Landmark", 15},
    {"Place Name", 8},      {"Railroads", 0},     {"Power Line", 13},     {"Parks", 2},
    {"Vegatation", 6},      {"Non-Visible", 8},   {"Industrial", 8},      {"Hydro", 1},
    {"IHydro", 9},          {"Ocean Blocks", 9},  {"Small Islands", 14},  {"Built-Up Areas", 3},
    {"Interstates", 268},   {"Major Islands", 14},
};

// Types 71 ("well") and 72 ("woods") follow "spring" and "forest".
constexpr uint8_t kLandmarkTypeClass[72] = {
    8, 10, 2, 1, 1, 1, 1, 2, 2, 1,  9, 9, 1, 1, 10, 5, 1, 4, 9, 10, 10, 8, 1, 2, 1, 1, 2, 2, 10, 1,
    1, 1,  1, 10, 6, 2, 1, 1, 10, 1, 8, 1, 2, 3, 3, 10, 2, 10, 10, 2, 9, 10, 1, 2, 1, 10, 10, 7, 1, 2,
    1, 1,  10, 1, 9, 8, 8, 2, 3, 2, 10, 2,
};
constexpr uint8_t kLandmarkColors[12] = {0, 1, 2, 0, 13, 8, 12, 4, 5, 7, 6, 0};


}  // namespace

FeatureClasses& featureClasses() { return engine().classes(); }

void StartupUnitStart(Engine&) { InitClassDefaults(); }

std::string_view CfccOfCode(int code) {
  if (code < FeatureClasses::kFirstCensusCode || code > FeatureClasses::kLastCensusCode) return {};
  return std::string_view(cfccTable().codes[size_t(code)].data(), 3);
}

int CodeOfCfcc(std::string_view cfcc) {
  if (cfcc.size() != 3) return 0;
  const std::string upper{char(std::toupper(static_cast<unsigned char>(cfcc[0]))), cfcc[1], cfcc[2]};
  for (int c = FeatureClasses::kFirstCensusCode; c <= FeatureClasses::kLastCensusCode; ++c)
    if (CfccOfCode(c) == upper) return c;
  return 0;
}

void InitFeatureClasses() {
  FeatureClasses& f = featureClasses();
  f.FeatureClass.fill(0);
  for (int c = 0; c <= 40; ++c) f.FeatureClass[size_t(c)] = uint8_t(c);
  for (const ClassRange& r : kDefaultClasses)
    for (int c = r.first; c <= r.last; ++c) f.FeatureClass[size_t(c)] = uint8_t(r.cls);
  if (f.onInitFeatureClasses) f.onInitFeatureClasses();
}

void SetClassDefault(int classIndex, std::string_view name, uint16_t styleWord) {
  FeatureClasses& f = featureClasses();
  if (classIndex < 0 || classIndex >= FeatureClasses::kNamedClasses) return;
  f.ClassNames[size_t(classIndex)] = ShortStr(name.substr(0, 20));
  f.ClassStyles[size_t(classIndex)].Style = styleWord;
}

void InitClassDefaults() {
  FeatureClasses& f = featureClasses();
  for (ShortStr& n : f.ClassNames) n = "Undefined";
  for (int c = 0; c < 30; ++c) SetClassDefault(c, kClassDefaults[c].name, kClassDefaults[c].style);
  f.ClassCount = 29;
  ResetView();
}

void ResetView() {
  TViewRec& v = CurView();
  v.Left = v.Bottom = 0;
  v.Right = v.Top = 1;
  v.ScaleX = v.ScaleY = v.Aspect = 1.0;
}

uint8_t LandmarkTypeClass(int type) { return type >= 1 && type <= 72 ? kLandmarkTypeClass[type - 1] : 0; }

uint8_t LandmarkColor(int landmarkClass) {
  return landmarkClass >= 0 && landmarkClass <= 11 ? kLandmarkColors[landmarkClass] : 0;
}

int LandmarkTypeColorIndex(int type) { return LandmarkColor(LandmarkTypeClass(type)) & 15; }

}  // namespace mapengine
