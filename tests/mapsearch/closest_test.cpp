// The closest-street and closest-place searches: random points against a brute force over every
// road record (and every exported place), chosen points with exact lines, the mends (scaled
// distances, corner ties, repeated name references) and the loading of members.
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "mapcontrol/engine/archivewriter.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/segmentaddress.h"
#include "mapcontrol/search/statearchives.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

// Metres on the ground between two points in map units (a local flat projection, apart from the
// engine's distances).
double groundMetres(double x1, double y1, double x2, double y2) {
  // The latitude halfway between the points sets the length of a degree of longitude, which is
  // accurate enough over the short distances compared here.
  const double lat = (y1 + y2) / 2 * kDegPerUnit * M_PI / 180;
  const double dx = (x2 - x1) * kDegPerUnit * 111320 * std::cos(lat), dy = (y2 - y1) * kDegPerUnit * 110574;
  return std::hypot(dx, dy);
}
constexpr double kMetresPerMile = 1609.344;

// A straight road piece in map units. The name is empty when no name reference was in force; the
// cell decides only whether a search would open the member, not the distance.
struct Segment {
  double x1, y1, x2, y2;
  std::string name;
  int32_t cellW, cellS, size;  // its member's tile or quarter
};

// Takes digits and capital letters only, 'A' being 10. "12" gives 1 * 36 + 2 = 38.
int base36(char a, char b) {
  auto d = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  return d(a) * 36 + d(b);
}

// Every road piece of every loaded street file, with the street name its records stand under.
std::vector<Segment> allRoadSegments() {
  std::vector<Segment> out;
  MapFiles& files = mapFiles();
  const RecordStore& r = engine().records;
  // Entry 1 is the base map, so the street files start at 2.
  for (int i = 2; i <= files.count(); ++i) {
    // Has to come before the record calls, since record ids are looked up in the selected file.
    files.SelectMapFile(i);
    // Characters 1 and 2 are the column and 3 and 4 the row, both in base 36. Column "12" is 38,
    // so its west edge is 38 * 5000 - 2812500 = -2622500.
    const std::string member = files.entry(i).name.str();
    // The member's tile, or its quarter (digit 1 SW, 2 SE, 3 NW, 4 NE).
    int32_t cellW = base36(member[1], member[2]) * 5000 - 2812500, cellS = base36(member[3], member[4]) * 5000;
    int32_t size = 5000;
    // On a five-character name member[5] reads the string's terminating null, so the member counts
    // as a whole tile.
    if (member[5] >= '1' && member[5] <= '4') {
      size = 2500;
      if (member[5] == '2' || member[5] == '4') cellW += 2500;
      if (member[5] == '3' || member[5] == '4') cellS += 2500;
    }
    // Carried from record to record: a name reference holds for the pieces after it until another
    // reference, a separator or a box.
    std::string name;
    for (int32_t id = 1; id <= r.RecordLastId; ++id) {
      const auto* rec = static_cast<const uint8_t*>(r.RecordById(id));
      if (!rec) continue;
      // Without this, unnamed pieces after a separator would take the previous street's name.
      if (rec[0] == RkSeparator || rec[0] == RkBox) name.clear();
      if (rec[0] == RkNameRef) {
        const int32_t t = reinterpret_cast<const TNameRefRecord*>(rec)->textId;
        // The stored text goes through both expansions so that it can be compared with the name in
        // a result line.
        ShortStr s = ExpandName(static_cast<const TTextRecord*>(r.RecordById(t))->value());
        ExpandNameCodes(s);
        name = s.str();
      }
      // Both kinds are polylines with the same header; kind 12 has steps of two 4-byte numbers,
      // kind 13 of two 2-byte numbers.
      if (rec[0] != 12 && rec[0] != 13) continue;
      // The record's second byte is a feature code, and the table turns it into a class. Only
      // classes 9 to 14 count as streets here.
      const int cls = featureClasses().FeatureClass[rec[1]];
      if (cls < 9 || cls > 14) continue;
      const auto* p = reinterpret_cast<const TPolylineHeader*>(rec);
      double x = p->anchorX, y = p->anchorY;
      for (int k = 0; k < p->count; ++k) {
        int32_t dx, dy;
        if (rec[0] == 12) {
          // Copied byte by byte because the steps need not be aligned for a 4-byte read.
          std::memcpy(&dx, p->steps() + 8 * k, 4), std::memcpy(&dy, p->steps() + 8 * k + 4, 4);
        } else {
          int16_t a, b;
          std::memcpy(&a, p->steps() + 4 * k, 2), std::memcpy(&b, p->steps() + 4 * k + 2, 2);
          dx = a, dy = b;
        }
        // Steps are relative to the previous point, so the piece is stored before x and y move on
        // to its end.
        out.push_back({x, y, x + dx, y + dy, name, cellW, cellS, size});
        x += dx, y += dy;
      }
    }
  }
  return out;
}

// The nearest point of a segment in the local projection.
double segmentMetres(const Segment& s, double px, double py) {
  // Scales x so that both axes have the same length on the ground at the point's latitude; without
  // it the foot of the perpendicular would be off.
  const double k = std::cos(py * kDegPerUnit * M_PI / 180) * 111320 / 110574;
  const double ux = (s.x2 - s.x1) * k, uy = s.y2 - s.y1, hx = (px - s.x1) * k, hy = py - s.y1;
  const double len2 = ux * ux + uy * uy;
  // Clamping keeps the foot between the two ends. A piece of zero length has no direction, and its
  // start point is used.
  const double t = len2 > 0 ? std::clamp((hx * ux + hy * uy) / len2, 0.0, 1.0) : 0;
  return groundMetres(px, py, s.x1 + t * (s.x2 - s.x1), s.y1 + t * (s.y2 - s.y1));
}

// The searches pick the members whose tile (quarter) meets the radius box; a road piece is within
// their reach through its member's box (the builder files a piece under the quarter of its
// midpoint, so a long piece may stick out of it).
bool inReach(const Segment& s, double px, double py, double miles, double margin) {
  // The margin widens or narrows the box around the radius. Half a mile is 0.5 / 69.09 degrees,
  // about 113 units north and south, and more units east and west by the cosine.
  const double dy = miles * margin / 69.09 * kUnitsPerDeg, dx = dy / std::cos(py * kDegPerUnit * M_PI / 180);
  return s.cellW <= px + dx && s.cellW + s.size >= px - dx && s.cellS <= py + dy && s.cellS + s.size >= py - dy;
}

// Holds the comparison shared by the synthetic city and the real extract, which differ only in
// data and bounds.
class ClosestTest : public SearchTest {
 protected:
  // Random points in a box against the brute force over every road piece in reach: the line's
  // point lies as far as the nearest piece, and its street is one of those at that distance.
  void randomPoints(const std::string& data, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double radius) {
    openData(data, data);
    loadAllStreets(data);
    // The pieces are copied out, so the brute force no longer depends on which map file a search
    // selects.
    const auto segments = allRoadSegments();
    ASSERT_GT(segments.size(), 100u);
    // A fixed seed makes a failing point come up again on the next run.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int32_t> rx(x1, x2), ry(y1, y2);
    int compared = 0, empty = 0;
    const double radiusMetres = radius * kMetresPerMile;
    for (int n = 0; n < 1000; ++n) {
      const int32_t px = rx(rng), py = ry(rng);
      // 1e18 stands for no piece in reach. If both stay so, the point counts as farther than the
      // radius and the result must be empty.
      double bestIn = 1e18, bestOut = 1e18;
      for (const Segment& s : segments) {
        const double d = segmentMetres(s, px, py);
        // The search box is tried 2 % smaller and 2 % larger. When the two disagree, rounding
        // could decide whether a member is opened, and the point proves nothing.
        if (inReach(s, px, py, radius, 0.98)) bestIn = std::min(bestIn, d);
        if (inReach(s, px, py, radius, 1.02)) bestOut = std::min(bestOut, d);
      }
      if (bestIn != bestOut) continue;  // the nearest piece's tile lies at the edge of the box
      const double best = bestIn;
      FindClosestStreet(lonOf(px), latOf(py), radius);
      const std::string line = host.resultText.str();
      // Only clear cases are judged: for 0.5 miles (804.7 m) there must be no line beyond 812.7 m
      // and there must be one up to 796.6 m.
      if (best > radiusMetres * 1.01) {
        EXPECT_EQ(line, "") << px << "," << py;
        ++empty;
        continue;
      }
      if (best > radiusMetres * 0.99) continue;  // at the edge of the radius
      ASSERT_FALSE(line.empty()) << px << "," << py << " nearest " << best << " m";
      const auto f = splitTabs(line);
      // The fields are name, place, house numbers, state, ZIP, longitude, latitude and miles.
      ASSERT_EQ(f.size(), 8u) << line;
      // The point is rounded to map units (up to 4.5 m); the engine's great-circle distance is
      // coarse over short distances (steps of about 9 m near zero).
      const double pointMetres = haversineMiles(lonOf(px), latOf(py), std::stod(f[5]), std::stod(f[6])) * kMetresPerMile;
      EXPECT_NEAR(pointMetres, best, 5 + best * 0.002) << px << "," << py << ": " << line;
      EXPECT_NEAR(std::stod(f[7]) * kMetresPerMile, pointMetres, 9 + pointMetres * 0.002) << line;
      // At crossings several streets are equally near, so the reported name may be that of any
      // piece within the tolerance of the best distance.
      bool named = false;
      for (const Segment& s : segments)
        if (s.name == f[0] && segmentMetres(s, px, py) <= best + 5 + best * 0.002) named = true;
      EXPECT_TRUE(named) << px << "," << py << ": " << line;
      ++compared;
    }
    // Points near a limit are skipped without failing, so this floor keeps the test from passing
    // on too few comparisons.
    EXPECT_GT(compared, 700) << empty << " without a street";
  }
};

TEST_F(ClosestTest, RandomPointsInTheSyntheticCityMatchTheBruteForce) {
  randomPoints(syntheticData(), gridX(-2), gridY(-2), gridX(51), gridY(51), 0.5);
}

TEST_F(ClosestTest, RandomPointsInWestOaklandMatchTheBruteForce) {
  // The extract's bounds.
  randomPoints(oaklandData(), SafeRound(-122.30258 * 15625), SafeRound(37.80615 * 15625),
               SafeRound(-122.29825 * 15625), SafeRound(37.80914 * 15625), 0.5);
}

TEST_F(ClosestTest, ChosenPointsGiveExactLines) {
  openData(syntheticData(), syntheticIndex());
  const auto dist = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return haversineMiles(lonOf(x1), latOf(y1), lonOf(x2), latOf(y2));
  };
  // Cuts off the last field, the distance, which is too coarse for an exact comparison and is
  // checked with a tolerance instead.
  const auto lineHead = [&]() { return host.resultText.str().substr(0, host.resultText.str().rfind('\t')); };
  // The sea, inside the state's box but far from every member.
  FindClosestStreet(-124.9, 36.0, 1);
  EXPECT_EQ(host.resultText, "");
  // Beside the interstate, between two streets: no house numbers and no ZIP.
  const int32_t ix = gridX(24.5), iy = gridY(10) + 43;
  FindClosestStreet(lonOf(ix + 2), latOf(iy), 0.5);
  EXPECT_EQ(lineHead(), "I-5\tNORTHGATE\tN/A\tCA\tN/A\t" + deg6(lonOf(ix)) + "\t" + deg6(latOf(iy)));
  // The engine's great-circle distance moves in steps of about 9 m (0.006 miles) this close.
  EXPECT_NEAR(std::stod(splitTabs(host.resultText.str())[7]), dist(ix + 2, iy, ix, iy), 0.006);
  // 50 units east of Maple Ave (12) and 43 north of 36th St: the avenue is nearer on the ground
  // (x units are shorter at this latitude), though not in raw map units.
  const int32_t px = gridX(12) + 50, py = gridY(35) + 43;
  // In raw units the street at 43 is nearer than the avenue at 50. Near 38 degrees north the
  // cosine of about 0.79 shortens the 50 to about 39.5, so the avenue wins.
  FindClosestStreet(lonOf(px), latOf(py), 0.5);
  EXPECT_EQ(lineHead(), "MAPLE AVE\tNORTHGATE\t3601 - 3699\tCA\t95813\t" + deg6(lonOf(gridX(12))) + "\t" + deg6(latOf(py)));
  EXPECT_NEAR(std::stod(splitTabs(host.resultText.str())[7]), dist(px, py, gridX(12), py), 0.006);
  EXPECT_EQ(mapFiles().count(), 1) << "the members loaded by the search are unloaded";
}

TEST_F(ClosestTest, AMemberLoadedBeforeStaysLoaded) {
  openData(syntheticData(), syntheticIndex());
  const int32_t px = gridX(12) + 50, py = gridY(35) + 43;
  std::vector<ShortStr> members;
  ASSERT_TRUE(ReadArchiveMembers(syntheticData() + "06.AEF", members));
  ShortStr near;
  // Finds the member whose tile holds the point. West and south edges belong to a tile, east and
  // north edges to its neighbour, so a point on a shared edge has one owner.
  for (const ShortStr& m : members) {
    MapUnit w, n, e, s;
    DecodeTileBox(m, w, n, e, s);
    if (px >= w && px < e && py >= s && py < n) near = m;
  }
  ASSERT_FALSE(near.empty());
  engine().DataDir = syntheticData();
  vjkLoader().LoadMapFile(9, "06.AEF", near.view());
  // The base map and the member loaded by hand, before any search has run.
  ASSERT_EQ(mapFiles().count(), 2);
  FindClosestStreet(lonOf(px), latOf(py), 0.5);
  EXPECT_FALSE(host.resultText.empty());
  std::vector<std::string> names;
  for (int i = 1; i <= mapFiles().count(); ++i) names.push_back(mapFiles().entry(i).name.str());
  // The search may unload only what it loaded itself: the member is still there, in its place, and
  // nothing was added.
  EXPECT_EQ(names, std::vector<std::string>({"VEXEL.ZIP", near.str()}));
}

// The hits are kept sorted by distance. At the same point a repeated street name is dropped even
// with other house numbers, while another street stays and follows the earlier one.
TEST(ClosestCandidates, CornerTiesAndTheTopTen) {
  ClosestScan scan;
  scan.cx = -1900000, scan.cy = 600000;
  AddClosestCandidate(scan, "ELM ST\tX\t1 - 9\t00001", -1900000, 600010);
  AddClosestCandidate(scan, "OAK AVE\tX\t2 - 8\t00001", -1900000, 600010);  // the same corner
  AddClosestCandidate(scan, "ELM ST\tX\t11 - 19\t00001", -1900000, 600010);  // the same street again
  // Added last but only 5 units away, so it must move to the front.
  AddClosestCandidate(scan, "PINE ST\tX\tN/A\tN/A", -1900000, 600005);
  ASSERT_EQ(scan.hits.size(), 3u);
  EXPECT_EQ(scan.hits[0].text, "PINE ST\tX\tN/A\tN/A");
  EXPECT_EQ(scan.hits[1].text, "ELM ST\tX\t1 - 9\t00001");
  EXPECT_EQ(scan.hits[2].text, "OAK AVE\tX\t2 - 8\t00001");
  // S0 to S19 lie 100, 110, 120 units away and so on. Three hits are already there, so S0 to S6
  // fill the ten places and the rest fall off.
  for (int i = 0; i < 20; ++i) AddClosestCandidate(scan, ShortStr("S") + IntToShortStr(i), -1900000, 600100 + 10 * i);
  ASSERT_EQ(scan.hits.size(), 10u);
  for (size_t i = 1; i < scan.hits.size(); ++i) EXPECT_LE(scan.hits[i - 1].distance, scan.hits[i].distance);
  EXPECT_EQ(scan.hits.back().text, "S6");
}

TEST_F(ClosestTest, AddressTextAndPlaceRules) {
  auto seg = TSegmentAddrRecord{};
  // The span is signed: 198 with -98 runs down to 100, and the text still gives the lower number
  // first.
  seg.type = RkSegmentAddr, seg.addrStart = 198, seg.span = -98;
  const struct {
    const char* place;
    std::string want;
  } cases[] = {{"SPRINGFIELD", "SPRINGFIELD\t100 - 198\tN/A"},
               {"SPRINGFIELD:217", "SPRINGFIELD\t100 - 198\tN/A"},
               {"217:SPRINGFIELD", "SPRINGFIELD\t100 - 198\tN/A"},
               {"", "\t100 - 198\tN/A"}};
  for (const auto& c : cases) {
    searchState().CurrentPlaceName = c.place;
    EXPECT_EQ(BuildAddressText(&seg).str(), c.want) << c.place;
  }
  // A span of 0 gives a single number instead of a range, and a start of -1 means that there are
  // no numbers.
  seg.span = 0;
  searchState().CurrentPlaceName = "X";
  EXPECT_EQ(BuildAddressText(&seg).str(), "X\t198\tN/A") << "one number";
  seg.addrStart = -1;
  EXPECT_EQ(BuildAddressText(&seg).str(), "X\tN/A\tN/A") << "no house numbers";
}

TEST_F(ClosestTest, ARepeatedNameReferenceAfterASeparatorNamesItsStreet) {
  loadBase(dir);
  VjkWriter w;
  // The text is the stream's first record, so both name references below point to it as number 1.
  w.text("ELM ST");
  w.featureCode(6);
  w.label(87, 0, 0, "RIVERTON");
  w.nameRef(1);
  w.featureCode(78);
  piece(w, range(100, 198), -1900000, 600000, -1899900, 600000);
  // The separator ends the name in force, so the second piece is named only if the repeated
  // reference to the same text is taken up again. The place RIVERTON carries on past it.
  w.separator();
  w.nameRef(1);
  piece(w, range(200, 298), -1899000, 600000, -1898900, 600000);
  w.separator();
  const int slot = loadStream(dir, "ELM.VJK", w);
  ClosestScan scan;
  // The centre lies 10 units north of the middle of the second piece, so the nearest point is
  // straight below it at -1898950, 600000.
  scan.cx = -1898950, scan.cy = 600010;
  // The scan is called directly here, so the test sets the distance limit itself.
  scan.threshold = 1000;
  ScanMapFileForStreets(slot, scan);
  ASSERT_FALSE(scan.hits.empty());
  EXPECT_EQ(scan.hits[0].text, "ELM ST\tRIVERTON\t200 - 298\tN/A");
  EXPECT_EQ(std::tuple(scan.hits[0].x, scan.hits[0].y), std::tuple(-1898950, 600000));
}

TEST_F(ClosestTest, AnUnreadableRecordEndsTheWalkWithASearchError) {
  loadBase(dir);
  VjkWriter w;
  w.featureCode(78);
  piece(w, range(100, 198), -1900000, 600000, -1899900, 600000);
  piece(w, range(200, 298), -1899900, 600000, -1899800, 600000);
  const int slot = loadStream(dir, "BAD.VJK", w);
  mapFiles().SelectMapFile(slot);
  // Damages the first piece after loading, with a negative step count. The walk ends there, so the
  // intact second piece does not appear among the hits.
  reinterpret_cast<TPolylineHeader*>(engine().records.RecordById(1))->count = -1;
  ClosestScan scan;
  scan.cx = -1899850, scan.cy = 600100;
  scan.threshold = 1000;
  ScanMapFileForStreets(slot, scan);
  EXPECT_TRUE(scan.error);
  ASSERT_EQ(scan.hits.size(), 1u);
  EXPECT_EQ(scan.hits[0].text, "*Search Error*");
  EXPECT_EQ(std::tuple(scan.hits[0].x, scan.hits[0].y), std::tuple(-1899850, 600100)) << "no point yet: the centre";
}

TEST_F(ClosestTest, TheDialogsSearchListsTheTenNearest) {
  openData(syntheticData(), syntheticIndex());
  searchState().SearchRadius = 0.2;
  std::vector<TClosestHit> hits;
  EXPECT_TRUE(ClosestStreets(gridX(24.5), gridY(30) + 40, hits));
  ASSERT_EQ(hits.size(), 10u);
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
  EXPECT_EQ(splitTabs(hits[0].text.str())[0], "I-5");
  int asked = 0;
  // The callback answers false the first time and true the second, so the search goes through one
  // member and stops before the next.
  ClosestStreets(gridX(24.5), gridY(30), hits, [&] { return ++asked > 1; });
  EXPECT_EQ(asked, 2) << "the stop flag is asked before each member";
}

// ---------------------------------------------------------------- closest place

// An Mcity.zpx with the given place points in one member.
void placeArchive(const std::filesystem::path& dir, const std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>>& pts) {
  VjkWriter w;
  w.featureCode(16);
  int number = 1;
  int32_t col = 0, row = 0;
  // All points go into one member, named after the cell of the last point, so the places passed in
  // must lie in the same cell.
  for (const auto& [name, x, y, pop] : pts) {
    w.place(x, y, number++, pop, 0, name);
    col = (x + kGridOriginX) / kCellM, row = y / kCellM;
  }
  auto bytes = buildArchive({{TileCodeOf('M', col, row).str() + "98", w.bytes(), 100}}, ArchiveForm::MapArchive);
  ASSERT_TRUE(bytes);
  writeText(dir / "Mcity.zpx", std::string(bytes->begin(), bytes->end()));
}

TEST_F(SearchTest, ClosestPlaceRules) {
  loadBase(dir);
  // Seen from y 600100, NEAR is 100 units to the south and FAR 900 to the north, so FAR can win
  // only where the population rule shuts NEAR out.
  placeArchive(dir, {{"NEAR", -1900000, 600000, -5000}, {"FAR", -1900000, 601000, 200000}});
  const double lon = lonOf(-1900000), lat = latOf(600100);
  const double dNear = SphereDistance(-1900000, 600000, -1900000, 600100);
  const std::string nearRow = "NEAR\t1\t5000\t" + RealToDecStr(dNear).str() + "\t" + RealToStr(lonOf(-1900000)).str() +
                              "," + RealToStr(latOf(600000)).str();
  EXPECT_EQ(SearchClosestPlace(0, 0, lon, lat, 5).str(), nearRow) << "a negative population counts as its size";
  // The second argument chooses the population rule: 1 wants more than the given number, -1 fewer,
  // and 0 ignores it. Both comparisons are strict.
  EXPECT_EQ(SearchClosestPlace(4000, 1, lon, lat, 5).str(), nearRow);
  EXPECT_EQ(splitTabs(SearchClosestPlace(5000, 1, lon, lat, 5).str())[0], "FAR") << "5000 is not above 5000";
  EXPECT_EQ(splitTabs(SearchClosestPlace(100000, -1, lon, lat, 5).str())[0], "NEAR");
  EXPECT_EQ(SearchClosestPlace(1000000, 1, lon, lat, 5).str(), "");
  EXPECT_EQ(SearchClosestPlace(0, 0, lon, lat, 0).str(), "") << "radius 0";
  // A radius 1 % short of the nearest place finds nothing.
  EXPECT_EQ(SearchClosestPlace(0, 0, lon, lat, dNear * 0.99).str(), "");
  EXPECT_EQ(mapFiles().count(), 1) << "the member is unloaded";
  // A user city at exactly the same distance stays.
  searchState().nearestUserCity = [&](MapUnit, MapUnit, double, int, int32_t, ShortStr& row, double& miles) {
    row = ShortStr("USERTOWN\t0\t10\t" + RealToDecStr(dNear).str() + "\t0,0");
    // The same distance as NEAR: a place from the archive replaces the user city only if it is
    // strictly nearer.
    miles = dNear;
    return true;
  };
  EXPECT_EQ(splitTabs(SearchClosestPlace(0, 0, lon, lat, 5).str())[0], "USERTOWN");
  MapUnit x1, y1, x2, y2;
  McityTileBox("M121298", x1, y1, x2, y2);
  // Column and row "12" in base 36 are 38.
  EXPECT_EQ(std::tuple(x1, y1, x2, y2), std::tuple(38 * 78125 - 2812500, 38 * 78125, 39 * 78125 - 2812500, 39 * 78125));
}

TEST_F(SearchTest, ClosestPlacesOfTheExportedDataMatchTheBruteForce) {
  MapSettings& s = mapSettings();
  s.Path_data1 = realIndex();
  struct Place {
    std::string name;
    double lon, lat;
    long long pop;
  };
  std::vector<Place> places;
  std::ifstream in(realCsv() + "places.csv");
  std::string line;
  std::getline(in, line);
  // Only places in states that the engine's table knows take part in the brute force.
  std::set<std::string> states;
  for (int i = 1; i <= 56; ++i)
    if (!StateCodeTable()[size_t(i)].empty()) states.insert(StateCodeTable()[size_t(i)].str());
  while (std::getline(in, line)) {
    // "id","name","state","latitude","longitude","population"
    std::vector<std::string> f;
    std::string cur;
    // Commas inside quotes belong to the field, and the quotes themselves are dropped.
    bool q = false;
    for (char c : line) {
      if (c == '"') q = !q;
      else if (c == ',' && !q) f.push_back(cur), cur.clear();
      else cur += c;
    }
    // The last field has no comma after it and must be added here, or the line would have five
    // fields and be skipped.
    f.push_back(cur);
    // The file gives latitude before longitude, while Place wants longitude first, hence f[4]
    // before f[3].
    if (f.size() == 6 && states.count(f[2])) places.push_back({f[1], std::stod(f[4]), std::stod(f[3]), std::stoll(f[5])});
  }
  ASSERT_GT(places.size(), 10000u);
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> lonD(-123, -71), latD(26, 48);
  const struct {
    int32_t pop;
    int test;
  } tests[] = {{0, 0}, {100000, 1}, {1000, -1}};
  int compared = 0;
  for (int n = 0; n < 300; ++n) {
    const double lon = lonD(rng), lat = latD(rng), radius = 40;
    // The three population rules take turns, so each gets 100 of the 300 points.
    const auto& t = tests[n % 3];
    const Place* best = nullptr;
    // Looks 1 % past the radius, to 40.4 miles. If nothing is found even there, the search must
    // return an empty row; a best place between 39.6 and 40.4 miles is not judged.
    double bestMiles = radius * 1.01;
    for (const Place& p : places) {
      const bool ok = t.test == 1 ? p.pop > t.pop : t.test == -1 ? p.pop < t.pop : true;
      const double d = haversineMiles(lon, lat, p.lon, p.lat);
      if (ok && d < bestMiles) bestMiles = d, best = &p;
    }
    const std::string row = SearchClosestPlace(t.pop, t.test, lon, lat, radius).str();
    if (!best) {
      EXPECT_EQ(row, "") << lon << "," << lat;
      continue;
    }
    if (bestMiles > radius * 0.99) continue;
    ASSERT_FALSE(row.empty()) << lon << "," << lat << " " << best->name;
    const auto f = splitTabs(row);
    ASSERT_EQ(f.size(), 5u) << row;
    // The row holds one byte per character and the CSV is UTF-8, so bytes from 0x80 up become two:
    // 0xF1 turns into 0xC3 0xB1.
    std::string utf8;
    for (unsigned char c : f[0]) {
      if (c < 0x80) utf8 += char(c);
      else utf8 += char(0xC0 | c >> 6), utf8 += char(0x80 | (c & 0x3F));
    }
    EXPECT_NEAR(std::stod(f[3]), bestMiles, 0.01 + bestMiles * 0.003) << row;
    // Names are compared only when the distances agree to 0.001 miles; otherwise rounding may have
    // put another, almost equally near place first.
    if (std::fabs(std::stod(f[3]) - bestMiles) < 0.001) EXPECT_EQ(utf8, best->name) << lon << "," << lat;
    const bool popOk = t.test == 1 ? std::stoll(f[2]) > t.pop : t.test == -1 ? std::stoll(f[2]) < t.pop : true;
    EXPECT_TRUE(popOk) << row;
    ++compared;
  }
  // Keeps the test from passing when nearly all points were skipped or had no place in reach.
  EXPECT_GT(compared, 100);
}

}  // namespace
