// The run command's sample as its tree made it, opened as `./run.sh` opens it: the viewer on the
// registered real map control, the map path named in the sample's machine settings, the sample's map
// settings handed to the control as a new user's. The whole-country view shows every state in its
// colour of the default scheme, water where water is (the oceans under their names, the Great Lakes
// whole, Hudson Bay) and the neighbours' land; a ZIP code search of 94607 goes to the view that holds
// West Oakland's streets, drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <map>

#include "mapcontrol/control/com/vexelids.h"
#include "mapcontrol/search/dialogs/indexdlgs.h"
#include "platform/comlite/host.h"
#include "platform/core/files.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "tests/viewer/appfixture.h"
#include "viewer/viewerresources.h"

using namespace vtest;
using platform::PromptAnswer;
namespace fs = std::filesystem;

namespace {

const fs::path kSample = SAMPLE_DIR;
const fs::path kMapData = kSample / "map" / "data";

// Colours as a picture holds them (0xRRGGBB) from the control's colour values ($BBGGRR).
constexpr QRgb rgb(uint32_t colorRef) {
  return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}
const QRgb kWater = rgb(0xE0BA96);  // the second map palette colour, the sea's
const QRgb kLand = rgb(0x80FFFF);   // the land outside the states

// The shades of the default colour scheme (1 to 24) and each state's shade number in it, for the
// state codes 1 to 56, Puerto Rico (43) and the Virgin Islands (52).
const uint32_t kShades[] = {0xDADADA, 0xDCF1EC, 0xD6D6CB, 0xE2DEEF, 0xC5E9F1, 0xF5E9F4, 0xD1DAD5, 0xC0DCD6,
                            0xE8E1DB, 0xD2D7DF, 0xE2E6DF, 0xC8D2DF, 0xCFCAD7, 0xDBE1E3, 0xD8CFCF, 0xC9E2E2,
                            0xF1EEE7, 0xD5EAF4, 0xD8D2CF, 0xC78583, 0xC0B7B7, 0xF7BAFF};
const std::map<int, int> kShadeOfState = {
    {1, 14}, {2, 1},  {4, 2},  {5, 3},  {6, 3},  {8, 7},  {9, 6},  {10, 2}, {11, 3}, {12, 2}, {13, 3}, {15, 2},
    {16, 3}, {17, 18}, {18, 2}, {19, 2}, {20, 15}, {21, 3}, {22, 2}, {23, 18}, {24, 5}, {25, 3}, {26, 6}, {27, 6},
    {28, 7}, {29, 5}, {30, 10}, {31, 3}, {32, 4}, {33, 3}, {34, 6}, {35, 16}, {36, 12}, {37, 3}, {38, 3}, {39, 14},
    {40, 2}, {41, 2}, {42, 17}, {43, 6}, {44, 4}, {45, 6}, {46, 4}, {47, 2}, {48, 3}, {49, 6}, {50, 5}, {51, 4},
    {52, 2}, {53, 4}, {54, 6}, {55, 3}, {56, 2}};

// A place well inside each state (longitude, latitude) and the side of a view around it that the
// state fills.
struct StatePlace {
  int code;
  const char* name;
  double lon, lat, side;
};
const StatePlace kStates[] = {
    {1, "Alabama", -86.8, 32.8, 1},        {2, "Alaska", -150, 64, 2},
    {4, "Arizona", -111.7, 34.3, 1},       {5, "Arkansas", -92.4, 34.9, 1},
    {6, "California", -119.5, 37, 1},      {8, "Colorado", -105.5, 39, 1},
    {9, "Connecticut", -72.7, 41.6, 0.3},  {10, "Delaware", -75.5, 39, 0.2},
    {11, "District of Columbia", -77.02, 38.9, 0.03},
    {12, "Florida", -81.7, 28.5, 1},       {13, "Georgia", -83.4, 32.7, 1},
    {15, "Hawaii", -155.5, 19.6, 0.4},     {16, "Idaho", -114.6, 44, 1},
    {17, "Illinois", -89.2, 40, 1},        {18, "Indiana", -86.3, 40, 1},
    {19, "Iowa", -93.5, 42, 1},            {20, "Kansas", -98.4, 38.5, 1},
    {21, "Kentucky", -85.3, 37.5, 0.6},    {22, "Louisiana", -92, 31, 1},
    {23, "Maine", -69.2, 45.3, 1},         {24, "Maryland", -77.2, 39.5, 0.2},
    {25, "Massachusetts", -71.8, 42.3, 0.3}, {26, "Michigan", -84.6, 43.5, 1},
    {27, "Minnesota", -94.3, 46.3, 1},     {28, "Mississippi", -89.7, 32.7, 1},
    {29, "Missouri", -92.5, 38.4, 1},      {30, "Montana", -109.6, 47, 1},
    {31, "Nebraska", -99.8, 41.5, 1},      {32, "Nevada", -116.9, 39.3, 1},
    {33, "New Hampshire", -71.6, 43.6, 0.4}, {34, "New Jersey", -74.6, 40.2, 0.3},
    {35, "New Mexico", -106.1, 34.4, 1},   {36, "New York", -75.5, 42.9, 1},
    {37, "North Carolina", -79.4, 35.6, 1}, {38, "North Dakota", -100.5, 47.4, 1},
    {39, "Ohio", -82.8, 40.3, 1},          {40, "Oklahoma", -97.5, 35.5, 1},
    {41, "Oregon", -120.5, 43.9, 1},       {42, "Pennsylvania", -77.7, 40.9, 1},
    {43, "Puerto Rico", -66.5, 18.2, 0.3}, {44, "Rhode Island", -71.55, 41.7, 0.15},
    {45, "South Carolina", -80.9, 33.9, 1}, {46, "South Dakota", -100.2, 44.4, 1},
    {47, "Tennessee", -86.4, 35.8, 0.6},   {48, "Texas", -99.3, 31.3, 1},
    {49, "Utah", -111.7, 39.3, 1},         {50, "Vermont", -72.7, 44, 0.4},
    {51, "Virginia", -78.6, 37.5, 0.6},    {52, "Virgin Islands", -64.78, 17.73, 0.06},
    {53, "Washington", -120.5, 47.4, 1},   {54, "West Virginia", -80.6, 38.6, 0.5},
    {55, "Wisconsin", -89.8, 44.6, 1},     {56, "Wyoming", -107.5, 43, 1},
};

// The West Oakland extract's bounds (tests/data/README.md).
constexpr double kOaklandWest = -122.30258, kOaklandEast = -122.29825, kOaklandSouth = 37.80615,
                 kOaklandNorth = 37.80914;

// A picture kept for a person to look at, in the build tree's test output.
void saveOutput(const QImage& image, const std::string& name) {
  const fs::path dir = fs::path(PROJECT_BINARY_DIR) / "test-output" / "viewer_sample";
  fs::create_directories(dir);
  image.save(QString::fromStdString((dir / (name + ".png")).string()), "PNG");
}

// The most common colour of a picture but for black and white (lines and names).
QRgb commonest(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c != 0 && c != 0xFFFFFF) ++counts[c];
    }
  if (counts.empty()) return 0;
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

class SampleTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!fs::exists(kSample / "sample.qrv"))
      GTEST_SKIP() << "no sample at " << kSample << ": the tree that the run command builds makes it (./run.sh)";
    if (!fs::exists(kMapData / "ZIP.BIN"))
      GTEST_SKIP() << "the sample at " << kSample << " was made without its public data (" << kMapData / "SOURCES.txt"
                   << " says why)";
    AppFixture::SetUp();
    // The real control in place of the fixture's stand-in, registered as an installation does.
    const std::string command = std::string("\"") + REGSERVER_PATH + "\" \"" + GEODREL40_PATH + "\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    comlite::ClassRegistration reg;
    ASSERT_EQ(comlite::lookUpClass(vexel::kClassId, reg), comlite::hresult::ok);
    ASSERT_EQ(reg.libraryPath, GEODREL40_PATH);
    // As the run command starts the viewer: the map path in the machine settings only, and the
    // sample's map settings as those of a user who has none yet.
    platform::Settings::currentUser(viewer::kFrameListKey).deleteValue(viewer::kMapDataPathValue);
    writeMachineText(viewer::kMachineKey, viewer::kMapDataPathValue, (kSample / "map").string());
    auto controlData = platform::userFolder(platform::UserFolder::Data, "Geodrel40");
    ASSERT_TRUE(controlData);
    fs::copy_file(kMapData / "Geodrel40.cfg", *controlData / "Geodrel40.cfg", fs::copy_options::overwrite_existing);
    queue(PromptAnswer::dialogButton(platform::kIdOk));  // the open-action preset: the street map
    ASSERT_TRUE(start({QString::fromStdString((kSample / "sample.qrv").string())}));
    view = viewOf(onlyDocument());
    ASSERT_TRUE(waitForExtent(view));
    map = view->vexel().ControlWidget();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return map->size() == view->size() && view->overlaysDrawn() > 0; }));
  }

  // Shows the box in the control and returns its picture once drawn.
  QImage show(double west, double north, double east, double south) {
    const int before = view->overlaysDrawn();
    EXPECT_TRUE(view->vexel().ZoomWindow(west, north, east, south));
    EXPECT_TRUE(pumpUntil([&] { return view->overlaysDrawn() > before; }));
    pump(50);
    return picture();
  }
  // The map window's picture: the map with the view's drawing over it.
  QImage picture() { return view->MapSurface()->surfaceImage().convertToFormat(QImage::Format_RGB32); }
  // The pixel of a place in the control's picture of its current view.
  QPoint pixelOf(const QImage& image, double lon, double lat) {
    const double left = *view->vexel().GetLonLeft(), right = *view->vexel().GetLonRight();
    const double top = *view->vexel().GetLatTop(), bottom = *view->vexel().GetLatBottom();
    return {int(std::lround((lon - left) / (right - left) * image.width())),
            int(std::lround((top - lat) / (top - bottom) * image.height()))};
  }
  // The most common colour of the square of 2 half + 1 pixels around a place.
  QRgb around(const QImage& image, double lon, double lat, int half = 3) {
    const QPoint p = pixelOf(image, lon, lat);
    return commonest(image.copy(p.x() - half, p.y() - half, 2 * half + 1, 2 * half + 1));
  }

  viewer::CNimbrelView* view = nullptr;
  QWidget* map = nullptr;
};

}  // namespace

// Each state (the District of Columbia, Puerto Rico and the Virgin Islands among them) fills a view
// around a place inside it with its own colour.
TEST_F(SampleTest, TheBaseMapDrawsEveryStateInItsColour) {
  for (const StatePlace& s : kStates) {
    SCOPED_TRACE(s.name);
    const double h = s.side / 2;
    const QImage image = show(s.lon - h, s.lat + h, s.lon + h, s.lat - h);
    const QRgb expected = rgb(kShades[kShadeOfState.at(s.code) - 1]);
    EXPECT_EQ(commonest(image), expected) << std::hex << "the state's colour " << expected << " fills its view";
    if (commonest(image) != expected) saveOutput(image, std::string("sample-state-") + s.name);
  }
}

// Zoom All Out: the whole country with water where water is, the oceans' names standing on it, and
// the neighbours' land.
TEST_F(SampleTest, TheWholeCountryShowsWaterWhereWaterIs) {
  const int before = view->overlaysDrawn();
  frame().routeCommand(viewer::cmd::kZoomAll);
  ASSERT_TRUE(pumpUntil([&] { return view->overlaysDrawn() > before; }));
  pump(50);
  const QImage image = picture();
  saveOutput(image, "sample-whole-country");
  struct Place {
    const char* name;
    double lon, lat;
    QRgb colour;
  };
  for (const Place& p : {Place{"the Pacific, west of its name's end", -128, 39, kWater},
                         Place{"the Atlantic, under its name", -75, 31, kWater},
                         Place{"the Gulf of Mexico, under its name", -88.2, 25.5, kWater},
                         Place{"Lake Michigan", -87, 44, kWater},
                         Place{"Lake Superior's Canadian half", -87.5, 48.3, kWater},
                         Place{"Lake Erie's Canadian half", -81, 42.5, kWater},
                         Place{"Canada", -110, 55, kLand},
                         Place{"Mexico", -102, 24, kLand}}) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(around(image, p.lon, p.lat), p.colour) << std::hex << around(image, p.lon, p.lat);
  }
  // Each of the forty-eight shows its colour around its place (its name may stand there).
  for (const StatePlace& s : kStates) {
    if (s.lon < -125 || s.lat < 24 || s.side < 0.5) continue;
    SCOPED_TRACE(s.name);
    EXPECT_EQ(around(image, s.lon, s.lat, 4), rgb(kShades[kShadeOfState.at(s.code) - 1]));
  }
}

// "by Zip Code" with the preset 94607, "&Find" and "&Goto": the view goes to West Oakland, its
// streets inside it and drawn.
TEST_F(SampleTest, AZipCodeSearchGoesToWestOaklandsStreets) {
  std::string zoom;
  queue(PromptAnswer::dialogButton(mapsearch::IndexDialog::BtGoto, [&](platform::Window& w) {
    auto& d = static_cast<platform::Dialog&>(w);
    EXPECT_EQ(d.item(mapsearch::TZipdlg::EdZip).text(), "94607");
    zoom = d.item(mapsearch::IndexDialog::CbZoom).text().toStdString();
    d.command(mapsearch::IndexDialog::BtFind);
  }));
  const int before = view->overlaysDrawn();
  frame().routeCommand(viewer::cmd::kSearchZip);
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u) << "the ZIP code dialog was shown";
  EXPECT_EQ(zoom, "1") << "the sample's searches go to 1 mile per inch";
  ASSERT_TRUE(pumpUntil([&] { return view->overlaysDrawn() > before; }));
  pump(50);
  const QImage image = picture();
  saveOutput(image, "sample-zip-94607");

  // The view holds the extract, near its centre.
  const double left = *view->vexel().GetLonLeft(), right = *view->vexel().GetLonRight();
  const double top = *view->vexel().GetLatTop(), bottom = *view->vexel().GetLatBottom();
  EXPECT_LT(left, kOaklandWest);
  EXPECT_GT(right, kOaklandEast);
  EXPECT_LT(bottom, kOaklandSouth);
  EXPECT_GT(top, kOaklandNorth);
  EXPECT_LT(right - left, 0.5) << "a view of streets, not of the state";

  // Its streets are drawn there: street pixels inside the extract's box, none in a box as large
  // well north of it (its ways reach a little beyond the box).
  auto streetPixels = [&](double west, double north, double east, double south) {
    const QPoint a = pixelOf(image, west, north), b = pixelOf(image, east, south);
    const QRgb ground = around(image, (west + east) / 2, north + (north - south) * 2, 2);
    int n = 0;
    for (int y = a.y(); y <= b.y(); ++y)
      for (int x = a.x(); x <= b.x(); ++x) {
        const QRgb c = image.pixel(x, y) & 0xFFFFFF;
        n += qRed(c) > 100 && qGreen(c) < 60 && qBlue(c) < 60 && c != ground;
      }
    return n;
  };
  const double height = kOaklandNorth - kOaklandSouth;
  EXPECT_GT(streetPixels(kOaklandWest, kOaklandNorth, kOaklandEast, kOaklandSouth), 20);
  EXPECT_EQ(streetPixels(kOaklandWest, kOaklandNorth + 8 * height, kOaklandEast, kOaklandSouth + 8 * height), 0);
  // And the control finds one of them next to the extract's middle.
  ASSERT_TRUE(view->vexel().FindClosest((kOaklandWest + kOaklandEast) / 2, (kOaklandSouth + kOaklandNorth) / 2, 0.2));
  const auto street = view->vexel().GetResult();
  ASSERT_TRUE(street);
  EXPECT_FALSE(street->empty()) << "a street of the extract";
}
