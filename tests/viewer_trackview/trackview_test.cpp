// The track view in the running viewer over the map double: the first fit, the overlay on every
// paint, finding and selecting points, the distance between two, Save As read back with
// trackdump, printing to PDF checked with poppler, the outputs, and two windows.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>

#include <sstream>

#include "platform/core/numbers.h"
#include "platform/gui/beep.h"
#include "platform/gui/dialog.h"
#include "platform/gui/print/printer.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "viewer/common/googleearth.h"
#include "viewer/common/kmlwriter.h"
#include "viewer/tracksaveas.h"
#include "viewer/viewoutputs.h"
#include "viewer/viewerresources.h"
#include "viewer/writerhooks.h"

using namespace tvtest;
using namespace tvfix;

namespace {

class TrackView : public TrackViewApp {};

std::string trackdump(const std::filesystem::path& file) {
  return programOutput(TRACKDUMP_PATH, {QString::fromStdString(file.string()), "--zone", "0"});
}

// The map's extent at a tenth of a thousandth of a degree a pixel from (lon0, lat0) at the top left.
void placeMap(viewer::CNimbrelView* view, double lon0, double lat0) {
  ASSERT_TRUE(view->vexel().ZoomWindow(lon0, lat0, lon0 + view->width() * 0.0001, lat0 - view->height() * 0.0001));
}

}  // namespace

// The first drawing fits the map to the track: the store's edges (5 % margins) with 50 pixels'
// worth more above and 80 more to the right; the overlay follows on every paint.
TEST_F(TrackView, TheFirstDrawingFitsTheTrackAndEveryPaintCarriesTheOverlay) {
  ASSERT_TRUE(start());
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  recorder::CTrackApi& store = view->GetDocument()->store();
  ASSERT_EQ(store.GetPointCount(0), 146);
  const double w = view->width(), h = view->height();
  const double west = store.GetWestEdge(), east = store.GetEastEdge(), north = store.GetNorthEdge(),
               south = store.GetSouthEdge();
  EXPECT_DOUBLE_EQ(*view->vexel().GetLonLeft(), west);
  EXPECT_DOUBLE_EQ(*view->vexel().GetLatBottom(), south);
  EXPECT_NEAR(*view->vexel().GetLatTop(), north + (north - south) * 50 / h, 1e-9);
  EXPECT_NEAR(*view->vexel().GetLonRight(), east + (east - west) * 80 / w, 1e-9);
  // The scale bar sits 180 pixels from the right edge, 18 from the bottom.
  const QImage shown = screen(view);
  EXPECT_EQ(shown.pixel(view->width() - 180 + 50, view->height() - 18 + 1) & 0xFFFFFF, 0u);

  const int before = view->overlaysDrawn();
  view->ZoomIn();
  settle();
  EXPECT_GT(view->overlaysDrawn(), before);
  // A panel switch disarms the overlay; the next paint arms it and the one after draws again.
  const int switched = view->overlaysDrawn();
  frame().routeCommand(viewer::cmd::kPanelCompass);
  EXPECT_FALSE(view->overlayArmed());
  ASSERT_TRUE(vtest::pumpUntil([&] { return view->overlaysDrawn() > switched; }));
  EXPECT_TRUE(settings().ifDisplayCompass);
}

// A point is found within L = 4 pixels of the position (the control's Scale is far below one pixel
// a map unit), not at L + 1; a point of a hidden day is passed over for a visible one further on.
TEST_F(TrackView, PointsAreFoundWithinTheToleranceOnVisibleDays) {
  ASSERT_TRUE(start());
  const double lon0 = -121.86, lat0 = 37.75;
  // Pixel centres of the map placed below: x = (lon - lon0) / 0.0001, y = (lat0 - lat) / 0.0001.
  auto at = [&](double x, double y) { return std::pair{lon0 + (x + 0.5) * 0.0001, lat0 - (y + 0.5) * 0.0001}; };
  const auto [lonA, latA] = at(100, 100);
  const auto [lonB, latB] = at(102, 100);
  const auto [lonC, latC] = at(300, 200);
  const auto path = data / "two-days.qrv";
  writeRecords(path, records({{2007, 6, 14, 10, 0, 0, latA, lonA},
                              {2007, 6, 14, 10, 0, 10, latC, lonC},
                              {2007, 6, 15, 9, 0, 0, latB, lonB},
                              {2007, 6, 15, 9, 0, 10, latC, lonC}}));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetDocument()->store().GetPointCount(0), 4);
  placeMap(view, lon0, lat0);
  settle();
  int index = -1;
  struct Case {
    int x, y, found, index;
  } cases[] = {{100, 100, 1, 0}, {96, 100, 1, 0}, {104, 104, 1, 0}, {95, 100, 0, -1},
               {300, 196, 1, 1}, {300, 195, 0, -1}, {305, 200, 0, -1}, {200, 150, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::cformat("%d,%d", c.x, c.y));
    index = -1;
    EXPECT_EQ(view->FindPointAt(c.x, c.y, index), c.found);
    if (c.found) EXPECT_EQ(index, c.index);
  }
  // The first day hidden: A is passed over and B, two pixels further, is taken.
  view->GetDocument()->store().GetDayList()[0].visible = 0;
  EXPECT_EQ(view->FindPointAt(100, 100, index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(view->FindPointAt(300, 200, index), 1);
  EXPECT_EQ(index, 3);
}

// A click on the map selects the point under it; in distance mode two clicks pick the two ends and
// a third starts again, and the second bubble shows the two points' distance.
TEST_F(TrackView, ClicksSelectPointsAndMeasureBetweenTwo) {
  ASSERT_TRUE(start());
  const double lon0 = -121.86, lat0 = 37.75;
  std::vector<Pt> pts;
  for (int i = 0; i < 10; ++i)
    pts.push_back({2007, 6, 14, 10, i / 6, 10 * (i % 6), lat0 - 200.5 * 0.0001, lon0 + (100.5 + 40 * i) * 0.0001});
  const auto path = data / "line.qrv";
  writeRecords(path, records(pts));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  placeMap(view, lon0, lat0);
  settle();
  clickAt(view, 181, 201);
  EXPECT_EQ(view->currentPoint(), 2);
  EXPECT_EQ(view->distanceState(), 0);

  frame().routeCommand(viewer::cmd::kDistanceTool);
  EXPECT_TRUE(view->distanceMode());
  settle();
  clickAt(view, 140, 200);
  EXPECT_EQ(view->distanceState(), 1);
  EXPECT_EQ(view->distanceFirst(), 1);
  clickAt(view, 380, 200);
  EXPECT_EQ(view->distanceState(), 2);
  EXPECT_EQ(view->distanceSecond(), 7);
  clickAt(view, 420, 200);
  EXPECT_EQ(view->distanceState(), 1);
  EXPECT_EQ(view->distanceFirst(), 8);
  // A click beside the track changes nothing.
  clickAt(view, 420, 300);
  EXPECT_EQ(view->distanceState(), 1);
  EXPECT_EQ(view->currentPoint(), 8);
}

TEST(SaveAs, TheFilterFollowsTheDocumentsExtension) {
  const std::pair<const char*, int> table[] = {{"/t/a.qrv", 1}, {"/t/A.QRV", 1}, {"/t/b.FLT", 2}, {"/t/c.dat", 3},
                                               {"/t/d.txt", 4}, {"/t/noext", 4},  {"/t/Last.are", 4}};
  for (auto [path, index] : table) EXPECT_EQ(viewer::SaveAsFilterIndex(path), index) << path;
}

// Save As keeps the records a map can place, without repeats, of the visible days: the
// south-west is kept, a zero or off-globe record and a repeated time are not; a hidden first day
// goes even though the load dropped records of it. Saving onto the document's own file works;
// a read-only target is refused with the message and stays as it was.
TEST_F(TrackView, SaveAsWritesTheVisibleDaysRecordsAMapCanPlace) {
  ASSERT_TRUE(start());
  std::vector<recorder::TrackPointRecord> r = records({
      {2007, 6, 14, 10, 0, 0, 37.700, -121.850},   // 0 kept
      {2007, 6, 14, 10, 0, 0, 37.701, -121.849},   // 1 the same time again: dropped
      {2007, 6, 14, 10, 0, 10, 37.702, -121.848},  // 2 kept
      {2007, 6, 14, 10, 0, 20, 0, 0},              // 3 at 0, 0: dropped
      {2007, 6, 14, 10, 0, 30, 37.704, -121.846},  // 4 kept
      {2007, 6, 15, 10, 0, 0, -33.45, -70.66},     // 5 south-west: kept
      {2007, 6, 15, 10, 0, 10, -33.451, -70.661},  // 6 kept
      {2007, 6, 15, 10, 0, 20, 37.7, -121.84},     // 7 kept
  });
  r[2].speedKmh = 900;  // a spike the load drops: the first day then holds fewer kept points
  r.push_back(r[7]);
  r.back().latitude = 9500;  // 8 off the globe: dropped
  r.back().time = 100030;
  const auto path = data / "source.qrv";
  writeRecords(path, r);
  settings().ifDisplayLowSpeed = 1;
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  recorder::CTrackApi& store = view->GetDocument()->store();
  ASSERT_EQ(store.GetDayList().size(), 2u);
  const std::vector<uint8_t> source = readBytes(path);
  auto recordBytes = [&](std::initializer_list<int> which) {
    std::vector<uint8_t> out;
    for (int k : which) out.insert(out.end(), source.begin() + 64 * k, source.begin() + 64 * (k + 1));
    return out;
  };

  // All days: the placeable, unrepeated records, the south-west among them.
  const auto all = data / "all.qrv";
  queue(platform::PromptAnswer::file(QString::fromStdString(all.string())));
  frame().routeCommand(platform::cmd::kFileSaveAs);
  EXPECT_EQ(readBytes(all), recordBytes({0, 2, 4, 5, 6, 7}));
  EXPECT_EQ(platform::PromptService::instance().history().back().text, viewer::kSaveAsTitle);
  EXPECT_NE(trackdump(all).find("days 2\nday 06-14-2007 first 0\nday 06-15-2007"), std::string::npos) << trackdump(all);

  // The first day hidden.
  store.GetDayList()[0].visible = 0;
  const auto second = data / "second-day.qrv";
  queue(platform::PromptAnswer::file(QString::fromStdString(second.string())));
  frame().routeCommand(platform::cmd::kFileSaveAs);
  EXPECT_EQ(readBytes(second), recordBytes({5, 6, 7}));
  const std::string dumped = trackdump(second);
  EXPECT_NE(dumped.find("days 1\nday 06-15-2007 first 0\n"), std::string::npos) << dumped;

  // A read-only target: the message, and the file as it was.
  const auto locked = data / "locked.qrv";
  writeBytes(locked, {1, 2, 3});
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  platform::resetBeeps();
  queue(platform::PromptAnswer::file(QString::fromStdString(locked.string())));
  queue(platform::PromptAnswer::messageButton(platform::kIdOk, viewer::kSaveAsFailed));
  frame().routeCommand(platform::cmd::kFileSaveAs);
  EXPECT_EQ(readBytes(locked), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(platform::beepCount(), 1);

  // Onto its own file: read first, then replaced whole.
  queue(platform::PromptAnswer::file(QString::fromStdString(path.string())));
  frame().routeCommand(platform::cmd::kFileSaveAs);
  EXPECT_EQ(readBytes(path), recordBytes({5, 6, 7}));
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
}

// The view's Google Earth and report commands hand the document's recording to the same writers
// the frame uses.
TEST_F(TrackView, TheOutputsGetTheDocumentsRecording) {
  ASSERT_TRUE(start());
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  std::vector<std::string> calls;
  auto writer = [&calls, view](const char* what) -> viewer::ReportWriter {
    return [&calls, view, what](const viewer::ReportRequest& r) {
      calls.push_back(
          platform::cformat("%s %s %d %d", what, r.path.c_str(), r.store.GetPointCount(0), r.owner == view));
      return platform::Status();
    };
  };
  viewer::writerHooks().kml = writer("kml");
  viewer::writerHooks().activityReport = writer("report");
  for (int id : {viewer::cmd::kSatelliteMenu, viewer::cmd::kSatelliteTool, viewer::cmd::kActivityReport,
                 viewer::cmd::kActivityReportTool})
    frame().routeCommand(id);
  const std::string p = path.string();
  EXPECT_EQ(calls, (std::vector<std::string>{"kml " + p + " 146 1", "kml " + p + " 146 1", "report " + p + " 146 1",
                                             "report " + p + " 146 1"}));
}

// Without a stand-in, the view's commands run the writers in the view's form: the KML of the
// document's recording in a private folder, handed as the one argument to the stored Google Earth
// and deleted when the window closes; the report with the streets the view's own control names,
// opened in the browser; a target that cannot be written is told and starts nothing.
TEST_F(TrackView, TheViewsOutputsAreTheWritersOwn) {
  ASSERT_TRUE(start());
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  const auto root = scratch("view-outputs");
  const auto cache = root / "cache";
  const auto bin = root / "bin $(touch PWNED)";
  std::filesystem::create_directories(cache);
  std::filesystem::create_directories(bin);
  ::setenv("QUORIX_CACHE_DIR", cache.c_str(), 1);
  // Each program writes down its arguments, one to a line, under the name of what it stands for.
  for (const char* name : {"google-earth", "browser"}) {
    writeBytes(bin / name, [&] {
      const std::string text =
          std::string(
              "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
              "\"$(dirname \"$0\")/") +
          name + ".part\"\nmv \"$(dirname \"$0\")/" + name + ".part\" \"$(dirname \"$0\")/" + name + ".called\"\n";
      return std::vector<uint8_t>(text.begin(), text.end());
    }());
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  }
  auto called = [&](const char* name) {
    const auto file = bin / (std::string(name) + ".called");
    vtest::pumpUntil([&] { return std::filesystem::exists(file); }, 30000);
    const std::vector<uint8_t> b = std::filesystem::exists(file) ? readBytes(file) : std::vector<uint8_t>{};
    std::filesystem::remove(file);
    return std::string(b.begin(), b.end());
  };
  platform::Launcher::instance().setSubstitute(QString());
  platform::Launcher::instance().setProgram(platform::ProgramKind::GoogleEarth, QString());
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser,
                                            QString::fromStdString((bin / "browser").string()));
  viewer::SetKmlHandlerProbe([] { return false; });
  ASSERT_TRUE(platform::Settings::currentUser(viewer::kViewerGoogleEarthKey)
                  .writeString(viewer::kGoogleEarthValue, (bin / "google-earth").string())
                  .ok());

  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  const recorder::CTrackApi& store = view->GetDocument()->store();

  frame().routeCommand(viewer::cmd::kSatelliteTool);
  const std::string geArgs = called("google-earth");
  ASSERT_EQ(geArgs.substr(0, 2), "1\n") << geArgs;
  const std::filesystem::path kml = geArgs.substr(2, geArgs.size() - 3);
  EXPECT_EQ(kml.parent_path().parent_path(), cache);
  EXPECT_EQ(kml.filename(), viewer::KmlFileName(viewer::KmlDateNumber(store)));
  std::ostringstream expected;
  ASSERT_TRUE(viewer::WriteKml(expected, store, viewer::KmlSettingsOf(settings()), viewer::KmlForm::view(),
                               QUrl::fromLocalFile(QString::fromStdString((kml.parent_path() / "logo.png").string()))
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString())
                  .ok());
  const std::vector<uint8_t> kmlBytes = readBytes(kml);
  EXPECT_EQ(std::string(kmlBytes.begin(), kmlBytes.end()), expected.str());

  const auto report = root / "reports" / "trip report.htm";
  std::filesystem::create_directories(report.parent_path());
  clearLog(view);
  queue(platform::PromptAnswer::file(QString::fromStdString(report.string())));
  frame().routeCommand(viewer::cmd::kActivityReportTool);
  EXPECT_EQ(called("browser"), "1\n" + report.string() + "\n");
  const std::vector<uint8_t> html = readBytes(report);
  const std::string text(html.begin(), html.end());
  EXPECT_NE(text.find("MAIN ST"), std::string::npos) << "the street the view's control named";
  EXPECT_NE(text.find("</html>"), std::string::npos);
  EXPECT_NE(callLog(view).find("FindClosest"), std::string::npos);

  // A target whose folder is a file: told, and no browser.
  queue(platform::PromptAnswer::file(QString::fromStdString((path / "r.htm").string())));
  queue(platform::PromptAnswer::messageButton(platform::kIdOk, "could not be written"));
  frame().routeCommand(viewer::cmd::kActivityReport);
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
  settle(300);
  EXPECT_FALSE(std::filesystem::exists(bin / "browser.called"));

  // Closing the window takes its KML file with it.
  view->GetDocument()->onCloseDocument();
  settle();
  EXPECT_FALSE(std::filesystem::exists(kml));
  EXPECT_FALSE(std::filesystem::exists(bin / "PWNED"));
  viewer::SetKmlHandlerProbe({});
  platform::Launcher::instance().setProgram(platform::ProgramKind::Browser, QString());
  ::unsetenv("QUORIX_CACHE_DIR");
}

// Printing to a PDF: the title chosen in the print title dialog, the Start and End lines, the map
// and the track; on a one-colour device the track is black.
TEST_F(TrackView, PrintingWritesTitlePeriodAndABlackTrackOnOneColour) {
  ASSERT_TRUE(start());
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  auto printTo = [&](const std::filesystem::path& pdf, bool mono) {
    platform::PrinterSettings s = platform::PrinterSelection::instance().settings();
    s.outputFile = QString::fromStdString(pdf.string());
    s.monochrome = mono;
    s.resolution = 150;
    platform::PrinterSelection::instance().setSettings(s);
    frame().routeCommand(platform::cmd::kFilePrintDirect);
  };
  queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    static_cast<platform::Dialog&>(w).item(recorder::CPrintTitleDlg::kIdTitle).setText("Northgate drive");
  }));
  const auto colour = data / "colour.pdf";
  printTo(colour, false);
  ASSERT_TRUE(std::filesystem::exists(colour));
  EXPECT_EQ(view->printTitle(), "Northgate drive");
  EXPECT_FALSE(view->printTitleChosen());  // asked again at the next real print
  // pdftotext writes runs of blanks as one.
  const std::string text =
      QString::fromStdString(programOutput("pdftotext", {"-layout", QString::fromStdString(colour.string()), "-"}))
          .simplified()
          .toStdString();
  std::string first, last;
  view->GetDocument()->store().FormatLongDate(0, 0, first, 0);
  view->GetDocument()->store().FormatLongDate(0, 145, last, 0);
  EXPECT_NE(text.find("Northgate drive"), std::string::npos) << text;
  EXPECT_NE(text.find("Start: " + first + " 15:00:00"), std::string::npos) << text;
  EXPECT_NE(text.find("End: " + last + " 08:00:50"), std::string::npos) << text;
  // The map is drawn into the print rectangle and the scale bar stands inside it, 180 dots left
  // of its right edge and 18 above its bottom.
  const std::string log = callLog(view);
  const QRegularExpressionMatch drawn = QRegularExpression("DirectDraw (\\d+),(\\d+),(\\d+),(\\d+);(.*)")
                                            .match(QString::fromStdString(log));
  ASSERT_TRUE(drawn.hasMatch()) << log;
  const int px = drawn.captured(1).toInt(), py = drawn.captured(2).toInt(), pw = drawn.captured(3).toInt(),
            ph = drawn.captured(4).toInt();
  EXPECT_GT(px, 0);
  EXPECT_GT(py, 0);
  EXPECT_NE(drawn.captured(5).toStdString().find(platform::cformat("DrawScalebar %d,%d;", px + pw - 180, py + ph - 18)),
            std::string::npos)
      << log;

  // Count the track's colours and black in the page's picture.
  auto colours = [&](const std::filesystem::path& pdf) {
    const std::string base = (data / (pdf.stem().string() + "-page")).string();
    programOutput("pdftoppm",
        {"-r", "75", "-png", "-singlefile", QString::fromStdString(pdf.string()), QString::fromStdString(base)});
    QImage page(QString::fromStdString(base + ".png"));
    std::map<std::string, int> n;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++n["black"];
        if (c.red() < 60 && c.green() > 200 && c.blue() > 200) ++n["cyan"];
        if (c.red() > 200 && c.green() < 60 && c.blue() > 200) ++n["magenta"];
      }
    return n;
  };
  const auto inColour = colours(colour);
  EXPECT_GT(inColour.count("cyan") ? inColour.at("cyan") : 0, 50);
  queue(platform::PromptAnswer::dialogButton(platform::kIdOk));
  const auto mono = data / "mono.pdf";
  printTo(mono, true);
  const auto inMono = colours(mono);
  EXPECT_EQ(inMono.count("cyan") ? inMono.at("cyan") : 0, 0);
  EXPECT_EQ(inMono.count("magenta") ? inMono.at("magenta") : 0, 0);
  EXPECT_GT(inMono.at("black"), inColour.at("black") + 50);
}

// Two windows share the one map control's view: each brings back its own extent when it is
// activated.
TEST_F(TrackView, EachWindowBringsBackItsOwnExtent) {
  ASSERT_TRUE(start());
  const auto a = data / "a.qrv", b = data / "b.qrv";
  writeRecords(a, records(everyBubbleTrip()));
  std::vector<Pt> east = everyBubbleTrip();
  for (Pt& p : east) p.lon += 0.2;
  writeRecords(b, records(east));
  viewer::CNimbrelView* va = open(a);
  ASSERT_NE(va, nullptr);
  const recorder::GeoArea extentA = va->currentExtent();
  viewer::CNimbrelView* vb = open(b);
  ASSERT_NE(vb, nullptr);
  const recorder::GeoArea extentB = vb->currentExtent();
  EXPECT_NEAR(extentB.west - extentA.west, 0.2, 1e-6);
  for (int round = 0; round < 2; ++round) {
    frame().activate(va->frame());
    ASSERT_TRUE(vtest::pumpUntil(
        [&] { return va->extentApplied() && std::abs(*va->vexel().GetLonLeft() - extentA.west) < 1e-9; }));
    frame().activate(vb->frame());
    ASSERT_TRUE(vtest::pumpUntil(
        [&] { return vb->extentApplied() && std::abs(*vb->vexel().GetLonLeft() - extentB.west) < 1e-9; }));
  }
}
