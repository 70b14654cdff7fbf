// The track view over the real map control, registered from the build, on the synthetic city's
// map data: a three-day drive inside the city opens fitted as the first drawing fits, the track is
// drawn over the rendered map, playback steps over a hidden day, two windows each bring back their
// own map, and the map prints to a PDF with the overlay's texts.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "platform/gui/dialog.h"
#include "platform/gui/print/printer.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "tests/viewer_trackview/realcontrolfixture.h"

using namespace tvtest;
using namespace tvfix;

TEST_F(RealControl, ACityRecordingOverTheRenderedMap) {
  ASSERT_TRUE(start());
  const auto city = data / "city.qrv";
  ASSERT_TRUE(pointgen::writeFile(city.string(), pointgen::generate(threeCityDays(9000))));
  viewer::CNimbrelView* a = open(city);
  ASSERT_NE(a, nullptr);
  recorder::CTrackApi& store = a->GetDocument()->store();
  ASSERT_EQ(store.GetDayList().size(), 3u);

  // The first drawing asks for the store's edges with room above and to the right; the control
  // shows that, to its own scale steps.
  const double west = store.GetWestEdge(), east = store.GetEastEdge(), north = store.GetNorthEdge(),
               south = store.GetSouthEdge();
  const double slack = 0.03 * (east - west);
  EXPECT_NEAR(*a->vexel().GetLonLeft(), west, slack);
  EXPECT_NEAR(*a->vexel().GetLonRight(), east + (east - west) * 80 / a->width(), slack);
  EXPECT_NEAR(*a->vexel().GetLatTop(), north + (north - south) * 50 / a->height(), slack);
  EXPECT_LE(*a->vexel().GetLatBottom(), south + slack);

  // The track over the map.
  focus(a);
  settle(200);
  const QImage opened = screen(a);
  saveOutput(opened, "real-city-opened");
  EXPECT_GT(trackPixels(opened), 500);

  // Playback steps over the hidden second day.
  store.GetDayList()[1].visible = 0;
  a->setCurrentPoint(store.GetDayList()[1].firstIndex - 1);
  frame().routeCommand(viewer::cmd::kStepPlay);
  EXPECT_EQ(a->currentPoint(), store.GetDayList()[2].firstIndex);
  EXPECT_FALSE(frame().statusBar().paneText(3).isEmpty());

  // A second window elsewhere in the city, then back: each brings back its own map.
  const auto trip = data / "trip.qrv";
  std::vector<Pt> pts = everyBubbleTrip();
  for (Pt& p : pts) p.lon += 0.15;
  writeRecords(trip, records(pts));
  viewer::CNimbrelView* b = open(trip);
  ASSERT_NE(b, nullptr);
  const recorder::GeoArea ea = a->currentExtent(), eb = b->currentExtent();
  ASSERT_GT(std::abs(ea.west - eb.west), 0.1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    focus(a);
    EXPECT_TRUE(
        vtest::pumpUntil([&] { return a->extentApplied() && std::abs(*a->vexel().GetLonLeft() - ea.west) < 0.002; }));
    focus(b);
    EXPECT_TRUE(
        vtest::pumpUntil([&] { return b->extentApplied() && std::abs(*b->vexel().GetLonLeft() - eb.west) < 0.002; }));
  }
  settle(200);
  EXPECT_GT(trackPixels(screen(b)), 100);

  // Printed: the map drawn into the page, the title and period lines with it.
  focus(a);
  settle(100);
  platform::PrinterSettings ps = platform::PrinterSelection::instance().settings();
  const auto pdf = data / "city.pdf";
  ps.outputFile = QString::fromStdString(pdf.string());
  ps.resolution = 150;
  platform::PrinterSelection::instance().setSettings(ps);
  queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    static_cast<platform::Dialog&>(w).item(recorder::CPrintTitleDlg::kIdTitle).setText("City days");
  }));
  frame().routeCommand(platform::cmd::kFilePrintDirect);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text =
      QString::fromStdString(programOutput("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"}))
          .simplified()
          .toStdString();
  std::string first;
  store.FormatLongDate(0, 0, first, 0);
  EXPECT_NE(text.find("City days"), std::string::npos) << text;
  EXPECT_NE(text.find("Start: " + first), std::string::npos) << text;
  EXPECT_NE(text.find("End: "), std::string::npos) << text;

  // On a one-colour device the map is drawn monochrome and the track is black: no track colour
  // is left on the page, and there is more black than on the colour page.
  auto colours = [&](const std::filesystem::path& file) {
    const std::string base = (data / (file.stem().string() + "-page")).string();
    programOutput("pdftoppm",
        {"-r", "60", "-png", "-singlefile", QString::fromStdString(file.string()), QString::fromStdString(base)});
    const QImage page(QString::fromStdString(base + ".png"));
    std::pair<int, int> blackAndTrack{0, 0};
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++blackAndTrack.first;
        if ((c.red() < 60 && c.green() > 200 && c.blue() > 200) || (c.red() > 200 && c.green() < 60 && c.blue() > 200))
          ++blackAndTrack.second;
      }
    return blackAndTrack;
  };
  const auto inColour = colours(pdf);
  EXPECT_GT(inColour.second, 100);
  const auto mono = data / "city-mono.pdf";
  ps.outputFile = QString::fromStdString(mono.string());
  ps.monochrome = true;
  platform::PrinterSelection::instance().setSettings(ps);
  queue(platform::PromptAnswer::dialogButton(platform::kIdOk));
  frame().routeCommand(platform::cmd::kFilePrintDirect);
  ASSERT_TRUE(std::filesystem::exists(mono));
  const auto inMono = colours(mono);
  EXPECT_EQ(inMono.second, 0);
  EXPECT_GT(inMono.first, inColour.first + 100);
}
