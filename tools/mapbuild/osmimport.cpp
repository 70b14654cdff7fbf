#include "osmimport.h"

#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <map>
#include <optional>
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

namespace {

struct NodeRec {
  int64_t id;
  MapPoint at;
};

// The nodes of the file as it streams by: OpenStreetMap files list them in ascending id order,
// so they are appended and found by binary search; a file in another order is sorted once
// before the next look-up.
class NodeIndex {
 public:
  void add(int64_t id, MapPoint at) {
    if (!nodes_.empty() && id <= nodes_.back().id) sorted_ = false;
    nodes_.push_back({id, at});
  }
  const MapPoint* find(int64_t id) {
    if (!sorted_) {
      // The last of equal ids wins, as a later node replaces an earlier one of the same id.
      std::stable_sort(nodes_.begin(), nodes_.end(), [](const NodeRec& a, const NodeRec& b) { return a.id < b.id; });
      std::vector<NodeRec> unique;
      unique.reserve(nodes_.size());
      for (const NodeRec& n : nodes_) {
        if (!unique.empty() && unique.back().id == n.id) unique.back() = n;
        else unique.push_back(n);
      }
      nodes_.swap(unique);
      sorted_ = true;
    }
    const auto it = std::lower_bound(nodes_.begin(), nodes_.end(), id, [](const NodeRec& n, int64_t v) { return n.id < v; });
    return it != nodes_.end() && it->id == id ? &it->at : nullptr;
  }

 private:
  std::vector<NodeRec> nodes_;
  bool sorted_ = true;
};

// Street segments by their tagged street name and by the grid cell of their midpoint, so that a
// house number finds the nearest segment of its street by looking at the cells around it.
struct Mid {
  double x, y;
};

class SegmentIndex {
 public:
  static constexpr int32_t kCell = 2000;  // map units, about 14 km of longitude at 40 degrees

  void add(const std::string& name, size_t segment, Mid mid) {
    auto& street = streets_[name];
    const Cell c = cellOf(mid);
    street.cells[key(c)].push_back({segment, mid});
    if (!street.any) street.lo = street.hi = c;
    street.any = true;
    street.lo = {std::min(street.lo.x, c.x), std::min(street.lo.y, c.y)};
    street.hi = {std::max(street.hi.x, c.x), std::max(street.hi.y, c.y)};
    street.order.push_back(segment);
  }
  // The segment of the street nearest to `at` (the first in file order on equal distances).
  std::optional<size_t> nearest(const std::string& name, MapPoint at) const {
    const auto it = streets_.find(name);
    if (it == streets_.end()) return std::nullopt;
    const Street& street = it->second;
    const Cell c = cellOf(Mid{double(at.x), double(at.y)});
    std::optional<size_t> best;
    size_t bestOrder = 0;
    double bestDistance = 0;
    const int32_t reach = std::max({std::abs(c.x - street.lo.x), std::abs(c.x - street.hi.x), std::abs(c.y - street.lo.y),
                                    std::abs(c.y - street.hi.y)});
    for (int32_t r = 0; r <= reach; ++r) {
      // Every segment of the cells of ring r lies at least (r - 1) cells away.
      if (best && bestDistance < double(r - 1) * kCell) break;
      for (int32_t dx = -r; dx <= r; ++dx) {
        for (int32_t dy = -r; dy <= r; ++dy) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const auto cell = street.cells.find(key({c.x + dx, c.y + dy}));
          if (cell == street.cells.end()) continue;
          for (const auto& [segment, mid] : cell->second) {
            const double d = std::hypot(mid.x - at.x, mid.y - at.y);
            if (!best || d < bestDistance || (d == bestDistance && segment < bestOrder)) {
              best = segment;
              bestOrder = segment;
              bestDistance = d;
            }
          }
        }
      }
    }
    return best;
  }
  // The segments of a street in file order.
  const std::vector<size_t>* segments(const std::string& name) const {
    const auto it = streets_.find(name);
    return it == streets_.end() ? nullptr : &it->second.order;
  }

 private:
  struct Cell {
    int32_t x, y;
  };
  struct Street {
    std::unordered_map<uint64_t, std::vector<std::pair<size_t, Mid>>> cells;
    bool any = false;
    Cell lo{}, hi{};
    std::vector<size_t> order;
  };
  static Cell cellOf(Mid p) { return {int32_t(std::floor(p.x / kCell)), int32_t(std::floor(p.y / kCell))}; }
  static uint64_t key(Cell c) { return uint64_t(uint32_t(c.x)) << 32 | uint32_t(c.y); }
  std::unordered_map<std::string, Street> streets_;
};

// The importer's work as the XML streams by: each way becomes features when it ends, so nothing
// of the input is held but the node coordinates and the house numbers.
class OsmReader {
 public:
  OsmReader() { mapengine::InitFeatureClasses(); }

  platform::Result<MapDataSet> read(QXmlStreamReader& reader);

 private:
  struct Addressed {
    MapPoint at;
    std::string street;
    int32_t number = 0;
  };

  void endWay(Way& w, bool atEnd);
  void addWay(const Way& w, std::vector<MapPoint> points);

  NodeIndex nodes_;
  std::vector<Addressed> addressed_;
  std::vector<Way> pending_;  // ways whose nodes come later in the file
  MapDataSet d_;
  std::map<std::string, int> countyVotes_;
  std::map<std::string, double> metresAlong_;  // per street name
  SegmentIndex segments_;                      // street segments by the way's tagged name
  std::unordered_map<std::string, std::vector<size_t>> byStoredName_;  // and by their stored name
  int64_t sx_ = 0, sy_ = 0, n_ = 0;
  MapPoint lo_{INT32_MAX, INT32_MAX}, hi_{INT32_MIN, INT32_MIN};
};

void OsmReader::endWay(Way& w, bool atEnd) {
  std::vector<MapPoint> points;
  points.reserve(w.nodes.size());
  bool complete = true;
  for (int64_t id : w.nodes) {
    if (const MapPoint* p = nodes_.find(id)) points.push_back(*p);
    else complete = false;
  }
  if (!complete && !atEnd) {
    pending_.push_back(std::move(w));
    return;
  }
  addWay(w, std::move(points));
}

void OsmReader::addWay(const Way& w, std::vector<MapPoint> points) {
  MapFeature f;
  f.points = std::move(points);
  if (f.points.size() < 2) return;
  const std::string highway = tag(w, "highway");
  const std::string cfcc = upper(firstOf(tag(w, "tiger:cfcc")));
  int code = mapengine::CodeOfCfcc(cfcc);
  std::vector<MapFeature>* into = nullptr;
  if (!highway.empty()) {
    if (!code) code = roadCode(highway);
    into = &d_.streets;
  } else if (tag(w, "railway") == "rail") {
    if (!code) code = mapengine::CodeOfCfcc("B11");
    into = &d_.streets;
  } else if (tag(w, "natural") == "water" || !tag(w, "waterway").empty()) {
    if (!code) code = mapengine::CodeOfCfcc(tag(w, "natural") == "water" ? "H31" : "H11");
    into = &d_.water;
  } else if (tag(w, "leisure") == "park") {
    if (!code) code = mapengine::CodeOfCfcc("D85");
    into = &d_.parks;
  }
  if (!into || !code) return;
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
  if (const std::string county = firstOf(tag(w, "tiger:county")); !county.empty()) ++countyVotes_[county];
  for (const MapPoint& p : f.points) {
    sx_ += p.x;
    sy_ += p.y;
    ++n_;
    lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y)};
    hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y)};
  }
  const auto& classes = mapengine::featureClasses().FeatureClass;
  if (into == &d_.streets && !f.name.empty() && classes[size_t(code)] >= 9 && classes[size_t(code)] <= 14) {
    // House numbers: even numbers from 100, a hundred to every 160 metres along the street (the
    // ways of a name in the order of the file).
    double& along = metresAlong_[f.name];
    auto numberAt = [](double metres) { return 100 + 2 * int32_t(metres / 3.2); };
    const std::string wayName = upper(tag(w, "name"));
    for (size_t i = 0; i + 1 < f.points.size(); ++i) {
      MapFeature seg;
      seg.code = f.code;
      seg.name = f.name;
      seg.zip = f.zip;
      seg.points = {f.points[i], f.points[i + 1]};
      const double lat = f.points[i].y * 6.4e-5 * std::numbers::pi / 180;
      const double mx = (f.points[i + 1].x - f.points[i].x) * 6.4e-5 * 111320 * std::cos(lat);
      const double my = (f.points[i + 1].y - f.points[i].y) * 6.4e-5 * 110574;
      seg.fromAddr = numberAt(along);
      along += std::hypot(mx, my);
      seg.toAddr = std::max(seg.fromAddr, numberAt(along) - 2);
      const Mid mid{(double(seg.points[0].x) + seg.points[1].x) / 2, (double(seg.points[0].y) + seg.points[1].y) / 2};
      into->push_back(std::move(seg));
      segments_.add(wayName, into->size() - 1, mid);
      byStoredName_[f.name].push_back(into->size() - 1);
    }
    if (major) d_.highways.push_back(std::move(f));
    return;
  }
  if (into == &d_.streets && major && !f.name.empty()) d_.highways.push_back(f);
  into->push_back(std::move(f));
}

platform::Result<MapDataSet> OsmReader::read(QXmlStreamReader& reader) {
  Way way;
  bool inWay = false;
  Addressed node;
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
          const MapPoint at{int32_t(std::lround(lon * mapengine::kUnitsPerDeg)),
                            int32_t(std::lround(lat * mapengine::kUnitsPerDeg))};
          nodes_.add(id, at);
          node = Addressed{at, {}, 0};
          inNode = true;
        }
      } else if (name == u"way") {
        way = Way{};
        inWay = true;
      } else if (name == u"nd" && inWay) {
        bool ok = false;
        const int64_t ref = attrs.value("ref").toLongLong(&ok);
        if (ok) way.nodes.push_back(ref);
      } else if (name == u"tag" && inWay) {
        way.tags[attrs.value("k").toString().toStdString()] = attrs.value("v").toString().toStdString();
      } else if (name == u"tag" && inNode) {
        const auto k = attrs.value("k");
        if (k == u"addr:street") node.street = upper(attrs.value("v").toString().toStdString());
        if (k == u"addr:housenumber") node.number = attrs.value("v").toInt();
      }
    } else if (reader.isEndElement() && reader.name() == u"way") {
      if (inWay) endWay(way, false);
      inWay = false;
    } else if (reader.isEndElement() && reader.name() == u"node") {
      if (inNode && !node.street.empty() && node.number > 0) addressed_.push_back(node);
      inNode = false;
    }
  }
  if (reader.hasError())
    return platform::Error{"the OpenStreetMap XML is damaged at line " + std::to_string(reader.lineNumber()) + ": " +
                           reader.errorString().toStdString()};
  std::vector<Way> pending;
  pending.swap(pending_);
  for (Way& w : pending) endWay(w, true);

  MapDataSet& d = d_;
  const int64_t sx = sx_, sy = sy_, n = n_;
  const MapPoint lo = lo_, hi = hi_;
  std::map<std::string, int>& countyVotes = countyVotes_;
  d.title = "OpenStreetMap extract";
  if (n == 0) return platform::Error{"the OpenStreetMap XML holds no roads, railways, water or parks"};

  // A house number of the data moves its street's numbering so that the segment nearest to it
  // holds about that number (the first anchor of a street wins).
  std::map<std::string, bool> anchored;
  for (const Addressed& a : addressed_) {
    const auto best = segments_.nearest(a.street, a.at);
    if (!best || anchored[d.streets[*best].name]) continue;
    const std::string street = d.streets[*best].name;
    anchored[street] = true;
    const MapFeature& near = d.streets[*best];
    int32_t offset = (a.number - (near.fromAddr + near.toAddr) / 2) / 2 * 2;
    // The segments of the stored name, whichever tagged name their ways carry.
    const std::vector<size_t>& named = byStoredName_[street];
    for (size_t i : named) offset = std::max(offset, -d.streets[i].fromAddr);
    for (size_t i : named) {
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
  return std::move(d);
}

}  // namespace

platform::Result<MapDataSet> readOsm(QIODevice& in) {
  QXmlStreamReader reader(&in);
  OsmReader r;
  return r.read(reader);
}

platform::Result<MapDataSet> readOsmXml(std::string_view xml) {
  QByteArray bytes = QByteArray::fromRawData(xml.data(), qsizetype(xml.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return readOsm(buffer);
}

}  // namespace mapbuild
