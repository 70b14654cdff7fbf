#pragma once
// Feature classes: the census feature class codes (CFCC) behind feature codes 41..231, the default
// map from feature codes to the renderer's classes, the class names and style words of the named
// classes, and the landmark classes and colours. The tables are process-wide and shared by every
// map control; `featureClasses()` reaches them.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

// One drawing style of a class: colour codes, fill, line style; the renderer computes the last two
// per pass.
struct ClassStyle {
  uint16_t Style = 0;      // low byte line colour code, high byte second colour code
  uint32_t FillColor = 0;  // COLORREF
  int16_t Kind = 0;
  uint8_t CasingOn = 0;
  uint8_t SolidPen = 0;
};

struct FeatureClasses {
  static constexpr int kNamedClasses = 33;  // names 0..32
  static constexpr int kFirstCensusCode = 41;
  static constexpr int kLastCensusCode = 231;

  std::array<uint8_t, 256> FeatureClass{};  // feature code -> class 0..40
  std::array<ClassStyle, 256> ClassStyles{};
  std::array<ShortStr, kNamedClasses> ClassNames{};  // capacity 25, set with at most 20
  int32_t ClassCount = 29;
  // Called by InitFeatureClasses after the map is set: the renderer sets its street-name font.
  std::function<void()> onInitFeatureClasses;
};

FeatureClasses& featureClasses();

class Engine;
// Unit "Startup": the class names and style words and the neutral view.
void StartupUnitStart(Engine& e);

// The census code ("A41", "H80", "X00") of a feature code 41..231; empty for other codes.
std::string_view CfccOfCode(int code);
// The feature code of a census code, 0 when the table has none.
int CodeOfCfcc(std::string_view cfcc);

// Sets the default feature-class map (and lets the renderer set its street-name font).
void InitFeatureClasses();
// The unit start of the start-up defaults: class names, style words, count, neutral view.
void InitClassDefaults();
void SetClassDefault(int classIndex, std::string_view name, uint16_t styleWord);
// The current view gets 0, 0, 1, 1 with scales and aspect 1; its sizes stay.
void ResetView();

// Landmark type t (1..72) -> landmark class 1..10; 0 for other t.
uint8_t LandmarkTypeClass(int type);
// Landmark class 0..11 -> colour byte (low four bits index the basic colours).
uint8_t LandmarkColor(int landmarkClass);
// The basic colour index of landmark type t.
int LandmarkTypeColorIndex(int type);

}  // namespace mapengine
