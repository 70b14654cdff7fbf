// mapsearch: runs the map control's searches on a data folder and prints the rows a host gets
// (Result and each DoFind / DoFindPlace row, TAB-separated, one a line).
//   mapsearch [--data DIR] [--index DIR] COMMAND ...
//     zip NUMBER | zip PATTERN           FindZipCode, or ListZipCodes when the text has ? or *
//     city TEXT                         ListCities when the text has ? or *, else FindCityEntry
//     phone AAAEEE                      FindAreaCodeExchange
//     street NAME [--cross NAME] [--house N] [--at LON,LAT] [--radius MILES] [--state ST]
//     closest LON LAT RADIUS            FindClosestStreet
//     place LON LAT RADIUS [POP TEST]   SearchClosestPlace (TEST 1 above, -1 below, 0 any)
//     query LON LAT [TOLERANCE]         the object query with a geometric hit test (map units)
//     route SLON SLAT FLON FLAT [--type N] [--roads FILE]
//                                       a route calculation from start to finish with the route type
//                                       N (0..4, the routing window's list; 1 Fastest by default):
//                                       the routing process report, then the directions rows
// --data is the map data folder (street archives, city layer, base map); --index the search-data
// folder with ZIP.BIN, Cities.bin, FON.BIN and the place points' Mcity.zpx (default: --data). Exit status 1 when nothing was found.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routewindow.h"
#include "platform/core/numbers.h"

namespace {

using mapengine::ShortStr;

class PrintingHost : public mapengine::MapHost {
 public:
  void* windowHandle() const override { return nullptr; }
  int32_t mapMode() const override { return mapengine::MdNormal; }
  int32_t coords() const override { return mapengine::CdLonLat; }
  ShortStr result() const override { return result_; }
  void setResult(const ShortStr& text) override { result_ = text; }
  void doFind(const ShortStr& text) override { print(text); }
  void doFindPlace(const ShortStr& text) override {
    result_ = text;
    print(text);
  }
  void doFindRte(const ShortStr&) override {}
  void doFindDir(const ShortStr&) override {}
  void doStatus(int32_t, int32_t) override {}
  void showMessage(const ShortStr& text) override { std::fprintf(stderr, "%s\n", text.str().c_str()); }
  void redraw() override {}
  bool pumpMessage() override { return false; }

  void print(const ShortStr& text) {
    std::printf("%s\n", text.str().c_str());
    ++rows;
  }
  int rows = 0;

 private:
  ShortStr result_;
};

// The routing window of a calculation run from the command line: the report and the directions
// rows are printed as they come, each line tagged with what it is.
class PrintingRouteWindow : public mapsearch::RouteWindow {
 public:
  void routeReport(std::string_view line) override { std::printf("report\t%.*s\n", int(line.size()), line.data()); }
  void routeStatus(std::string_view, std::string_view) override {}
  void dialogStatus(std::string_view text, uint32_t) override {
    std::printf("status\t%.*s\n", int(text.size()), text.data());
  }
  void tickProgress(std::string_view) override {}
  void clearDirections() override {}
  void addDirectionsRow(std::string_view row) override {
    std::printf("row\t%.*s\n", int(row.size()), row.data());
    ++rows;
  }
  int rows = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: mapsearch [--data DIR] [--index DIR] COMMAND ...\n"
               "  zip NUMBER|PATTERN\n  city TEXT\n  phone AAAEEE\n"
               "  street NAME [--cross NAME] [--house N] [--at LON,LAT] [--radius MILES] [--state ST]\n"
               "  closest LON LAT RADIUS\n  place LON LAT RADIUS [POP TEST]\n  query LON LAT [TOLERANCE]\n"
               "  route SLON SLAT FLON FLAT [--type N] [--roads FILE]\n");
  return 2;
}

bool num(const char* s, double& v) {
  const auto d = platform::parseDouble(s);
  if (!d) {
    std::fprintf(stderr, "mapsearch: not a number: %s\n", s);
    return false;
  }
  v = *d;
  return true;
}

bool wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string folderOf(const std::string& s) {
  std::string f = std::filesystem::absolute(s).lexically_normal().string();
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// A view of 800 by 600 pixels at `miles` per inch centred on a point.
void viewAt(double lon, double lat, double miles) {
  mapengine::TViewRec& v = mapengine::CurView();
  v.DrawWidth = v.WindowWidth = 800;
  v.DrawHeight = v.WindowHeight = 600;
  v.Aspect = 1;
  v.ScaleX = v.ScaleY = mapengine::ScaleForMiles(miles);
  v.Left = mapengine::SafeRound(lon * mapengine::kUnitsPerDeg - 400 / v.ScaleX);
  v.Bottom = mapengine::SafeRound(lat * mapengine::kUnitsPerDeg - 300 / v.ScaleY);
  v.Right = mapengine::SafeRound(v.Left + 800 / v.ScaleX);
  v.Top = mapengine::SafeRound(v.Bottom + 600 / v.ScaleY);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = ".", index;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--data") data = argv[i + 1];
    else if (opt == "--index") index = argv[i + 1];
    else return usage();
  }
  if (i >= argc) return usage();
  const std::string cmd = argv[i++];
  std::vector<std::string> args(argv + i, argv + argc);

  using namespace mapengine;
  PrintingHost host;
  Engine& e = engine();
  mapsearch::RegisterRoutingUnit();  // before the engine starts with the host
  e.attach(&host);
  const std::string dataDir = folderOf(data);
  e.DataDir = dataDir;
  InitViewDefaults();
  StartupLoad();  // the base map takes slot 1, which the searches never scan
  MapSettings& s = mapSettings();
  // The search-data folder also holds the place points of the city layer (mapindex writes both).
  s.Path_states = s.Path_data2 = dataDir;
  s.Path_data1 = s.Path_data3 = index.empty() ? dataDir : folderOf(index);
  e.coord.CoordDecimals = 6;

  int status = 0;
  if (cmd == "zip" && args.size() == 1) {
    if (wild(args[0])) {
      mapsearch::ListZipCodes(ShortStr(args[0]));
    } else {
      mapsearch::FindZipCode(std::atoi(args[0].c_str()));
      if (!host.result().empty()) host.print(host.result());
    }
  } else if (cmd == "city" && args.size() == 1) {
    if (wild(args[0])) mapsearch::ListCities(ShortStr(args[0]));
    else mapsearch::FindCityEntry(ShortStr(args[0]));
  } else if (cmd == "phone" && args.size() == 1) {
    mapsearch::FindAreaCodeExchange(ShortStr(args[0]));
  } else if (cmd == "street" && !args.empty()) {
    std::string cross = "?", state;
    double lon = 0, lat = 0, radius = 0, house = 0;
    for (size_t k = 1; k + 1 < args.size() + 1 && k < args.size(); k += 2) {
      if (k + 1 >= args.size()) return usage();
      const std::string& o = args[k];
      const char* v = args[k + 1].c_str();
      if (o == "--cross") cross = v;
      else if (o == "--state") state = v;
      else if (o == "--house") { if (!num(v, house)) return 2; }
      else if (o == "--radius") { if (!num(v, radius)) return 2; }
      else if (o == "--at") {
        const std::string at = v;
        const auto comma = at.find(',');
        if (comma == std::string::npos || !num(at.substr(0, comma).c_str(), lon) || !num(at.substr(comma + 1).c_str(), lat))
          return usage();
      } else {
        return usage();
      }
    }
    mapsearch::FindStreets(ShortStr(args[0]), ShortStr(cross), int32_t(house), lon, lat, radius, ShortStr(state));
  } else if (cmd == "closest" && args.size() == 3) {
    double lon, lat, r;
    if (!num(args[0].c_str(), lon) || !num(args[1].c_str(), lat) || !num(args[2].c_str(), r)) return 2;
    mapsearch::FindClosestStreet(lon, lat, r);
    if (!host.result().empty()) host.print(host.result());
  } else if (cmd == "place" && (args.size() == 3 || args.size() == 5)) {
    double lon, lat, r, pop = 0, test = 0;
    if (!num(args[0].c_str(), lon) || !num(args[1].c_str(), lat) || !num(args[2].c_str(), r)) return 2;
    if (args.size() == 5 && (!num(args[3].c_str(), pop) || !num(args[4].c_str(), test))) return 2;
    const ShortStr row = mapsearch::SearchClosestPlace(int32_t(pop), int(test), lon, lat, r);
    if (!row.empty()) host.print(row);
  } else if (cmd == "query" && (args.size() == 2 || args.size() == 3)) {
    double lon, lat, tol = 20;
    if (!num(args[0].c_str(), lon) || !num(args[1].c_str(), lat) || (args.size() == 3 && !num(args[2].c_str(), tol)))
      return 2;
    viewAt(lon, lat, 0.5);
    LoadViewData(CurView().ScaleX);
    auto& q = mapsearch::queryState();
    q.renderer = mapsearch::GeometricQueryRenderer(tol);
    q.show = [&](const mapsearch::TQueryTexts& t) {
      const std::pair<const char*, const ShortStr*> lines[] = {
          {"Name", &t.lb1},   {"Second name", &t.lb6}, {"No", &t.lb2},     {"Place", &t.lb4},
          {"County", &t.lb5}, {"State", &t.lb7},       {"Zip", &t.lb3},    {"Feature", &t.label5},
          {"From", &t.lbfx},  {"From units", &t.lbfy}, {"To", &t.lbtx},    {"To units", &t.lbty},
          {"Str", &t.label7}, {"Layer", &t.label13},   {"Type", &t.label14}, {"Code", &t.label15}};
      for (const auto& [label, text] : lines) {
        if (text == &t.lb6 && !t.lb6Visible) continue;
        host.print(ShortStr(label) + "\t" + *text);
      }
    };
    mapsearch::QueryObjectAt(lon, lat);
  } else if (cmd == "route" && args.size() >= 4) {
    double sx, sy, fx, fy, type = 1;
    if (!num(args[0].c_str(), sx) || !num(args[1].c_str(), sy) || !num(args[2].c_str(), fx) ||
        !num(args[3].c_str(), fy))
      return 2;
    for (size_t k = 4; k < args.size(); k += 2) {
      if (k + 1 >= args.size()) return usage();
      if (args[k] == "--type") {
        if (!num(args[k + 1].c_str(), type) || type < 0 || type > 4) return usage();
      } else if (args[k] == "--roads") {
        mapsearch::routeState().userRoadPath = args[k + 1];
      } else {
        return usage();
      }
    }
    // The highway network's corridor archive lies with the map data.
    s.Path_data1 = dataDir;
    mapsearch::routeSettings().RouteType = uint8_t(type);
    mapsearch::RouteState& rs = mapsearch::routeState();
    rs.RouteStartX = SafeRound(sx * kUnitsPerDeg);
    rs.RouteStartY = SafeRound(sy * kUnitsPerDeg);
    rs.RouteFinishX = SafeRound(fx * kUnitsPerDeg);
    rs.RouteFinishY = SafeRound(fy * kUnitsPerDeg);
    PrintingRouteWindow window;
    mapsearch::setRouteWindow(&window);
    mapsearch::RunRoute(mapsearch::RT_Spots | mapsearch::RT_Total | mapsearch::RT_NoMessage);
    mapsearch::setRouteWindow(nullptr);
    if (!rs.RouteSucceeded) status = 1;
    else host.rows += window.rows;
  } else {
    status = usage();
  }
  if (status == 0 && host.rows == 0) status = 1;
  e.detach(&host);
  return status;
}
