#pragma once
// The three name tables that the control carries as built-in resources: "names" (the census
// feature class codes with their descriptions), "Ldesc" (place and landmark type descriptions)
// and "lnames" (landmark type names, the types not offered marked "*"). The configuration unit
// loads them at engine start and frees them at stop.
#include <span>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

struct NameTableSet {
  std::vector<ShortStr> FeatureNames;       // 191 entries of at most 140 characters
  std::vector<ShortStr> PlaceTypeNames;     // 48 entries of at most 40
  std::vector<ShortStr> LandmarkTypeNames;  // 70 entries of at most 20
};

NameTableSet& nameTableSet();

// The bytes of a built-in name table resource ("names", "Ldesc", "lnames"); empty for others.
std::span<const uint8_t> NameTableResource(std::string_view name);

// "$" after each entry, "*" ends the table; empty entries are dropped; entries cut to maxLen.
std::vector<ShortStr> ParseDollarTable(std::span<const uint8_t> bytes, int maxLen);
// LF after each entry (empty lines skipped, CR dropped); at most 70 entries; entries cut to 20;
// every type but the 36 offered becomes "*".
std::vector<ShortStr> ParseLandmarkNames(std::span<const uint8_t> bytes);

void LoadFeatureNames();
void LoadPlaceTypeNames();
void LoadLandmarkTypeNames();
void LoadNameTables();
void FreeNameTables();

// Entry n (1-based) of a table, empty when absent.
ShortStr FeatureNameOfCode(int featureCode);  // codes 41..231
ShortStr PlaceTypeName(int n);
ShortStr LandmarkTypeName(int n);

}  // namespace mapengine
