#include "mapcontrol/engine/nametablesres.h"

#include <algorithm>
#include <array>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"

namespace mapengine {
namespace {

// Descriptions of the census feature class codes, in the order of feature codes 41..231.
constexpr const char* kRoadForms[] = {
    "unseparated", "unseparated, in tunnel", "unseparated, underpassing", "unseparated, with rail line in center",
    "separated",   "separated, in tunnel",   "separated, underpassing",   "separated, with rail line in center",
};
constexpr const char* kAlone = "major category used alone when the minor category could not be determined";

std::vector<std::string> censusDescriptions() {
  std::vector<std::string> d;
  d.push_back("Road, major and minor categories unknown");
  for (const char* f : kRoadForms) d.push_back(std::string("Road, ") + f);
  for (const char* kind : {"Primary road with limited access or interstate highway",
                           "Primary road without limited access, US highway",
                           "Secondary and connecting road, state and county highway",
                           "Local, neighborhood, and rural road, city street"}) {
    d.push_back(std::string(kind) + ", " + kAlone);
    for (const char* f : kRoadForms) d.push_back(std::string(kind) + ", " + f);
  }
  const std::string trail = "Vehicular trail, road passable only by four-wheel-drive vehicle";
  d.push_back(trail + ", " + kAlone);
  for (int i = 0; i < 3; ++i) d.push_back(trail + ", " + kRoadForms[i]);
  for (const char* s : {"Road with special characteristics, major category used alone",
                        "Cul-de-sac, the closed end of a road that forms a loop or turnaround",
                        "Traffic circle, the portion of a road or intersection of roads forming a roundabout",
                        "Access ramp, the portion of a road that forms a cloverleaf or limited-access interchange",
                        "Service drive along a limited-access highway, to businesses, facilities and rest areas",
                        "Ferry crossing, a route over water that connects roads on opposite shores",
                        "Road as other thoroughfare, major category used alone",
                        "Walkway or trail for pedestrians, usually unnamed",
                        "Stairway, stepped road for pedestrians, usually unnamed",
                        "Alley, road for service vehicles at the rear of buildings and property"})
    d.push_back(s);
  for (const char* kind : {"Railroad", "Railroad main track", "Railroad spur track", "Railroad yard track"}) {
    d.push_back(std::string(kind) + ", " + kAlone);
    d.push_back(std::string(kind) + ", not in tunnel or underpassing");
    d.push_back(std::string(kind) + ", in tunnel");
    d.push_back(std::string(kind) + ", underpassing");
  }
  for (const char* s : {"Railroad ferry crossing", "Other rail line, major category used alone",
                        "Carline, a track for streetcars, trolleys and other mass transit rail systems",
                        "Cog railroad, incline railway or logging tram",
                        "Miscellaneous ground transportation, major category used alone", "Pipeline",
                        "Power transmission line", "Other ground transportation, not a pipeline or power line",
                        "Aerial tramway, monorail or ski lift", "Landmark, major and minor categories unknown",
                        "Military installation", "Multihousehold or transient quarters", "Apartment building or complex",
                        "Rooming or boarding house", "Trailer court or mobile home park", "Marina", "Crew-of-vessel area",
                        "Housing facility for workers", "Hotel, motel, resort, spa, hostel, YMCA or YWCA", "Campground",
                        "Shelter or mission", "Custodial facility", "Hospital", "Halfway house",
                        "Nursing home, retirement home or home for the aged", "County home or poor farm", "Orphanage",
                        "Jail or detention center", "Federal penitentiary, state prison or prison farm",
                        "Educational or religious institution", "Sorority or fraternity", "Convent or monastery",
                        "Educational institution: academy, school, college or university",
                        "Religious institution: church, synagogue, seminary, temple or mosque",
                        "Transportation terminal", "Airport or airfield", "Train station", "Bus terminal",
                        "Marine terminal", "Seaplane anchorage", "Employment center",
                        "Shopping center or major retail center", "Industrial building or industrial park",
                        "Office building or office park", "Amusement center", "Government center",
                        "Other employment center", "Tower", "Lookout tower", "Open space", "Golf course", "Cemetery",
                        "National park or forest", "Other federal land", "State or local park or forest",
                        "Special purpose landmark", "Post office box ZIP Code",
                        "Physical feature, tangible but not transportation or hydrographic", "Fence line",
                        "Topographic feature", "Ridge line", "Mountain peak",
                        "Nonvisible boundary, major category used alone", "Jurisdictional boundary",
                        "Offset boundary, legal boundary in the offset area", "Corridor boundary",
                        "Nonvisible boundary of an established area", "Superseded legal boundary",
                        "Superseded legal boundary, corrected", "Data base topology, major category used alone",
                        "Automated extension to lengthen an existing physical feature",
                        "Irregular feature extension, used to close a polygon", "Closure extension to close a polygon",
                        "Nonvisible separation line used with offset streets",
                        "Nonvisible line used to separate water from land", "Point-to-point line", "Property line",
                        "ZIP Code boundary", "Map edge", "Statistical boundary", "Earlier statistical boundary",
                        "Current statistical boundary", "Block boundary", "Other statistical boundary",
                        "Other tabulation boundary", "Internal use boundary", "Other boundary",
                        "Water feature, classification unknown or not elsewhere classified",
                        "Shoreline of perennial water feature", "Shoreline of intermittent water feature",
                        "Stream, major category used alone", "Perennial stream or river",
                        "Intermittent stream, river or wash", "Braided stream or river",
                        "Canal, ditch or aqueduct, major category used alone", "Perennial canal, ditch or aqueduct",
                        "Intermittent canal, ditch or aqueduct", "Lake or pond, major category used alone",
                        "Perennial lake or pond", "Intermittent lake or pond", "Reservoir, major category used alone",
                        "Perennial reservoir", "Intermittent reservoir",
                        "Bay, estuary, gulf, sound, sea or ocean, major category used alone",
                        "Bay, estuary, gulf or sound", "Sea or ocean", "Gravel pit or quarry filled with water",
                        "Nonvisible definition between water bodies, major category used alone", "USGS closure line",
                        "Census water center line", "Census water boundary, international or at the 12-mile limit",
                        "Census water boundary between inland and coastal water",
                        "Census water boundary between coastal and territorial water at the 3-mile limit",
                        "Special water feature, major category used alone", "Glacier", "Feature not yet classified"})
    d.push_back(s);
  return d;
}

constexpr const char* kPlaceTypes[48] = {
    "Landmark", "Military", "Multihousehold-transient qrtrs", "Apartment Bldg", "Rooming House",
    "Trailer Ct-Mobile Home Pk", "Marina", "Crew of vessel", "Housing facility for workers",
    "Hotel, motel, resort, spa", "Campground", "Shelter or Mission", "Custodial facility", "Hospital",
    "Halfway house", "Nursing or rtrmnt home", "County home or poor farm", "Orphanage", "Jail", "Prison",
    "Educational or religious inst.", "Sorority or Fraternity", "Convent or Monastery", "Educational inst.",
    "Religious inst.", "Transport terminal", "Airport or airfield", "Train station", "Bus terminal",
    "Marine terminal", "Seaplane anchorage", "Employment Ctr", "Shopping Ctr", "Industrial/Bldg or park",
    "Office/Bldg or park", "Amusement Ctr", "Government Ctr", "Employment Ctr", "Tower", "Lookout tower",
    "Open space", "Golf course", "Cemetery", "National park or forest", "Federal land",
    "State or local park or forest", "SP Landmark", "P.O.Box ZIPCode",
};

constexpr const char* kLandmarkTypes[70] = {
    "airport", "arch",    "area",   "arroyo",   "bar",      "basin",   "bay",    "beach",  "bench",    "bend",
    "bridge",  "building", "canal", "cape",     "cave",     "cemetery", "channel", "church", "civil",   "cliff",
    "crater",  "crossing", "dam",   "desert",   "dike",     "falls",   "flat",   "forest", "gap",      "geyser",
    "glacier", "gut",     "harbor", "hill",     "hospital", "island",  "isthmus", "lake",  "lava",     "levee",
    "locale",  "marsh",   "meadow", "mine",     "oilfield", "other",   "park",   "pass",   "pillar",   "plain",
    "ppl",     "range",   "rapids", "reserve",  "reservoir", "ridge",  "rock",   "school", "sea",      "slope",
    "spring",  "stream",  "summit", "swamp",    "tower",    "trail",   "tunnel", "valley", "well",     "woods",
};

constexpr std::string_view kOfferedLandmarks[36] = {
    "bay",   "beach", "bridge", "building", "cave",  "cemetery", "church", "cliff",    "crater",
    "crossing", "dam", "dike",  "falls",    "forest", "geyser",  "glacier", "harbor",  "hill",
    "hospital", "island", "locale", "mine", "oilfield", "park",  "pass",   "range",    "reserve",
    "reservoir", "ridge", "rock", "school", "summit", "tower",   "valley", "well",     "woods",
};

struct Resources {
  std::string names, ldesc, lnames;
  Resources() {
    const auto desc = censusDescriptions();
    for (size_t i = 0; i < desc.size(); ++i) {
      names += std::string(CfccOfCode(int(i) + FeatureClasses::kFirstCensusCode)) + "   " + desc[i] + "$";
    }
    names += "*";
    for (const char* p : kPlaceTypes) ldesc += std::string(p) + "$";
    ldesc += "*";
    for (const char* l : kLandmarkTypes) lnames += std::string(l) + "\n";
  }
};

const Resources& resources() {
  static const Resources r;
  return r;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

ShortStr entryOf(const std::vector<ShortStr>& t, int n) {
  return n >= 1 && n <= int(t.size()) ? t[size_t(n - 1)] : ShortStr();
}

}  // namespace

NameTableSet& nameTableSet() { return engine().nameTables(); }

std::span<const uint8_t> NameTableResource(std::string_view name) {
  const Resources& r = resources();
  if (name == "names") return bytesOf(r.names);
  if (name == "Ldesc") return bytesOf(r.ldesc);
  if (name == "lnames") return bytesOf(r.lnames);
  return {};
}

std::vector<ShortStr> ParseDollarTable(std::span<const uint8_t> bytes, int maxLen) {
  std::vector<ShortStr> out;
  ShortStr cur;
  for (uint8_t b : bytes) {
    if (b == '*') break;
    if (b == '$') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else if (cur.size() < maxLen) {
      cur += char(b);
    }
  }
  return out;
}

std::vector<ShortStr> ParseLandmarkNames(std::span<const uint8_t> bytes) {
  std::vector<ShortStr> out;
  ShortStr cur;
  auto finish = [&] {
    if (cur.empty() || out.size() >= 70) return;
    const bool offered = std::find(std::begin(kOfferedLandmarks), std::end(kOfferedLandmarks), cur.view()) !=
                         std::end(kOfferedLandmarks);
    out.push_back(offered ? cur : ShortStr("*"));
    cur.clear();
  };
  for (uint8_t b : bytes) {
    if (out.size() >= 70) break;
    if (b == '\n') {
      finish();
      cur.clear();
    } else if (b != '\r' && cur.size() < 20) {
      cur += char(b);
    }
  }
  finish();
  return out;
}

void LoadFeatureNames() { nameTableSet().FeatureNames = ParseDollarTable(NameTableResource("names"), 140); }
void LoadPlaceTypeNames() { nameTableSet().PlaceTypeNames = ParseDollarTable(NameTableResource("Ldesc"), 40); }
void LoadLandmarkTypeNames() { nameTableSet().LandmarkTypeNames = ParseLandmarkNames(NameTableResource("lnames")); }

void LoadNameTables() {
  LoadFeatureNames();
  LoadPlaceTypeNames();
  LoadLandmarkTypeNames();
}

void FreeNameTables() {
  NameTableSet& t = nameTableSet();
  t.FeatureNames = {};
  t.PlaceTypeNames = {};
  t.LandmarkTypeNames = {};
}

ShortStr FeatureNameOfCode(int featureCode) {
  return entryOf(nameTableSet().FeatureNames, featureCode - FeatureClasses::kFirstCensusCode + 1);
}
ShortStr PlaceTypeName(int n) { return entryOf(nameTableSet().PlaceTypeNames, n); }
ShortStr LandmarkTypeName(int n) { return entryOf(nameTableSet().LandmarkTypeNames, n); }

}  // namespace mapengine
