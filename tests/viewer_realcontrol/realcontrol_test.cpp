// The viewer on the real map control (libGeodrel40.so registered by the registration tool into
// this program's private settings), offscreen, over the synthetic city: the sample recording
// opened through the action dialog, the Google Earth and report choices, every control member the
// viewer's wrapper calls against the type the control declares and what it does, and the report's
// addresses and links asked of the control: through the frame's hidden look-up control alone, and
// beside two track windows whose controls must go on answering their own searches.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "mapcontrol/control/com/vexelids.h"
#include "mapcontrol/engine/coords.h"
#include "platform/comlite/dispatch.h"
#include "platform/comlite/host.h"
#include "platform/comlite/typeinfo.h"
#include "platform/core/calendar.h"
#include "platform/core/files.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/frame/childframe.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "tests/viewer/appfixture.h"
#include "tests/viewer_reports/reportfixture.h"
#include "tools/mapbuild/synthetic.h"
#include "viewer/common/maplink.h"
#include "tools/quorixsample/sampletrack.h"
#include "viewer/vexeladdresslookup.h"

using namespace vtest;
using comlite::Variant;
using comlite::VarType;
using platform::PromptAnswer;
using recorder::CPostDownloadActionDlg;
using City = mapbuild::SyntheticCity;
namespace fs = std::filesystem;

namespace {

const fs::path kSampleFolder = fs::path(PROJECT_BINARY_DIR) / "sampledata";
const fs::path kSynthetic = fs::path(PROJECT_BINARY_DIR) / "mapdata" / "synthetic";

double lonAt(double i, int32_t dx = 0) { return (City::kWest + int32_t(i * City::kBlockX) + dx) * mapengine::kDegPerUnit; }
double latAt(double j, int32_t dy = 0) { return (City::kSouth + int32_t(j * City::kBlockY) + dy) * mapengine::kDegPerUnit; }

// Blocks whose names follow from the city's rules (see the report tests): numbered streets run
// west to east with 100 (i + 1) to +98 between avenues i and i + 1, avenues south to north with
// 100 (j + 1) + 1 to +98 between streets j and j + 1; the ZIP is 95811, +1 east of the
// interstate, +2 north of the 25th street.
struct Block {
  double lat, lon;
  const char* address;
};
const std::vector<Block> kBlocks = {
    {latAt(35, 15), lonAt(12.5), "1300 - 1398 36TH ST, NORTHGATE, CA 95813"},
    {latAt(9.5), lonAt(4, 15), "1001 - 1099 ELM AVE, NORTHGATE, CA 95811"},
    {latAt(40, 15), lonAt(30.5), "3100 - 3198 41ST ST, NORTHGATE, CA 95814"},
    {latAt(3.5), lonAt(40, -12), "401 - 499 PIERCE AVE, NORTHGATE, CA 95812"},
};

// The postal line of a control's answer.
std::string addressOf(const std::string& answer) { return viewer::JoinAddress(viewer::SplitAddress(answer)); }

// The text of an anchor, between its ">" and "</a>".
std::string anchorText(const std::string& link) {
  const size_t open = link.find("\">") + 2;
  return link.substr(open, link.rfind("</a>") - open);
}
std::string anchorHref(const std::string& link) {
  const size_t open = link.find("href=\"") + 6;
  return link.substr(open, link.find('"', open) - open);
}
std::string escapedHref(std::string address) {
  std::string out;
  for (char c : address) out += c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

// A recording that stands at each block for a while and drives on to the next, 20 minutes apart
// (each wait ends a stop); its point file.
std::unique_ptr<reporttest::Loaded> blockTour(const std::string& name, const std::vector<Block>& blocks) {
  const int64_t base = platform::secondsFromCivil({{2008, 5, 6}, 8, 0, 0});
  std::vector<reporttest::Fix> fixes;
  for (size_t k = 0; k < blocks.size(); ++k)
    for (int i = 0; i < 5; ++i)
      fixes.push_back({base + static_cast<int64_t>(k) * 1220 + i * 5, blocks[k].lat + (i - 4) * 0.00001, blocks[k].lon, 30});
  return reporttest::load(name, fixes);
}

// The share of a picture's pixels that are not white (a blank picture has none).
double inked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
  return double(n) / (image.width() * image.height());
}

// How many colours a picture holds (a blank one holds one).
int colours(const QImage& image) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

// Chooses `action` (0 Google Earth, 1 street map, 2 report) in the open-action dialog.
PromptAnswer chooseAction(int action, bool wholeDay = true) {
  return PromptAnswer::dialogButton(platform::kIdOk, [action, wholeDay](platform::Window& w) {
    auto& d = static_cast<CPostDownloadActionDlg&>(w);
    d.item(CPostDownloadActionDlg::kIdGoogleEarth + action).setCheck(1);
    d.item(CPostDownloadActionDlg::kIdWholeDay).setCheck(wholeDay ? 1 : 0);
    d.command(CPostDownloadActionDlg::kIdWholeDay);
  });
}

// The viewer on the registered real control, its map data path naming a folder whose "data" is
// the synthetic city (as the sample's folder does).
class RealControlTest : public AppFixture {
 protected:
  static void SetUpTestSuite() {
    guiApp();
    // The registration tool, as an installation runs it: it writes the library's absolute path
    // into this program's private settings under the control's class id.
    const std::string command = std::string("\"") + REGSERVER_PATH + "\" \"" + GEODREL40_PATH + "\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void SetUp() override {
    guiApp();
    comlite::ClassRegistration reg;
    ASSERT_EQ(comlite::lookUpClass(vexel::kClassId, reg), comlite::hresult::ok);
    ASSERT_EQ(reg.libraryPath, GEODREL40_PATH);
    data = resetViewerState(testName());
    map = data / "map";
    fs::create_directories(map);
    fs::create_directory_symlink(kSynthetic, map / "data");
    platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, map.string());
    // Slow points are shown, so the store holds every point the generator keeps.
    platform::Settings::currentUser(viewer::kFrameListKey).writeDword("IfDisplayLowSpeed", 1);
    prompts = std::make_unique<platform::ScopedTestPrompts>(failTest);
    platform::PromptService::instance().clearHistory();
    viewer::writerHooks() = {};
  }

  // Opens `path` as a track window (the street-map choice) and waits until its map shows it.
  viewer::CNimbrelView* openTrack(const fs::path& path) {
    const size_t before = documents().size();
    queue(chooseAction(1));
    platform::Document* doc = app->OpenDocumentFile(path.string());
    EXPECT_NE(doc, nullptr) << path;
    EXPECT_EQ(documents().size(), before + 1);
    viewer::CNimbrelView* view = viewOf(doc);
    EXPECT_TRUE(waitForExtent(view)) << path;
    return view;
  }
};

// Expects the control's view to hold the whole track of `store`.
void expectExtentHolds(viewer::CVexel& control, const recorder::CTrackApi& store) {
  int i = 0;
  const auto left = control.GetLonLeft(), right = control.GetLonRight();
  const auto bottom = control.GetLatBottom(), top = control.GetLatTop();
  ASSERT_TRUE(left && right && bottom && top);
  EXPECT_LE(*left, store.GetWestBound(&i));
  EXPECT_GE(*right, store.GetEastBound(&i));
  EXPECT_LE(*bottom, store.GetSouthBound(&i));
  EXPECT_GE(*top, store.GetNorthBound(&i));
  // The map fits the track, not the whole country.
  EXPECT_LT(*right - *left, 20 * (store.GetEastBound(&i) - store.GetWestBound(&i)) + 0.01);
}

}  // namespace

// "Quorix sample.qrv" with the action dialog answered: a window titled with the file's name that
// holds the generated points, its map (drawn from the city's data) showing the whole track.
TEST_F(RealControlTest, TheSampleOpensAsATitledDocumentWhoseMapHoldsTheTrack) {
  const fs::path sample = kSampleFolder / "sample.qrv";
  ASSERT_TRUE(fs::exists(sample)) << "the build makes the sample";
  // The map path as the sample's installation names it: in the machine hive only.
  platform::Settings::currentUser(viewer::kFrameListKey).deleteValue(viewer::kMapDataPathValue);
  writeMachineText(viewer::kMachineKey, viewer::kMapDataPathValue, (kSampleFolder / "map").string());
  const pointgen::Generated generated = generateTrack(quorixsample::sampleTrack());

  queue(PromptAnswer::dialogButton(platform::kIdOk));  // the preset: the street map
  ASSERT_TRUE(start({QString::fromStdString(sample.string())}));
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "sample.qrv");
  EXPECT_TRUE(frame().windowTitle().contains("sample.qrv"));
  EXPECT_EQ(doc->store().GetPointCount(0), static_cast<int>(generated.kept.size()));
  viewer::CNimbrelView* view = viewOf(doc);
  ASSERT_TRUE(waitForExtent(view));
  viewer::CVexel& control = view->vexel();
  expectExtentHolds(control, doc->store());
  EXPECT_EQ(settings().mapDataFilePath, (kSampleFolder / "map").string());

  // The control fills the window and painted the city's map there.
  QWidget* widget = control.ControlWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return widget->size() == view->size() && widget->isVisible(); }))
      << "control " << widget->width() << "x" << widget->height() << ", view " << view->width() << "x" << view->height();
  pump(200);
  EXPECT_GT(colours(widget->grab().toImage()), 3) << "the map shows streets";
}

// Google Earth (0) and the report (2) call their writer once with the chosen period and open no
// window; the file goes on the recent list.
TEST_F(RealControlTest, GoogleEarthAndTheReportCallTheirWriterOnceWithThePeriod) {
  const auto options = cityTrack(900);
  const fs::path file = writeTrack(data / "trip.qrv", options);
  const auto generated = generateTrack(options);
  ASSERT_TRUE(start());
  settings().ifUseComputerTime = 0;
  settings().gmtOffset = 0;
  struct Call {
    std::string path;
    int64_t start, end;
    int points;
  };
  std::vector<Call> kml, report;
  auto recorderOf = [](std::vector<Call>& calls) {
    return [&calls](const viewer::ReportRequest& r) {
      calls.push_back({r.path, r.start, r.end, r.store.GetPointCount(0)});
      return platform::Status();
    };
  };
  viewer::writerHooks().kml = recorderOf(kml);
  viewer::writerHooks().activityReport = recorderOf(report);
  int64_t fileEnd = 0;
  ASSERT_TRUE(frame().store().GetFileEndTime(file.string(), &fileEnd, 0));
  const int64_t first = platform::secondsFromCivil({{2007, 6, 14}, 15, 0, 0});
  const int64_t midnight = platform::secondsFromCivil({{2007, 6, 14}, 0, 0, 0});

  struct Case {
    int action;
    bool wholeDay;
    std::vector<Call>* calls;
    int64_t start, end;
  };
  for (const Case& c : {Case{0, false, &kml, first, fileEnd}, Case{2, true, &report, midnight, midnight + 86399}}) {
    SCOPED_TRACE(c.action);
    queue(chooseAction(c.action, c.wholeDay));
    EXPECT_EQ(app->OpenDocumentFile(file.string()), nullptr);
    ASSERT_EQ(c.calls->size(), 1u);
    EXPECT_EQ(c.calls->front().path, file.string());
    EXPECT_EQ(c.calls->front().start, c.start);
    EXPECT_EQ(c.calls->front().end, c.end);
    EXPECT_EQ(c.calls->front().points, static_cast<int>(generated.kept.size()));
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(recent().value(0), QString::fromStdString(file.string()));
  }
  EXPECT_EQ(kml.size(), 1u);
  EXPECT_EQ(report.size(), 1u);
}

// Each member the viewer's wrapper calls, against what the control declares (kind and types) and
// against what it does.
TEST_F(RealControlTest, TheWrappersMembersMatchTheControl) {
  QWidget host;
  host.resize(400, 300);
  viewer::CVexel v;
  ASSERT_TRUE(v.Create(vexel::kViewerWindowName, true, QRect(0, 0, 400, 300), &host, vexel::kViewerControlId, nullptr));
  host.show();

  using K = comlite::MemberKind;
  using namespace vexel::dispid;
  struct Member {
    comlite::DispId id;
    const char* name;
    K kind;
    VarType type;  // a property's type
    std::vector<VarType> params;
  };
  const VarType V = VarType::Variant, L = VarType::I4, B = VarType::Bool;
  const std::vector<Member> members = {
      {ExecZipcode, "ExecZipcode", K::Method, VarType::Empty, {}},
      {FindClosest, "FindClosest", K::Method, VarType::Empty, {V, V, V}},
      {LonLeft, "LonLeft", K::ReadOnlyProperty, VarType::R8, {}},
      {LonRight, "LonRight", K::ReadOnlyProperty, VarType::R8, {}},
      {LatBottom, "LatBottom", K::ReadOnlyProperty, VarType::R8, {}},
      {LatTop, "LatTop", K::ReadOnlyProperty, VarType::R8, {}},
      {Result, "Result", K::Property, VarType::String, {}},
      {Scale, "Scale", K::Property, VarType::R8, {}},
      {Magnitude, "Magnitude", K::Property, L, {}},
      {EdgePan, "EdgePan", K::Property, B, {}},
      {Mapmode, "Mapmode", K::Property, L, {}},
      {Path_states, "Path_states", K::Property, VarType::String, {}},
      {Path_data1, "Path_data1", K::Property, VarType::String, {}},
      {Path_data2, "Path_data2", K::Property, VarType::String, {}},
      {Path_data3, "Path_data3", K::Property, VarType::String, {}},
      {Redraw, "Redraw", K::Method, VarType::Empty, {}},
      {DrawScalebar, "DrawScalebar", K::Method, VarType::Empty, {L, L, L}},
      {ExecStreet, "ExecStreet", K::Method, VarType::Empty, {}},
      {ExecPlace, "ExecPlace", K::Method, VarType::Empty, {}},
      {ExecPhone, "ExecPhone", K::Method, VarType::Empty, {}},
      {DirectDraw, "DirectDraw", K::Method, VarType::Empty, {L, L, L, L, L, B, B, B}},
      {ZoomAll, "ZoomAll", K::Method, VarType::Empty, {}},
      {ZoomIn, "ZoomIn", K::Method, VarType::Empty, {}},
      {ZoomOut, "ZoomOut", K::Method, VarType::Empty, {}},
      {ZoomPan, "ZoomPan", K::Method, VarType::Empty, {L}},
      {ZoomWindow, "ZoomWindow", K::Method, VarType::Empty, {V, V, V, V}},
  };
  ASSERT_EQ(members.size(), 26u);
  const comlite::InterfaceDesc* desc = nullptr;
  ASSERT_EQ(v.dispatch()->getTypeInfo(&desc), comlite::hresult::ok);
  ASSERT_NE(desc, nullptr);
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    const comlite::MemberDesc* d = desc->find(m.id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, m.name);
    EXPECT_EQ(d->kind, m.kind);
    if (m.kind != K::Method) EXPECT_EQ(d->type, m.type);
    ASSERT_EQ(d->params.size(), m.params.size());
    for (size_t i = 0; i < m.params.size(); ++i) EXPECT_EQ(d->params[i].type, m.params[i]) << i;
  }

  // What the viewer sets, read back.
  const std::string folder = kSynthetic.string();
  ASSERT_TRUE(v.SetPath_data1(folder) && v.SetPath_data2(folder) && v.SetPath_data3(folder) && v.SetPath_states(folder));
  ASSERT_TRUE(v.SetMapmode(vexel::mapmode::Zoom));
  ASSERT_TRUE(v.SetEdgePan(true));
  for (auto [id, want] : std::vector<std::pair<int, Variant>>{{Path_states, Variant(folder)},
                                                             {Path_data3, Variant(folder)},
                                                             {Mapmode, Variant::i4(vexel::mapmode::Zoom)},
                                                             {EdgePan, Variant::boolean(true)}}) {
    Variant got, asWanted;
    ASSERT_EQ(comlite::getProperty(v.dispatch(), id, got), comlite::hresult::ok) << id;
    ASSERT_EQ(comlite::convert(got, want.type(), asWanted), comlite::hresult::ok) << id;
    EXPECT_EQ(asWanted, want) << id;
  }
  ASSERT_TRUE(pumpUntil([&] { return v.Redraw().ok() && *v.GetScale() > 0; }));

  // The extent: a window into the city, then the moves.
  const double west = lonAt(10), east = lonAt(20), south = latAt(10), north = latAt(20);
  ASSERT_TRUE(v.ZoomWindow(west, north, east, south));
  EXPECT_LE(*v.GetLonLeft(), west + 1e-6);
  EXPECT_GE(*v.GetLonRight(), east - 1e-6);
  EXPECT_LE(*v.GetLatBottom(), south + 1e-6);
  EXPECT_GE(*v.GetLatTop(), north - 1e-6);
  EXPECT_DOUBLE_EQ(v.LonLeft(), *v.GetLonLeft());
  const double scale = *v.GetScale();
  EXPECT_GE(*v.GetMagnitude(), 0);
  // Scale grows as the map comes closer.
  ASSERT_TRUE(v.ZoomIn());
  EXPECT_GT(*v.GetScale(), scale);
  ASSERT_TRUE(v.ZoomOut());
  EXPECT_NEAR(*v.GetScale(), scale, scale * 0.01);
  const double left = *v.GetLonLeft();
  ASSERT_TRUE(v.ZoomPan(vexel::pan::East));
  EXPECT_GT(*v.GetLonLeft(), left);
  ASSERT_TRUE(v.ZoomAll());
  EXPECT_LT(*v.GetScale(), scale);

  // The closest street of a block, by the control's own search.
  ASSERT_TRUE(v.FindClosest(kBlocks[0].lon, kBlocks[0].lat, viewer::kLookupRadiusMiles));
  EXPECT_EQ(addressOf(*v.GetResult()), kBlocks[0].address);

  // Pictures into the caller's device context.
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  platform::PainterDc dc(page);
  ASSERT_TRUE(v.ZoomWindow(west, north, east, south));
  ASSERT_TRUE(v.DirectDraw(dc, 0, 0, 300, 200, true, true, false));
  EXPECT_GT(inked(page), 0.02) << "the city's streets were drawn into the page";
  QImage bar(300, 60, QImage::Format_RGB32);
  bar.fill(Qt::white);
  platform::PainterDc barDc(bar);
  ASSERT_TRUE(v.DrawScalebar(barDc, 10, 40));
  EXPECT_GT(inked(bar), 0.001) << "a scale bar was drawn";

  // The searches' dialogs belong to the control; cancelled, each returns.
  for (auto exec : {&viewer::CVexel::ExecZipcode, &viewer::CVexel::ExecStreet, &viewer::CVexel::ExecPlace,
                    &viewer::CVexel::ExecPhone}) {
    queue(PromptAnswer::dialogButton(platform::kIdCancel));
    EXPECT_TRUE((v.*exec)());
  }
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
  v.Destroy();
}

// Two wrappers on real controls: each hears its own control's events and reads the answers to
// its own questions, whichever was made last, and the older goes on alone when the newer goes.
TEST_F(RealControlTest, TwoWrappersKeepTheirEventsAndResultsApart) {
  struct Heard : viewer::VexelEvents {
    int paints = 0, others = 0;
    void OnPaintAfter(uint32_t) override { ++paints; }
    void OnOtherEvent(int) override { ++others; }
  };
  QWidget hostA, hostB;
  Heard heardA, heardB;
  viewer::CVexel a, b;
  const std::string folder = kSynthetic.string();
  for (auto [v, host, heard] : {std::tuple{&a, &hostA, &heardA}, std::tuple{&b, &hostB, &heardB}}) {
    host->resize(300, 200);
    ASSERT_TRUE(v->Create(vexel::kViewerWindowName, true, QRect(0, 0, 300, 200), host, vexel::kViewerControlId, heard));
    ASSERT_TRUE(v->SetPath_data1(folder) && v->SetPath_data2(folder) && v->SetPath_data3(folder) &&
                v->SetPath_states(folder));
    host->show();
    ASSERT_TRUE(pumpUntil([heard = heard] { return heard->paints > 0; }));
  }
  pump(100);
  heardA = {};
  heardB = {};
  ASSERT_TRUE(a.Redraw());
  EXPECT_GE(heardA.paints, 1);
  EXPECT_EQ(heardB.paints, 0);

  ASSERT_TRUE(a.FindClosest(kBlocks[0].lon, kBlocks[0].lat, viewer::kLookupRadiusMiles));
  ASSERT_TRUE(b.FindClosest(kBlocks[2].lon, kBlocks[2].lat, viewer::kLookupRadiusMiles));
  EXPECT_EQ(addressOf(*a.GetResult()), kBlocks[0].address);
  EXPECT_EQ(addressOf(*b.GetResult()), kBlocks[2].address);
  b.Destroy();
  ASSERT_TRUE(a.FindClosest(kBlocks[1].lon, kBlocks[1].lat, viewer::kLookupRadiusMiles));
  EXPECT_EQ(addressOf(*a.GetResult()), kBlocks[1].address);
  a.Destroy();
}

// The report's look-up through the real control: stops at chosen blocks get the data set's
// addresses; points away from the city (the web-map cases: the Chicago point, the equator, the
// prime meridian) get their coordinates, in both link kinds.
TEST_F(RealControlTest, TheControlNamesTheStopsAndBothLinkKindsCarryThePoint) {
  guiApp();
  viewer::VexelAddressLookup lookup(map.string());
  ASSERT_TRUE(lookup.ready());
  auto tour = blockTour("blocks", kBlocks);
  ASSERT_EQ(tour->store.GetStopCount(), 3);
  for (int k = 0; k < 3; ++k) {
    const int f = tour->store.GetStopList()[k].firstIndex;
    for (int kind : {0, 1}) {
      const std::string link = viewer::MakeMapLink(&lookup, tour->store, f, kind);
      EXPECT_EQ(anchorText(link), kBlocks[k].address) << k;
      const double lat = tour->store.GetLatitude(0, f), lon = tour->store.GetLongitude(0, f);
      EXPECT_EQ(anchorHref(link), escapedHref(viewer::MapLinkAddress(lat, lon, kind))) << k;
    }
  }
  EXPECT_EQ(anchorText(viewer::MakeMapLink(&lookup, tour->store, tour->store.GetPointCount(0) - 1, 0)),
            kBlocks[3].address);

  struct Far {
    double lat, lon;
  };
  for (const Far& p : {Far{41.75, -87.5}, Far{0.0, 12.25}, Far{51.4778, 0.0}}) {
    SCOPED_TRACE(std::to_string(p.lat) + " " + std::to_string(p.lon));
    reporttest::TrackBuilder t(2008, 3, 10, 9, 0, 0, p.lat, p.lon);
    t.drive(2, 5, 40, 0, 0);
    auto far = reporttest::load("far", t.fixes);
    EXPECT_EQ(lookup.closestStreet(p.lon, p.lat, viewer::kLookupRadiusMiles), std::string()) << "no street there";
    std::string latText, lonText;
    far->store.FormatLatitude(0, 0, latText, 2);
    far->store.FormatLongitude(0, 0, lonText, 2);
    for (int kind : {0, 1}) {
      const std::string link = viewer::MakeMapLink(&lookup, far->store, 0, kind);
      EXPECT_EQ(anchorText(link), latText + "        " + lonText);
      EXPECT_EQ(anchorHref(link), escapedHref(viewer::MapLinkAddress(p.lat, p.lon, kind)));
    }
  }
}

// With two track windows open, the frame writes the report of a third recording through a
// control of its own: the page names the stops' blocks with links to their points, and both
// windows' controls still search, each answering for its own question.
TEST_F(RealControlTest, AFrameReportBesideTwoWindowsLeavesBothSearching) {
  const fs::path script = data / "stand-in";
  ASSERT_TRUE(platform::writeFileAtomic(script, std::string_view(
      "#!/bin/sh\nprintf '%s\\n' \"$PLATFORM_LAUNCH_KIND\" \"$@\" >> \"$0.part\" && mv \"$0.part\" \"$0.calls\"\n")));
  fs::permissions(script, fs::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString::fromStdString(script.string()));
  struct Restore {
    ~Restore() { platform::Launcher::instance().setSubstitute(QString()); }
  } restore;

  ASSERT_TRUE(start());
  settings().ifUseComputerTime = 0;
  settings().gmtOffset = 0;
  auto first = blockTour("first", {kBlocks[0], kBlocks[1]});
  auto second = blockTour("second", {kBlocks[2], kBlocks[3]});
  viewer::CNimbrelView* a = openTrack(first->path);
  viewer::CNimbrelView* b = openTrack(second->path);
  ASSERT_TRUE(a && b);

  auto tour = blockTour("tour", kBlocks);
  const fs::path page = data / "tour.htm";
  queue(chooseAction(2));
  queue(PromptAnswer::file(QString::fromStdString(page.string())));
  EXPECT_EQ(app->OpenDocumentFile(tour->path), nullptr);
  const fs::path calls = script.string() + ".calls";
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(calls); }));
  EXPECT_EQ(reporttest::readText(calls), "browser\n" + page.string() + "\n");
  const std::string html = reporttest::readText(page);
  for (int k = 0; k < 4; ++k) {
    const int f = k < 3 ? tour->store.GetStopList()[k].firstIndex : tour->store.GetPointCount(0) - 1;
    const double lat = tour->store.GetLatitude(0, f), lon = tour->store.GetLongitude(0, f);
    const std::string anchor = "<a href=\"" + escapedHref(viewer::MapLinkAddress(lat, lon, 0)) + "\">" +
                               kBlocks[k].address + "</a>";
    EXPECT_NE(html.find(anchor), std::string::npos) << anchor;
  }
  EXPECT_EQ(documents().size(), 2u);

  // Both windows' controls answer their own questions, whichever window is active.
  for (auto [view, block] : {std::pair{a, 1}, std::pair{b, 2}, std::pair{a, 3}, std::pair{b, 0}}) {
    SCOPED_TRACE(block);
    ASSERT_TRUE(view->vexel().FindClosest(kBlocks[block].lon, kBlocks[block].lat, viewer::kLookupRadiusMiles));
    EXPECT_EQ(addressOf(*view->vexel().GetResult()), kBlocks[block].address);
  }
  // The older window's own report asks the control it shows, and names its own stops.
  fs::remove(calls);
  const fs::path own = data / "first.htm";
  queue(PromptAnswer::file(QString::fromStdString(own.string())));
  a->WriteActivityReport();
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(calls); }));
  EXPECT_EQ(reporttest::readText(calls), "browser\n" + own.string() + "\n");
  const std::string ownHtml = reporttest::readText(own);
  for (int k : {0, 1}) EXPECT_NE(ownHtml.find(std::string(">") + kBlocks[k].address + "</a>"), std::string::npos) << k;

  // And each window still shows its own recording.
  for (viewer::CNimbrelView* view : {a, b}) {
    frame().activate(view->frame());
    pump(50);
    ASSERT_TRUE(waitForExtent(view));
    expectExtentHolds(view->vexel(), view->GetDocument()->store());
  }
}
