/*
 * Collects ZIP codes, places and area-code centres into one Sources, from CSV files or from a map
 * data folder. The CSV path splits lines into fields and turns them into entries, noting
 * unreadable ZIP and place rows as problems. The folder path loads archive members through the
 * global engine one at a time, averages the midpoints of the street segments of each ZIP and
 * unloads the member again. Engine, file table and search state are shared, so the start, select,
 * unload and stop steps must keep their order.
 */
#include "indexsources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/segmentaddress.h"
#include "mapcontrol/search/statearchives.h"
#include "platform/core/numbers.h"

namespace mapindex {
namespace {

// Drops the first line that isn't blank as the header. Each text line is one row, so a quoted
// field can't contain a line break. The error is set only when the file can't be opened; a file
// with no rows is no error.
std::vector<std::vector<std::string>> readCsv(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  if (!in) {
    error = "cannot read " + path;
    return rows;
  }
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so Windows line ends leave a carriage return here. It is
    // removed before the blank test, or a blank line would count as a row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(splitCsv(line));
  }
  return rows;
}

// Leaves v as it was when the text is not a number.
bool number(const std::string& s, double& v) {
  const auto d = platform::parseDouble(s);
  if (!d) return false;
  v = *d;
  return true;
}

}  // namespace

// Starts with one empty field, so an empty line gives one field and a comma at the end gives a
// last empty one. The line a,"b,""c""", gives three fields: a, then b,"c" and then an empty one.
std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the single one, or the first of the pair would
      // close the field. The extra step skips its second half.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else out.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Accepts plain ASCII and two-byte sequences, as ISO 8859-1 ends at 0xFF and needs no longer ones.
// The bytes C3 A9 give 3 * 64 + 0x29 = 0xE9. When it returns false, out holds the text up to the
// failing character.
bool toLatin1(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      const unsigned cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      // Values above 0xFF have no single-byte form, and values below 0x80 are ASCII written in two
      // bytes, which is not valid UTF-8.
      if (cp > 0xFF || cp < 0x80) return false;
      out += char(cp);
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// A file that can't be opened ends the whole read, while a bad row costs only itself. The one
// error text serves all three files, because the function returns as soon as it is set.
platform::Result<Sources> readCsvFolder(const std::string& folder) {
  Sources s;
  std::string err;
  const auto zips = readCsv(folder + "/zips.csv", err);
  if (!err.empty()) return platform::Error{err};
  for (const auto& r : zips) {
    ZipIn z;
    double zip = 0;
    // The field count is tested first, so the columns after it can be read. The length test looks
    // at the text because the number loses its leading zeros: 02134 is stored as 2134.
    if (r.size() < 5 || !number(r[0], zip) || !number(r[3], z.lat) || !number(r[4], z.lon) || r[0].size() != 5) {
      s.problems.push_back("zips.csv: unreadable row " + (r.empty() ? std::string() : r[0]));
      continue;
    }
    z.zip = int(zip);
    z.place = r[1];
    z.state = r[2];
    s.zips.push_back(std::move(z));
  }
  const auto places = readCsv(folder + "/places.csv", err);
  if (!err.empty()) return platform::Error{err};
  for (const auto& r : places) {
    PlaceIn p;
    double pop = 0;
    if (r.size() < 6 || !number(r[3], p.lat) || !number(r[4], p.lon) || !number(r[5], pop)) {
      s.problems.push_back("places.csv: unreadable row " + (r.size() > 1 ? r[1] : std::string()));
      continue;
    }
    p.name = r[1];
    p.state = r[2];
    p.population = (long long)pop;
    s.places.push_back(std::move(p));
  }
  const auto areas = readCsv(folder + "/areacodes.csv", err);
  if (!err.empty()) return platform::Error{err};
  for (const auto& r : areas) {
    AreaIn a;
    double code = 0;
    // A row without a position can't serve as a centre. Such rows are passed over without an entry
    // in the problem list.
    if (r.size() < 4 || !number(r[0], code) || r[2].empty() || !number(r[2], a.lat) || !number(r[3], a.lon)) continue;
    a.code = int(code);
    a.state = r[1];
    s.areas.push_back(std::move(a));
  }
  return s;
}

platform::Result<Sources> readDataFolder(const std::string& folderIn, int areaCode) {
  using namespace mapengine;
  std::string folder = std::filesystem::absolute(folderIn).lexically_normal().string();
  if (folder.back() != '/') folder += '/';
  Engine& e = engine();
  e.start();
  InitFeatureClasses();
  mapFiles().clear();
  VjkLoader& loader = vjkLoader();
  loader.RouteLabelsOn = false;
  loader.featureClass = [](uint8_t code) { return featureClasses().FeatureClass[code]; };
  Sources s;
  // Names from map files are in single-byte form already, so the index writer copies them instead
  // of converting them.
  s.utf8 = false;
  // Adds up the midpoints of a ZIP's segments across members. Place and state are overwritten by
  // each segment, so they end up as those of the last one read.
  struct Sum {
    double x = 0, y = 0;
    int n = 0;
    std::string place, state;
  };
  std::map<int32_t, Sum> zips;
  // The street archives of the folder: "NN" + the data file extension.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    // The length test comes first, so both digits and the extension can be read, and stoi below is
    // sure to get digits.
    if (file.size() != 6 || !std::isdigit((unsigned char)file[0]) || !std::isdigit((unsigned char)file[1]) ||
        file.substr(2) != viewLoadState().DataFileExt.view())
      continue;
    const int fips = std::stoi(file.substr(0, 2));
    const std::string state = StateAbbrOfFips(ShortStr(file.substr(0, 2))).str();
    std::vector<ShortStr> members;
    if (!mapsearch::ReadArchiveMembers(folder + file, members)) continue;
    for (const ShortStr& m : members) {
      e.DataDir = folder;
      loader.LoadMapFile(9, file, m.view());
      // Success is judged by looking the member up afterwards; slot 0 means it is not there, and
      // the member is skipped.
      const int slot = mapFiles().FindMapFile(m.view());
      if (!slot) continue;
      mapFiles().SelectMapFile(slot);
      auto& st = mapsearch::searchState();
      // The table points into the records of one loaded member. It is cleared here so that
      // segments can't be matched against the list of the member before, and again before the
      // unload so that it doesn't outlive those records.
      st.ZipTable = nullptr;
      ShortStr place, county;
      // Record ids count from 1, and an id may have no record. The records are taken in order, so
      // labels and the ZIP list apply to the segments that follow them.
      for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
        const auto* rec = static_cast<const uint8_t*>(e.records.RecordById(id));
        if (!rec) continue;
        if (rec[0] == RkLabel) {
          const auto* l = reinterpret_cast<const TPlaceRecord*>(rec);
          if (l->x == 0 && l->feature == 5) county = l->name();
          if (l->x == 0 && (l->feature == 6 || l->feature == 7)) place = l->name();
          continue;
        }
        if (rec[0] == RkValueList) st.ZipTable = reinterpret_cast<const TValueListRecord*>(rec);
        int32_t from, to, zip;
        mapsearch::SegmentAddressRange(rec, from, to, zip, true);
        if (zip <= 0) continue;
        MapUnit x1, y1, x2, y2, x, y;
        // The fraction 0.5 picks the middle of the segment. Every segment counts once, whatever
        // its length, so a ZIP's centre leans towards where its segments are densest.
        mapsearch::InterpolateOnLine(rec, x1, y1, x2, y2, 0.5, x, y);
        Sum& z = zips[zip];
        z.x += x, z.y += y, ++z.n;
        z.place = (place.empty() ? county : place).str();
        z.state = state;
      }
      st.ZipTable = nullptr;
      mapFiles().UnloadMapFile(slot);
      (void)fips;
    }
    // Places: the city layer of the folder, in that state.
    std::vector<ShortStr> cityMembers;
    if (mapsearch::ReadArchiveMembers(folder + "Mcity.zpx", cityMembers)) {
      for (const ShortStr& m : cityMembers) {
        e.DataDir = folder;
        loader.LoadMapFile(9, "Mcity.zpx", m.view());
        const int slot = mapFiles().FindMapFile(m.view());
        if (!slot) continue;
        mapFiles().SelectMapFile(slot);
        for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
          const auto* p = static_cast<const TPlaceRecord*>(e.records.RecordById(id));
          // The pointer is cast before the record's kind is known, so the type must be checked
          // before any other field is read.
          if (!p || p->type != RkPlace) continue;
          PlaceIn in;
          in.name = p->name().str();
          in.state = state;
          in.lon = p->x * kDegPerUnit;
          in.lat = p->y * kDegPerUnit;
          in.population = p->valueB;
          s.places.push_back(std::move(in));
        }
        mapFiles().UnloadMapFile(slot);
      }
    }
    if (areaCode > 0 && !zips.empty()) {
      double ax = 0, ay = 0;
      for (const auto& [zip, z] : zips) ax += z.x / z.n, ay += z.y / z.n;
      s.areas.push_back({areaCode, state, ay / double(zips.size()) * kDegPerUnit, ax / double(zips.size()) * kDegPerUnit});
    }
  }
  // An entry exists only if a segment was added to it, so n is at least 1. Midpoints at x = 10, 20
  // and 60 give 90 / 3 = 30 map units, which are then turned into degrees. The ordered map hands
  // the ZIP codes over in rising order.
  for (const auto& [zip, z] : zips) {
    ZipIn in;
    in.zip = zip;
    in.place = z.place;
    in.state = z.state;
    in.lon = z.x / z.n * kDegPerUnit;
    in.lat = z.y / z.n * kDegPerUnit;
    s.zips.push_back(std::move(in));
  }
  // The files are released and the engine stopped before the test for an empty result, so both
  // returns below leave it stopped.
  mapFiles().clear();
  e.stop();
  if (s.zips.empty()) return platform::Error{"the data folder " + folder + " has no street data with ZIP codes"};
  return s;
}

}  // namespace mapindex
