#pragma once
// Stored map names to plain text, the mixed-case display form, the search form of street names,
// the phonetic key of fuzzy street search, city-and-state query keys and wildcard masks. All are
// pure functions of their arguments and the engine's name tables.
#include <string>
#include <string_view>

#include "mapcontrol/engine/nametables.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

ShortStr ExpandName(const ShortStr& s);              // pair codes; at most 128 characters
ShortStr ExpandName(const ShortStr& s, const NameTables& t);
// The stored form that ExpandName turns back into `text`: letter pairs of the pair table become
// their codes, bytes 127..255 are escaped with 127. May be longer than 255 bytes; writers check.
std::string CompressName(std::string_view text);
std::string CompressName(std::string_view text, const NameTables& t);
void ExpandNameCodes(ShortStr& s);                   // word codes 0..31; at most 80
void ExpandNameCodes(ShortStr& s, const NameTables& t);
ShortStr ExpandNameCodes2(const ShortStr& s);        // word codes 129..200; at most 255
ShortStr ExpandNameCodes2(const ShortStr& s, const NameTables& t);
void InsertAt(const ShortStr& text, ShortStr& s, int max, int pos);
ShortStr ProperCase(const ShortStr& s);
ShortStr NormalizeStreetName(const ShortStr& s);
ShortStr ExpandDirPrefix(const ShortStr& s);
ShortStr NormalizeDirection(const ShortStr& s);
void SoundexKey(ShortStr& s);
void ParseCityState(const ShortStr& query, bool useLetters, ShortStr& name, int nameMax, ShortStr& state,
                    int stateMax);
ShortStr MaskName(const ShortStr& name, const ShortStr& pattern);

}  // namespace mapengine
