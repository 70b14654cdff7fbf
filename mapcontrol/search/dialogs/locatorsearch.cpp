/*
 * Turns the text typed on a locator tab into candidate rows, and a chosen row into the order that
 * Result uses. Apart from the coordinate tab, a search puts a CollectRows in place, runs an index
 * search that reports through the host's handlers, then reshapes the collected rows into the
 * shared seven-field layout. Address text is parsed beforehand and its rows are filtered
 * afterwards by street and house number. With no current form host nothing is collected, so those
 * searches return no rows.
 */
#include "mapcontrol/search/dialogs/locatorsearch.h"

#include <algorithm>
#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/cityindex.h"
#include "mapcontrol/search/dialogs/formsupport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/fonindex.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/streetsearch.h"
#include "mapcontrol/search/zipindex.h"
#include "platform/core/numbers.h"

namespace mapsearch {

using namespace mapengine;

namespace {

std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An empty item still gets its tab, so the fields after it keep their numbers.
ShortStr join(const std::vector<std::string>& f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) out += '\t';
    out += f[i];
  }
  return ShortStr(out);
}

// Upper case without spaces: the street search matches names that way, and its rows show them in
// mixed case.
std::string noSpaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += UpperChar(c);
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The map object's Find or FindPlace handler replaced by a collector for a scope; the host's own
// is back when the scope ends, whatever way it ends.
class CollectRows {
 public:
  CollectRows() : host_(formHost()) {
    // Without a host there is no handler to replace, and rows simply stays empty.
    if (!host_) return;
    // Both handlers get the same sink, so street rows and place rows land in one list and a caller
    // running two searches must clear it in between. The sink holds `this`, which is why the
    // destructor has to take it out again and why copying is deleted.
    auto sink = [this](const ShortStr& row) { rows.push_back(row); };
    oldFind_ = host_->swapFindSink(sink);
    oldPlace_ = host_->swapFindPlaceSink(sink);
  }
  ~CollectRows() {
    if (!host_) return;
    host_->swapFindSink(oldFind_);
    host_->swapFindPlaceSink(oldPlace_);
  }
  CollectRows(const CollectRows&) = delete;
  CollectRows& operator=(const CollectRows&) = delete;
  std::vector<ShortStr> rows;

 private:
  MapFormHost* host_;
  MapFormHost::ResultSink oldFind_, oldPlace_;
};

}  // namespace

std::string RowField(const ShortStr& row, int n) {
  const std::vector<std::string> f = splitFields(row.view());
  return n >= 1 && n <= int(f.size()) ? f[size_t(n - 1)] : std::string();
}

// For example, "N123" has N at position 1, so the grid code is 1 x 10 + 1 = 11 and the value 11 x
// 400000 + 123 = 4400123. "12W34" gives (4 x 10 + 3) x 400000 + 1234 = 17201234.
int32_t ReadGridHouseNumber(const ShortStr& text) {
  std::string digits;
  int grid = 0, p = 0;
  for (char c : text.view()) {
    if (c == ' ') continue;
    ++p;
    if (isDigit(c)) {
      // Digits past the ninth are dropped, which keeps the text within what stoll can read, but
      // they still count as positions.
      if (digits.size() < 9) digits += c;
      continue;
    }
    const char u = UpperChar(c);
    const size_t at = std::string_view("NSEW").find(u);
    grid = int(at == std::string_view::npos ? 0 : at + 1) * 10 + p;
  }
  const int64_t number = digits.empty() ? 0 : std::stoll(digits);
  const int64_t v = int64_t(grid) * 400000 + number;
  return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX));
}

AddressParts ParseAddressText(const ShortStr& text) {
  ShortStr u = text;
  UpperStr(u);
  std::vector<std::string> f = splitFields(u.view(), ',');
  // Padding to four fields lets f[1] to f[3] be read however few commas were typed.
  f.resize(std::max<size_t>(f.size(), 4));
  for (auto& s : f) s = trim(s);
  AddressParts a;
  std::string street = f[0];
  a.city = ShortStr(f[1]);
  // Eight characters hold a two-letter state, a space and five digits, so "CA 94607-1234" becomes
  // "CA 94607" before it is split.
  std::string third = f[2].substr(0, 8);
  a.zip = ShortStr(f[3]);
  // "CA 94607": the state and the ZIP in one field.
  if (!third.empty() && isDigit(third.back())) {
    const size_t sp = third.find(' ');
    if (sp != std::string::npos) {
      // A ZIP in the fourth field wins; the digits found here are still cut off the state.
      if (a.zip.empty()) a.zip = ShortStr(trim(third.substr(sp + 1)));
      third = third.substr(0, sp);
    } else if (a.zip.empty() && std::all_of(third.begin(), third.end(), isDigit)) {
      a.zip = ShortStr(third);
      third.clear();
    }
  }
  a.state = ShortStr(trim(third));
  if (!street.empty() && (street[0] == '#' || isDigit(street[0]))) {
    const size_t sp = street.find(' ');
    std::string word = street.substr(0, sp);
    if (!word.empty() && word[0] == '#') word.erase(0, 1);
    const int32_t house = ReadGridHouseNumber(ShortStr(word));
    // "120 MAIN ST" gives house 120 and street "MAIN ST". A first word that reads as 0 stays part
    // of the street.
    if (house != 0) {
      a.house = house;
      street = sp == std::string::npos ? std::string() : trim(street.substr(sp));
    }
  }
  a.streetPart = ShortStr(street);
  a.street = NormalizeStreetName(ShortStr(street));
  return a;
}

// The ends are put in order before comparing, so "198 - 100" holds 150 just as "100 - 198" does.
// Only a dash with a space on both sides splits the text, and a blank range reads as 0 at both
// ends and holds nothing.
bool RangeHolds(const ShortStr& range, int32_t house) {
  const std::string r(range.view());
  const size_t dash = r.find(" - ");
  const int32_t a = ReadGridHouseNumber(ShortStr(r.substr(0, dash)));
  const int32_t b = dash == std::string::npos ? a : ReadGridHouseNumber(ShortStr(r.substr(dash + 3)));
  if (a == 0 && b == 0) return false;
  return house >= std::min(a, b) && house <= std::max(a, b);
}

void FilterAddressCandidates(std::vector<ShortStr>& rows, const ShortStr& street, int32_t house) {
  // An empty street part is found in every name and so drops no row; "MAIN" keeps both "Main St"
  // and "Mainland Ave".
  const std::string want = noSpaces(street.view());
  std::erase_if(rows, [&](const ShortStr& r) { return noSpaces(RowField(r, 1)).find(want) == std::string::npos; });
  if (house == 0) return;
  std::vector<ShortStr> marked;
  for (const ShortStr& r : rows)
    if (RangeHolds(ShortStr(RowField(r, 3)), house)) marked.push_back(r);
  // A number outside every range keeps the whole street.
  if (!marked.empty()) rows = std::move(marked);
}

ShortStr StreetHitCandidate(const ShortStr& row) {
  const std::vector<std::string> f = splitFields(row.view());
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  return join({at(0), at(1), at(2), at(3), at(4), "", at(5) + "," + at(6)});
}

ShortStr PlaceCandidate(const ShortStr& row) {
  const std::vector<std::string> f = splitFields(row.view());
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  std::string name = at(0);
  if (const size_t c = name.find(':'); c != std::string::npos) name = name.substr(0, c);
  static const std::pair<const char*, const char*> dirs[] = {
      {"S.", "South "}, {"N.", "North "}, {"E.", "East "}, {"W.", "West "}};
  for (const auto& [abbr, word] : dirs) {
    if (name.rfind(abbr, 0) == 0) {
      // Trimming the rest makes "S.Fork" and "S. Fork" both come out as "South Fork".
      name = word + trim(name.substr(2));
      break;
    }
  }
  return join({"", name, "", at(1), "", "", at(2) + "," + at(3)});
}

ShortStr ZipCandidate(const ShortStr& row) {
  const std::vector<std::string> f = splitFields(row.view());
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  // The area code sits in field 5 and the ZIP in field 6 here, so ReorderedResult must be told
  // that the row is from the Zip tab to swap them back.
  return join({"", at(1), "", at(2), at(3), at(0), at(4) + "," + at(5)});
}

ShortStr PhoneCandidate(const ShortStr& row) {
  const std::vector<std::string> f = splitFields(row.view());
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  const std::string code = at(0);
  // "510555" becomes "(510) 555"; a code under six characters is passed on as it is, since
  // substr(3, 3) would throw on one shorter than three.
  const std::string phone = code.size() >= 6 ? "(" + code.substr(0, 3) + ") " + code.substr(3, 3) : code;
  return join({"", at(1), "", at(2), at(3), phone, at(4) + "," + at(5)});
}

std::vector<ShortStr> SearchAddress(const ShortStr& text) {
  const AddressParts a = ParseAddressText(text);
  MapFormHost* host = formHost();
  // The street search is centred on the view unless the ZIP or the city gives a point. The city is
  // looked at only when no ZIP was typed, so a ZIP without a result keeps the view's centre.
  double lon = 0, lat = 0;
  if (host) {
    lon = (host->lonLeft() + host->lonRight()) / 2;
    lat = (host->latBottom() + host->latTop()) / 2;
  }
  CollectRows collect;
  if (!a.zip.empty()) {
    FindZipCode(int32_t(platform::leadingInt(a.zip.view())));
    const ShortStr r = CurrentResult();
    if (!r.empty()) {
      lon = platform::leadingDouble(RowField(r, 5));
      lat = platform::leadingDouble(RowField(r, 6));
    }
  } else if (!a.city.empty()) {
    collect.rows.clear();
    FindCityEntry(a.city + "," + a.state);
    if (!collect.rows.empty()) {
      // When several cities were reported, the last one gives the centre.
      lon = platform::leadingDouble(RowField(collect.rows.back(), 3));
      lat = platform::leadingDouble(RowField(collect.rows.back(), 4));
    }
  }
  // Only a state typed without a city passes radius 0; with a city, or with no state, it is 8.
  const double radius = !a.city.empty() || a.state.empty() ? 8 : 0;
  // The lookups above may have fed the same collector, and their rows must not be read as street
  // hits.
  collect.rows.clear();
  FindStreets(a.street, "", 0, lon, lat, radius, a.state);
  std::vector<ShortStr> rows;
  for (const ShortStr& r : collect.rows) rows.push_back(StreetHitCandidate(r));
  FilterAddressCandidates(rows, a.street, a.house);
  return rows;
}

ShortStr PlacePattern(const ShortStr& text) {
  const std::string t(text.view());
  const size_t c = t.find(',');
  if (c == std::string::npos) return ShortStr(t + "*,*");
  return ShortStr(t.substr(0, c) + "*," + t.substr(c + 1, 20));
}

std::vector<ShortStr> SearchPlace(const ShortStr& text) {
  // Empty text would otherwise become the pattern "*,*".
  if (text.empty()) return {};
  CollectRows collect;
  ListCities(PlacePattern(text));
  std::vector<ShortStr> rows;
  for (const ShortStr& r : collect.rows) rows.push_back(PlaceCandidate(r));
  return rows;
}

std::vector<ShortStr> SearchZip(const ShortStr& text) {
  if (text.empty()) return {};
  CollectRows collect;
  ListZipCodes(text);
  std::vector<ShortStr> rows;
  for (const ShortStr& r : collect.rows) rows.push_back(ZipCandidate(r));
  return rows;
}

std::vector<ShortStr> SearchPhone(const ShortStr& masked) {
  // Characters 3 to 5 hold the area code and 10 to 12 the exchange; an exchange left blank lists
  // the area's exchanges from the first.
  auto digitsAt = [&](int from, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      const char c = masked.at1(from + i);
      // A blank position reads as 0, so area 415 with no exchange searches for "415000".
      out += isDigit(c) ? c : '0';
    }
    return out;
  };
  const std::string area = digitsAt(3, 3);
  if (area == "000") return {};
  CollectRows collect;
  FindAreaCodeExchange(ShortStr(area + digitsAt(10, 3)));
  std::vector<ShortStr> rows;
  for (const ShortStr& r : collect.rows) rows.push_back(PhoneCandidate(r));
  return rows;
}

bool LonLatCandidate(const ShortStr& text, int32_t coords, ShortStr& row) {
  ShortStr pair = text;
  if (coords == CdLatLon) {
    // Typed latitude first: the parser reads longitude first.
    const std::string t(text.view());
    const size_t c = t.find(',');
    if (c == std::string::npos) return false;
    // "37.5,-122.25" is turned into "-122.25,37.5".
    pair = ShortStr(t.substr(c + 1) + "," + t.substr(0, c));
  }
  MapUnit x = 0, y = 0;
  if (!ParseCoordPair(pair, x, y)) return false;
  auto deg = [](MapUnit u) {
    const double d = double(u) / kUnitsPerDeg;
    // The sign is written apart from the number and a space stands in for plus, so -122.25 and
    // 37.5 give "-122.2500, 37.5000".
    return std::string(d < 0 ? "-" : " ") + platform::cformat("%.4f", std::fabs(d));
  };
  const std::string coordText = deg(x) + "," + deg(y);
  row = join({"", coordText, "", "", "", "", coordText});
  return true;
}

ShortStr ReorderedResult(const ShortStr& row, bool zipTab) {
  const std::vector<std::string> f = [&] {
    std::vector<std::string> v = splitFields(row.view());
    // Padding to seven fields keeps the fixed indexes below valid for a short row.
    v.resize(std::max<size_t>(v.size(), 7));
    return v;
  }();
  if (zipTab) return join({f[2], f[0], f[1], f[3], f[5], f[4], f[6]});
  return join({f[2], f[0], f[1], f[3], f[4], f[5], f[6]});
}

ShortStr CandidateText(const ShortStr& row) {
  if (row == kNoCandidates) return " No Matches Found ";
  std::string head;
  const std::string range = RowField(row, 3), street = RowField(row, 1), extra = RowField(row, 6);
  if (!(range + " " == "N/A ")) head += range + " ";
  if (!street.empty()) head += street + ", ";
  else if (!extra.empty()) head += extra + " - ";
  head += RowField(row, 2);
  // Only the head is put in mixed case, so the state code keeps its capitals. The extra item is
  // shown just for rows without a street, as in "94607 - Oakland, CA 510" for a ZIP hit.
  return ProperCase(ShortStr(head)) + ", " + RowField(row, 4) + " " + RowField(row, 5);
}

}  // namespace mapsearch
