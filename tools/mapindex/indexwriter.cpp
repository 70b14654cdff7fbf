/*
 * Builds ZIP, city and telephone indexes and a city layer archive from one Sources, and writes
 * them with a manifest. ZIP codes are filtered and given an area code first, because the telephone
 * exchanges are then derived from the accepted ones. Places feed the city index and, if their
 * population fits, the tiles of the city layer. Index and archive bytes are built in memory before
 * the folder is created, so a failed build leaves the disc untouched. Entries that are dropped are
 * reported through the left-out list.
 */
#include "indexwriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkwriter.h"
#include "mapcontrol/search/cityindex.h"
#include "mapcontrol/search/closestplace.h"
#include "mapcontrol/search/fonindex.h"
#include "mapcontrol/search/zipindex.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapindex {
namespace {

using mapsearch::CityEntry;
using mapsearch::FonArea;
using mapsearch::FonExchange;
using mapsearch::ZipEntry;

// Numbers outside 1 to 56 are refused, so the state numbers stored in the ZIP and city entries
// stay in that range.
bool isStateOrDc(const std::string& code) {
  const int i = mapengine::StateCodeIndex(mapengine::ShortStr(code));
  return i >= 1 && i <= 56;
}

// Fails only for UTF-8 input with a character outside ISO 8859-1. The caller then drops the entry,
// as out may hold just part of the name.
bool text(const Sources& s, const std::string& in, std::string& out) {
  if (!s.utf8) {
    out = in;
    return true;
  }
  return toLatin1(in, out);
}

// Squared ground distance in degrees of latitude.
double dist2(double lat1, double lon1, double lat2, double lon2) {
  // A degree of longitude shrinks with the cosine of the latitude, taken midway between the
  // points: at 60 degrees north, 2 degrees of longitude count as 1. The result stays squared,
  // which is enough for comparing distances.
  const double dx = (lon1 - lon2) * std::cos((lat1 + lat2) * 0.5 * M_PI / 180), dy = lat1 - lat2;
  return dx * dx + dy * dy;
}

std::string coord(double v) { return platform::cformat("%.4f", v); }

}  // namespace

platform::Result<BuildReport> writeIndexFolder(const Sources& s, const std::string& folder) {
  BuildReport rep;
  std::vector<std::string> manifest;
  auto leave = [&](const std::string& why) { rep.leftOut.push_back(why); };
  for (const std::string& p : s.problems) leave(p);

  // ZIP codes of the 50 states and DC; each takes the area code of the nearest centre in its state.
  std::vector<ZipEntry> zips;
  // These are only counted and reported in one line, while other dropped ZIP codes get a line
  // each.
  int outside = 0;
  for (const ZipIn& z : s.zips) {
    if (!isStateOrDc(z.state)) {
      ++outside;
      continue;
    }
    ZipEntry e;
    e.zip = z.zip;
    e.state = mapengine::StateCodeIndex(mapengine::ShortStr(z.state));
    e.lon = z.lon;
    e.lat = z.lat;
    if (!text(s, z.place, e.name)) {
      leave("ZIP code " + std::to_string(z.zip) + ": place name without single-byte form");
      continue;
    }
    // Compares with a strict less-than, so of two centres equally far away the first in the list
    // wins. A state without a centre leaves the area code unset.
    double best = 1e300;
    for (const AreaIn& a : s.areas) {
      if (a.state != z.state) continue;
      const double d = dist2(z.lat, z.lon, a.lat, a.lon);
      if (d < best) best = d, e.areaCode = uint16_t(a.code);
    }
    // The check comes after the area code is filled in, so it sees the complete entry.
    if (std::string p = mapsearch::ZipEntryProblem(e); !p.empty()) {
      leave(p);
      continue;
    }
    zips.push_back(std::move(e));
  }
  if (outside) leave(std::to_string(outside) + " ZIP codes outside the 50 states and DC");
  int blocks = 0;
  auto zipBytes = mapsearch::BuildZipIndex(zips, &blocks);
  if (!zipBytes) return platform::Error{"ZIP.BIN: " + zipBytes.error().message};
  rep.zips = int(zips.size());
  rep.zipBlocks = blocks;

  // Places.
  std::vector<CityEntry> cities;
  struct Point {
    std::string name;
    int32_t x, y, pop, number;
  };
  std::vector<Point> points;
  int placesOutside = 0;
  for (const PlaceIn& p : s.places) {
    if (!isStateOrDc(p.state)) {
      ++placesOutside;
      continue;
    }
    CityEntry c;
    c.state = mapengine::StateCodeIndex(mapengine::ShortStr(p.state));
    // Rounds to the nearest map unit; a plain cast would pull coordinates towards zero.
    c.x = int32_t(std::lround(p.lon * mapengine::kUnitsPerDeg));
    c.y = int32_t(std::lround(p.lat * mapengine::kUnitsPerDeg));
    if (!text(s, p.name, c.name)) {
      leave("place " + p.name + ": name without single-byte form");
      continue;
    }
    if (std::string why = mapsearch::CityEntryProblem(c); !why.empty()) {
      leave(why);
      continue;
    }
    // Added before the population test, so a place whose population doesn't fit is still in the
    // city index and lacks only its place point.
    cities.push_back(c);
    // Place points hold the population in a 24-bit field.
    if (p.population < 0 || p.population > 0x7FFFFF) {
      leave("place " + p.name + ": population " + std::to_string(p.population) + " does not fit a place point");
      continue;
    }
    // The number is the point's position counted from 1. It is given before the tile test further
    // down, so a point outside the grid leaves a gap in the numbers of the layer.
    points.push_back({c.name, c.x, c.y, int32_t(p.population), int32_t(points.size() + 1)});
  }
  if (placesOutside) leave(std::to_string(placesOutside) + " places outside the 50 states and DC");
  auto cityBytes = mapsearch::BuildCityIndex(cities);
  if (!cityBytes) return platform::Error{"Cities.bin: " + cityBytes.error().message};
  rep.places = int(cities.size());

  // Telephone exchanges: no public list, so each area code gets one exchange per ZIP code that
  // took it, numbered 200 to 999 in ZIP order, at the ZIP's place and position.
  std::map<int, std::vector<const ZipEntry*>> byArea;
  // The lists hold pointers into zips, which must not grow from here on. A ZIP with area code 0
  // gets no exchange.
  for (const ZipEntry& z : zips)
    if (z.areaCode) byArea[z.areaCode].push_back(&z);
  std::vector<FonArea> areas;
  for (const auto& [code, list] : byArea) {
    // Area codes come in rising order, so when the header is full it is the highest ones that are
    // left out.
    if (areas.size() >= size_t(mapsearch::kFonHeaderEntries - 1)) {
      leave("area code " + std::to_string(code) + ": FON.BIN holds " +
            std::to_string(mapsearch::kFonHeaderEntries - 1) + " area codes");
      continue;
    }
    FonArea a;
    a.areaCode = code;
    // A record's ZIP is a 16-bit delta from its area's base (the lowest ZIP of the area).
    std::vector<const ZipEntry*> fits;
    for (const ZipEntry* z : list) {
      // With a first ZIP of 10001 the last one that fits is 10001 + 32767 = 42768; 42769 is left
      // out.
      if (z->zip - list.front()->zip > 32767) {
        leave(platform::cformat("ZIP code %05d: too far from area code %d's first ZIP code for FON.BIN", z->zip, code));
        continue;
      }
      fits.push_back(z);
    }
    const size_t n = fits.size();
    for (size_t k = 0; k < n && k < 800; ++k) {
      const ZipEntry& z = *fits[k];
      FonExchange x;
      // Up to 800 ZIP codes the divisor is 800, so the exchange is simply 200 + k: the third ZIP
      // gets 202 and the 800th gets 999.
      x.exchange = 200 + int(k * 800 / std::max<size_t>(n, 800));
      x.zip = z.zip;
      x.state = mapengine::StateCodeTable()[size_t(z.state)].str();
      x.name = z.name;
      x.lon = z.lon;
      x.lat = z.lat;
      a.exchanges.push_back(x);
    }
    areas.push_back(std::move(a));
  }
  for (const FonArea& a : areas)
    for (const FonExchange& x : a.exchanges) {
      // Area code and exchange are joined into six digits, so 212 and 200 read 212200. The name
      // comes last because it may contain spaces, which also separate the fields.
      manifest.push_back(platform::cformat("fon %03d%03d %05d %s %s %s ", a.areaCode, x.exchange, x.zip, x.state.c_str(),
                                           coord(x.lon).c_str(), coord(x.lat).c_str()) +
                         x.name);
      ++rep.exchanges;
    }
  auto fonBytes = mapsearch::BuildFonIndex(areas);
  if (!fonBytes) return platform::Error{"FON.BIN: " + fonBytes.error().message};
  rep.areas = int(areas.size());

  // Place points of the city layer, one member per M tile.
  std::map<std::pair<int32_t, int32_t>, std::vector<const Point*>> tiles;
  for (const Point& p : points) {
    // The same column and row arithmetic as the unshifted M grid of the data folder. A point
    // belongs to one tile, and the sum is made in 64 bits so that adding the origin can't
    // overflow.
    const int64_t c = (int64_t(p.x) + mapengine::kGridOriginX) / mapengine::kCellM, r = p.y / mapengine::kCellM;
    if (c < 0 || c > 1295 || r < 0 || r > 1295) {
      leave("place " + p.name + ": outside the tile grid");
      continue;
    }
    tiles[{int32_t(c), int32_t(r)}].push_back(&p);
  }
  std::vector<mapengine::ArchiveMemberInput> members;
  for (const auto& [t, list] : tiles) {
    const int32_t west = t.first * mapengine::kCellM - mapengine::kGridOriginX, south = t.second * mapengine::kCellM;
    mapengine::VjkWriter w(0, 131, 1);
    // The extent is the whole cell and not just the box around its points, as in the layer
    // archives of the data folder.
    w.blockExtent(west, west + mapengine::kCellM, south, south + mapengine::kCellM);
    w.featureCode(mapsearch::kPlacePointCode);
    for (const Point* p : list) {
      w.place(p->x, p->y, p->number, p->pop, 0, p->name);
      ++rep.placePoints;
    }
    // Tile letter, suffix 98 and stream version 131 match what the data folder writer uses for its
    // own Mcity.zpx.
    members.push_back({mapengine::TileCodeOf('M', t.first, t.second).str() + "98", w.bytes(),
                       mapengine::methodCodeByName("implode8k-lit")});
  }
  auto mcity = mapengine::buildArchive(std::move(members), mapengine::ArchiveForm::MapArchive);
  if (!mcity) return platform::Error{"Mcity.zpx: " + mcity.error().message};

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return platform::Error{"cannot create " + folder + ": " + ec.message()};
  const std::string dir = folder + "/";
  // The list holds pointers, so the index bytes are not copied. Files are written one after the
  // other, and a failure leaves the earlier ones in place.
  for (const auto& [name, bytes] : {std::pair<std::string, const std::string*>{"ZIP.BIN", &*zipBytes},
                                    {"Cities.bin", &*cityBytes},
                                    {"FON.BIN", &*fonBytes}})
    if (auto st = platform::writeFileAtomic(dir + name, *bytes); !st) return platform::Error{st.message()};
  if (auto st = platform::writeFileAtomic(dir + "Mcity.zpx", std::span<const uint8_t>(*mcity)); !st)
    return platform::Error{st.message()};
  // The first line sums up the counts, followed by the exchanges and then the entries left out.
  // Written last, so a run that failed before this point adds no manifest.
  std::string m = platform::cformat("# zips %d blocks %d places %d areas %d exchanges %d placepoints %d left-out %zu\n",
                                    rep.zips, rep.zipBlocks, rep.places, rep.areas, rep.exchanges, rep.placePoints,
                                    rep.leftOut.size());
  for (const std::string& l : manifest) m += l + "\n";
  for (const std::string& l : rep.leftOut) m += "left-out " + l + "\n";
  if (auto st = platform::writeFileAtomic(dir + "indexmanifest.txt", m); !st) return platform::Error{st.message()};
  return rep;
}

}  // namespace mapindex
