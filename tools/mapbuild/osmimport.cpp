#include "osmimport.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/viewload.h"
#include "syntheticwriter.h"

namespace mapbuild {
namespace {

struct Way {
  std::vector<int64_t> nodes;
  std::map<std::string, std::string> tags;
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string firstOf(const std::string& list) { return list.substr(0, list.find_first_of(";:")); }

std::string tag(const Way& w, const std::string& key) {
  const auto it = w.tags.find(key);
  return it == w.tags.end() ? std::string() : it->second;
}

// The census class of a road from its highway kind, 0 when the way is no road.
int roadCode(const std::string& highway) {
  static const std::map<std::string, std::string> kinds = {
      {"motorway", "A15"},     {"trunk", "A21"},          {"primary", "A21"},       {"secondary", "A31"},
      {"tertiary", "A41"},     {"residential", "A41"},    {"unclassified", "A41"},  {"living_street", "A41"},
      {"road", "A40"},         {"motorway_link", "A63"},  {"trunk_link", "A63"},    {"primary_link", "A63"},
      {"secondary_link", "A63"}, {"tertiary_link", "A63"}, {"service", "A73"},      {"track", "A51"},
      {"footway", "A71"},      {"path", "A71"},           {"pedestrian", "A71"},    {"cycleway", "A71"},
      {"steps", "A72"},
  };
  const auto it = kinds.find(highway);
  return it == kinds.end() ? 0 : mapengine::CodeOfCfcc(it->second);
}

// "I 880", "I-880", "US 101", "CA 24" -> the stored route designation, empty for other refs.
std::string routeName(const std::string& ref) {
  std::string r = upper(firstOf(ref));
  for (char& c : r)
    if (c == '-') c = ' ';
  const auto sp = r.find(' ');
  if (sp == std::string::npos) return {};
  const std::string kind = r.substr(0, sp), number = r.substr(sp + 1);
  if (number.empty()) return {};
  if (kind == "I") return storedName("I-" + number);
  if (kind == "US") return storedName("US " + number);
  if (kind.size() == 2) return storedName("SR " + number);
  return {};
}

}  // namespace

platform::Result<MapDataSet> readOsmXml(std::string_view xml) {
  mapengine::InitFeatureClasses();
  QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())));
  std::unordered_map<int64_t, MapPoint> nodes;
  std::vector<Way> ways;
  Way* current = nullptr;
  bool inWay = false;
  // Nodes with a house number on a named street anchor the synthesised ranges of that street.
  struct Addressed {
    MapPoint at;
    std::string street;
    int32_t number = 0;
  };
  std::vector<Addressed> addressed;
  bool inNode = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      const auto attrs = reader.attributes();
      if (name == u"node") {
        bool okId = false, okLat = false, okLon = false;
        const int64_t id = attrs.value("id").toLongLong(&okId);
        const double lat = attrs.value("lat").toDouble(&okLat);
        const double lon = attrs.value("lon").toDouble(&okLon);
        if (okId && okLat && okLon && std::fabs(lat) <= 90 && std::fabs(lon) <= 180) {
          nodes[id] = {int32_t(std::lround(lon * mapengine::kUnitsPerDeg)), int32_t(std::lround(lat * mapengine::kUnitsPerDeg))};
          addressed.emplace_back();
          addressed.back().at = nodes[id];
          inNode = true;
        }
      } else if (name == u"way") {
        ways.emplace_back();
        current = &ways.back();
        inWay = true;
      } else if (name == u"nd" && inWay) {
        bool ok = false;
        const int64_t ref = attrs.value("ref").toLongLong(&ok);
        if (ok) current->nodes.push_back(ref);
      } else if (name == u"tag" && inWay) {
        current->tags[attrs.value("k").toString().toStdString()] = attrs.value("v").toString().toStdString();
      } else if (name == u"tag" && inNode) {
        const auto k = attrs.value("k");
        if (k == u"addr:street") addressed.back().street = upper(attrs.value("v").toString().toStdString());
        if (k == u"addr:housenumber") addressed.back().number = attrs.value("v").toInt();
      }
    } else if (reader.isEndElement() && reader.name() == u"way") {
      inWay = false;
    } else if (reader.isEndElement() && reader.name() == u"node") {
      if (inNode && (addressed.back().street.empty() || addressed.back().number <= 0)) addressed.pop_back();
      inNode = false;
    }
  }
  if (reader.hasError())
    return platform::Error{"the OpenStreetMap XML is damaged at line " + std::to_string(reader.lineNumber()) + ": " +
                           reader.errorString().toStdString()};

  MapDataSet d;
  d.title = "OpenStreetMap extract";
  std::map<std::string, int> countyVotes;
  std::map<std::string, double> metresAlong;  // per street name
  std::map<size_t, std::string> wayNameOf;    // street segment -> its way's name as tagged
  int64_t sx = 0, sy = 0, n = 0;
  MapPoint lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
  for (const Way& w : ways) {
    MapFeature f;
    for (int64_t id : w.nodes) {
      const auto it = nodes.find(id);
      if (it != nodes.end()) f.points.push_back(it->second);
    }
    if (f.points.size() < 2) continue;
    const std::string highway = tag(w, "highway");
    const std::string cfcc = upper(firstOf(tag(w, "tiger:cfcc")));
    int code = mapengine::CodeOfCfcc(cfcc);
    std::vector<MapFeature>* into = nullptr;
    if (!highway.empty()) {
      if (!code) code = roadCode(highway);
      into = &d.streets;
    } else if (tag(w, "railway") == "rail") {
      if (!code) code = mapengine::CodeOfCfcc("B11");
      into = &d.streets;
    } else if (tag(w, "natural") == "water" || !tag(w, "waterway").empty()) {
      if (!code) code = mapengine::CodeOfCfcc(tag(w, "natural") == "water" ? "H31" : "H11");
      into = &d.water;
    } else if (tag(w, "leisure") == "park") {
      if (!code) code = mapengine::CodeOfCfcc("D85");
      into = &d.parks;
    }
    if (!into || !code) continue;
    f.code = code;
    // The census name (base and abbreviated type, "7th St") where the way has one, else its name.
    std::string name = firstOf(tag(w, "tiger:name_base"));
    if (!name.empty() && !tag(w, "tiger:name_type").empty()) name += " " + firstOf(tag(w, "tiger:name_type"));
    if (name.empty()) name = tag(w, "name");
    f.name = storedName(name);
    const std::string route = routeName(tag(w, "ref"));
    const bool major = highway == "motorway" || highway == "trunk" || highway == "primary";
    if (!route.empty() && major) f.name = f.name.empty() ? route : f.name + "/" + route;
    std::string zip = firstOf(tag(w, "tiger:zip_left"));
    if (zip.empty()) zip = firstOf(tag(w, "tiger:zip_right"));
    if (zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; }))
      f.zip = std::stoi(zip);
    if (const std::string county = firstOf(tag(w, "tiger:county")); !county.empty()) ++countyVotes[county];
    for (const MapPoint& p : f.points) {
      sx += p.x;
      sy += p.y;
      ++n;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (into == &d.streets && !f.name.empty() && mapengine::featureClasses().FeatureClass[size_t(code)] >= 9 &&
        mapengine::featureClasses().FeatureClass[size_t(code)] <= 14) {
      // House numbers: even numbers from 100, a hundred to every 160 metres along the street (the
      // ways of a name in the order of the file).
      double& along = metresAlong[f.name];
      auto numberAt = [](double metres) { return 100 + 2 * int32_t(metres / 3.2); };
      for (size_t i = 0; i + 1 < f.points.size(); ++i) {
        MapFeature seg = f;
        seg.points = {f.points[i], f.points[i + 1]};
        const double lat = f.points[i].y * 6.4e-5 * std::numbers::pi / 180;
        const double mx = (f.points[i + 1].x - f.points[i].x) * 6.4e-5 * 111320 * std::cos(lat);
        const double my = (f.points[i + 1].y - f.points[i].y) * 6.4e-5 * 110574;
        seg.fromAddr = numberAt(along);
        along += std::hypot(mx, my);
        seg.toAddr = std::max(seg.fromAddr, numberAt(along) - 2);
        into->push_back(std::move(seg));
        wayNameOf[into->size() - 1] = upper(tag(w, "name"));
      }
      if (major) d.highways.push_back(f);
      continue;
    }
    if (into == &d.streets && major && !f.name.empty()) d.highways.push_back(f);
    into->push_back(std::move(f));
  }
  if (n == 0) return platform::Error{"the OpenStreetMap XML holds no roads, railways, water or parks"};

  // A house number of the data moves its street's numbering so that the segment nearest to it
  // holds about that number (the first anchor of a street wins).
  std::map<std::string, bool> anchored;
  for (const Addressed& a : addressed) {
    size_t best = SIZE_MAX;
    double bestDistance = 0;
    for (const auto& [i, wayName] : wayNameOf) {
      if (wayName != a.street) continue;
      const MapFeature& f = d.streets[i];
      const double mx = (double(f.points[0].x) + f.points[1].x) / 2, my = (double(f.points[0].y) + f.points[1].y) / 2;
      const double dist = std::hypot(mx - a.at.x, my - a.at.y);
      if (best == SIZE_MAX || dist < bestDistance) best = i, bestDistance = dist;
    }
    if (best == SIZE_MAX || anchored[d.streets[best].name]) continue;
    anchored[d.streets[best].name] = true;
    const std::string street = d.streets[best].name;
    const MapFeature& near = d.streets[best];
    int32_t offset = (a.number - (near.fromAddr + near.toAddr) / 2) / 2 * 2;
    for (const auto& [i, wayName] : wayNameOf)
      if (d.streets[i].name == street) offset = std::max(offset, -d.streets[i].fromAddr);
    for (const auto& [i, wayName] : wayNameOf) {
      if (d.streets[i].name != street) continue;
      d.streets[i].fromAddr += offset;
      d.streets[i].toAddr += offset;
    }
  }

  // The county with most ways names the data; its state code picks the state archive.
  std::string county;
  int votes = 0;
  for (const auto& [c, v] : countyVotes)
    if (v > votes) county = c, votes = v;
  const auto comma = county.find(',');
  std::string state = comma == std::string::npos ? std::string() : upper(county.substr(comma + 1));
  state.erase(std::remove(state.begin(), state.end(), ' '), state.end());
  const MapPoint centre{int32_t(sx / n), int32_t(sy / n)};
  d.fips = mapengine::FipsOfStateAbbr(state);
  if (!d.fips) {
    for (std::string_view box : mapengine::StateBoxes()) {
      if (box.empty()) continue;
      const int fips = (box[0] - '0') * 10 + (box[1] - '0');
      if (mapengine::StateListHasPoint(fips, centre.x, centre.y)) {
        d.fips = fips;
        break;
      }
    }
  }
  if (!d.fips) return platform::Error{"the extract lies in no US state"};
  d.county = upper(comma == std::string::npos ? county : county.substr(0, comma));
  d.title = "OpenStreetMap extract, " + (county.empty() ? std::string("no county") : county);
  MapFeature outline;
  outline.code = 5;
  outline.name = d.county;
  outline.points = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, lo};
  d.counties.push_back(outline);
  d.cities.push_back({4, d.county.empty() ? std::string("EXTRACT") : d.county, centre});
  d.viewMin = lo;
  d.viewMax = hi;
  return d;
}

}  // namespace mapbuild
