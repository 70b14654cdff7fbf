#pragma once
// The searches of the Point Locator, apart from its window. Each tab's search gives candidate
// rows of seven TAB-separated fields:
//
//   field  address hit        place hit   ZIP hit     phone hit               coordinates
//   1      street name
//   2      city               place name  place name  place name              coordinate text
//   3      house-number range
//   4      state code         state code  state code  state code
//   5      ZIP                            area code   ZIP
//   6                                     ZIP         "(" area ") " exchange
//   7      longitude "," latitude in decimal degrees (the coordinate text on the Lon/Lat tab)
//
// and the chosen row goes to the map object's Result reordered (`ReorderedResult`) so that for
// every kind field 1 is the range, 2 the street, 3 the city or place, 4 the state, 5 the ZIP,
// 6 the extra item and 7 the position. A list of the single row "!" means no candidates.
#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::ShortStr;

inline constexpr const char* kNoCandidates = "!";

// A house number as typed: spaces removed; digits only is the value; otherwise the digits are
// the number and each other character c at position p (1-based) makes the grid code
// (position of c in "NSEW", 1-based) x 10 + p, the last one winning; value = grid x 400000 + number.
int32_t ReadGridHouseNumber(const ShortStr& text);

// "# street,city,state zip" or "# street,city,state,zip", upper-cased and split.
struct AddressParts {
  ShortStr street;  // normalised, the house number taken off
  ShortStr city;
  ShortStr state;
  ShortStr zip;
  int32_t house = 0;
  ShortStr streetPart;  // the street as typed (upper case, trimmed), before normalising
};
AddressParts ParseAddressText(const ShortStr& text);

// Whether a range text ("a - b", or a single number) holds a house number (both read as typed
// numbers, so grid addresses compare alike).
bool RangeHolds(const ShortStr& range, int32_t house);
// Keeps the address candidates whose street holds the street part (spaces aside) and, when some
// range holds the house number, only those.
void FilterAddressCandidates(std::vector<ShortStr>& rows, const ShortStr& street, int32_t house);

// The candidates of each tab from the rows the searches report.
ShortStr StreetHitCandidate(const ShortStr& findRow);  // FindStreets: name, city, range, state, ZIP, lon, lat, miles
ShortStr PlaceCandidate(const ShortStr& cityRow);      // ListCities: name, state, lon, lat
ShortStr ZipCandidate(const ShortStr& zipRow);         // ListZipCodes: ZIP, place, state, area code, lon, lat
ShortStr PhoneCandidate(const ShortStr& phoneRow);     // FindAreaCodeExchange: AAAEEE, place, state, ZIP, lon, lat

// The searches (through the map object's handlers, swapped for a collector for their time).
std::vector<ShortStr> SearchAddress(const ShortStr& text);
std::vector<ShortStr> SearchPlace(const ShortStr& text);
std::vector<ShortStr> SearchZip(const ShortStr& text);
// The phone tab's masked text "( AAA )  EEE - NNNN": the area code and the exchange.
std::vector<ShortStr> SearchPhone(const ShortStr& maskedText);
// The Lon/Lat tab: the typed pair (latitude first when `coords` is CdLatLon) as the row whose
// fields 2 and 7 are "lon,lat" in decimal degrees with four decimals; false when it does not parse.
bool LonLatCandidate(const ShortStr& text, int32_t coords, ShortStr& row);

// The place pattern of the Place tab: "name,state" -> "name*,state", a name alone -> "name*,*".
ShortStr PlacePattern(const ShortStr& text);

// The row as it goes to Result: fields 3,1,2,4,5,6,7 (3,1,2,4,6,5,7 on the Zip tab).
ShortStr ReorderedResult(const ShortStr& row, bool zipTab);
// The text a candidate row shows in the list.
ShortStr CandidateText(const ShortStr& row);

// The TAB-separated fields of a row, numbered from 1 (empty past the end).
std::string RowField(const ShortStr& row, int n);

}  // namespace mapsearch
