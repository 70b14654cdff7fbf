// The track view over the real map control, registered from the build, on the synthetic city's
// map data: a three-day drive inside the city opens fitted as the first drawing fits, the track is
// drawn over the rendered map, playback steps over a hidden day, two windows each bring back their
// own map, the map prints to a PDF with the overlay's texts, and a cancelled search leaves the
// window as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <functional>

#include "mapcontrol/search/dialogs/indexdlgs.h"
#include "mapcontrol/search/dialogs/qstreet.h"
#include "platform/gui/dialog.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/print/printer.h"
#include "viewer/cvexel.h"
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

// The edges of the map a view's control shows.
recorder::GeoArea shownArea(viewer::CNimbrelView* view) {
  viewer::CVexel& c = view->vexel();
  const auto left = c.GetLonLeft(), top = c.GetLatTop(), right = c.GetLonRight(), bottom = c.GetLatBottom();
  if (!left || !top || !right || !bottom) {
    ADD_FAILURE() << "the control tells no extent";
    return {};
  }
  return {*left, *top, *right, *bottom};
}

void expectSameArea(const recorder::GeoArea& a, const recorder::GeoArea& b) {
  EXPECT_DOUBLE_EQ(a.west, b.west);
  EXPECT_DOUBLE_EQ(a.north, b.north);
  EXPECT_DOUBLE_EQ(a.east, b.east);
  EXPECT_DOUBLE_EQ(a.south, b.south);
}

// After a resize the map window shows what a window opened at its new size shows: the map fitted
// to the track, the track over it where the map puts it, the marker on the track and the gauges
// at the window's right edge, with nothing left of the picture before. Right after the resize the
// picture is the one a full redraw of the window gives and the map's edges are those of a window
// opened at that size; the two windows' pictures are the same. (The first map a new window draws,
// right after loading the whole country, may differ from later ones in details of the map's own
// drawing, so both windows are compared once each has drawn again.)
TEST_F(RealControl, AResizedWindowShowsWhatAWindowOpenedAtItsSizeShows) {
  ASSERT_TRUE(start());
  std::filesystem::path city;
  viewer::CNimbrelView* view = openCity(3000, &city);
  ASSERT_NE(view, nullptr);
  for (const QSize size : {QSize(1280, 1000), QSize(700, 560), QSize(1100, 640)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const QImage resized = afterOverlay(view, [&] { frame().resize(size); });
    const recorder::GeoArea resizedArea = shownArea(view);
    EXPECT_EQ(differingPixels(resized, redrawn(view)), 0) << saveOutput(resized, "resized");

    // The same recording under another name (an open file would only bring its window forward).
    const auto copy = data / ("city-" + std::to_string(size.width()) + ".qrv");
    std::filesystem::copy_file(city, copy);
    viewer::CNimbrelView* fresh = open(copy);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, view);
    focusAndSettle(fresh);
    expectSameArea(resizedArea, shownArea(fresh));
    const QImage back = focusAndSettle(view);
    const QImage opened = focusAndSettle(fresh);
    ASSERT_EQ(back.size(), opened.size());
    EXPECT_EQ(differingPixels(back, opened), 0) << saveOutput(back, "back") << " " << saveOutput(opened, "opened");
    // The window opened at this size goes on to the next.
    ASSERT_TRUE(view->frame()->requestClose());
    view = fresh;
    settle(100);
  }

  // A map the user has zoomed keeps its scale and top edge at a resize and shows more of itself;
  // the track is drawn over it where the map has it, once.
  focusAndSettle(view);
  afterOverlay(view, [&] { frame().routeCommand(viewer::cmd::kZoomIn); });
  const recorder::GeoArea zoomed = shownArea(view);
  const QImage resized = afterOverlay(view, [&] { frame().resize(1260, 980); });
  const recorder::GeoArea wider = shownArea(view);
  EXPECT_DOUBLE_EQ(wider.west, zoomed.west);
  EXPECT_DOUBLE_EQ(wider.north, zoomed.north);
  EXPECT_GT(wider.east, zoomed.east);
  EXPECT_LT(wider.south, zoomed.south);
  EXPECT_EQ(differingPixels(resized, redrawn(view)), 0) << saveOutput(resized, "zoomed-resized");
}

namespace {

// The mouse events a control fires, in order, with their arguments.
class EventLog : public viewer::VexelEvents {
 public:
  std::vector<std::string> events;
  void OnClick() override { events.push_back("Click"); }
  void OnDblClick() override { events.push_back("DblClick"); }
  void OnMouseDown(int b, int s, int x, int y) override { add("MouseDown", b, s, x, y); }
  void OnMouseMove(int b, int s, int x, int y) override { add("MouseMove", b, s, x, y); }
  void OnMouseUp(int b, int s, int x, int y) override { add("MouseUp", b, s, x, y); }

 private:
  void add(const char* name, int b, int s, int x, int y) {
    events.push_back(std::string(name) + "(" + std::to_string(b) + "," + std::to_string(s) + "," + std::to_string(x) +
                     "," + std::to_string(y) + ")");
  }
};

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& e : v) out += e + " ";
  return out;
}

}  // namespace

// The stand-ins the viewer's tests use for the map control fire the mouse events in the real
// control's order, with the same arguments: a click reports Click when the button comes up and
// before MouseUp, a double click DblClick before the second MouseDown, a drag its moves with the
// button held. (The viewer takes a click's place from what comes before the Click.)
TEST_F(RealControl, TheStandInsFireTheMouseEventsInTheRealControlsOrder) {
  QWidget host;
  host.resize(400, 300);
  host.show();
  struct Control {
    const char* name;
    std::string library;  // empty: the real control, registered by the fixture
    viewer::CVexel vexel;
    EventLog log;
  };
  Control controls[3] = {{"Geodrel40", {}, {}, {}}, {"track view's stand-in", MAPDOUBLE_PATH, {}, {}},
                         {"viewer's stand-in", FAKEVEXEL_PATH, {}, {}}};
  for (Control& c : controls) {
    if (!c.library.empty()) ASSERT_TRUE(comlite::succeeded(comlite::registerServerLibrary(c.library, false)));
    ASSERT_TRUE(c.vexel.Create("VEXEL", true, QRect(0, 0, 400, 300), &host, 2001, &c.log)) << c.name;
  }
  vtest::pump(300);

  using Gesture = std::function<void(QWidget*)>;
  const std::pair<const char*, Gesture> gestures[] = {
      {"click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(150, 120)); }},
      {"double click", [](QWidget* w) {
         // As a person's: press, release, the second press (a double click), release.
         QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(160, 130));
         QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(160, 130));
         QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(160, 130));
       }},
      {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(200, 150)); }},
      {"drag", [](QWidget* w) {
         QTest::mousePress(w, Qt::LeftButton, {}, QPoint(120, 100));
         QTest::mouseMove(w, QPoint(140, 110));
         QTest::mouseMove(w, QPoint(190, 170));
         QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(190, 170));
       }},
  };
  for (const auto& [name, gesture] : gestures) {
    SCOPED_TRACE(name);
    for (Control& c : controls) {
      c.log.events.clear();
      gesture(c.vexel.ControlWidget());
      vtest::pump(50);
    }
    const std::vector<std::string>& real = controls[0].log.events;
    ASSERT_FALSE(real.empty());
    for (int i = 1; i < 3; ++i) EXPECT_EQ(joined(controls[i].log.events), joined(real)) << controls[i].name;
  }
  // What the viewer relies on: the real control's click, in its own order.
  controls[0].log.events.clear();
  QTest::mouseClick(controls[0].vexel.ControlWidget(), Qt::LeftButton, {}, QPoint(150, 120));
  EXPECT_EQ(joined(controls[0].log.events), "MouseDown(1,0,150,120) Click MouseUp(1,0,150,120) ");
}

// A click on the track selects the point under it, and the next click the point under that one;
// in distance mode the two clicks are the two ends of the measure.
TEST_F(RealControl, AClickSelectsThePointUnderIt) {
  ASSERT_TRUE(start());
  viewer::CNimbrelView* view = openCity(3000);
  ASSERT_NE(view, nullptr);
  recorder::CTrackApi& store = view->GetDocument()->store();
  QWidget* map = view->vexel().ControlWidget();
  ASSERT_NE(map, nullptr);
  // Where point i is in the window, from the map's edges as the control tells them.
  auto where = [&](int i, const recorder::GeoArea& a) {
    const double x = view->width() * (store.GetLongitude(0, i) - a.west) / (a.east - a.west);
    const double y = view->height() * (a.north - store.GetLatitude(0, i)) / (a.north - a.south);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
  };
  // The point a click selected lay under the click (within the view's few pixels of tolerance).
  auto under = [&](int selected, QPoint click, const recorder::GeoArea& a) {
    const QPoint p = where(selected, a);
    return std::abs(p.x() - click.x()) <= 6 && std::abs(p.y() - click.y()) <= 6;
  };
  // The control puts a clicked place in the middle of the map: each pick is looked up anew.
  auto clickOn = [&](int pick) {
    const recorder::GeoArea a = shownArea(view);
    const QPoint click = where(pick, a);
    EXPECT_TRUE(QRect(20, 20, view->width() - 140, view->height() - 40).contains(click)) << "inside, off the edges";
    afterOverlay(view, [&] { QTest::mouseClick(map, Qt::LeftButton, {}, click); });
    return std::pair{click, a};
  };
  const int n = store.GetPointCount(0);
  for (int pick : {n / 5, n / 2, 4 * n / 5}) {
    SCOPED_TRACE(pick);
    view->setCurrentPoint(-1);
    const auto [click, area] = clickOn(pick);
    ASSERT_GE(view->currentPoint(), 0);
    EXPECT_TRUE(under(view->currentPoint(), click, area)) << "selected " << view->currentPoint();
  }

  frame().routeCommand(viewer::cmd::kDistance);
  ASSERT_TRUE(view->distanceMode());
  settle(100);
  const auto [first, firstArea] = clickOn(n / 4);
  const auto [second, secondArea] = clickOn(3 * n / 5);
  EXPECT_EQ(view->distanceState(), 2);
  EXPECT_TRUE(under(view->distanceFirst(), first, firstArea)) << view->distanceFirst();
  EXPECT_TRUE(under(view->distanceSecond(), second, secondArea)) << view->distanceSecond();
}

// A new display unit or clock form shows at once over the real control too.
TEST_F(RealControl, ANewUnitOrClockFormShowsAtOnce) {
  ASSERT_TRUE(start());
  settings().ifDisplaySpeed = 1;
  viewer::CNimbrelView* view = openCity(600);
  ASSERT_NE(view, nullptr);
  std::string time;
  view->GetDocument()->store().FormatTime(0, view->currentPoint(), time, 0, 0);
  expectNewUnitAndClockFormShowAtOnce(view, QString::fromStdString(time));
}

// Every paint of the map carries the overlay once, whether it draws the map afresh or only copies
// it: no paint goes without the track and none draws it twice.
TEST_F(RealControl, EachPaintOfTheMapCarriesTheOverlayOnce) {
  ASSERT_TRUE(start());
  viewer::CNimbrelView* view = openCity(600);
  ASSERT_NE(view, nullptr);
  auto* map = qobject_cast<platform::Window*>(view->vexel().ControlWidget());
  ASSERT_NE(map, nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int before = view->overlaysDrawn();
    ASSERT_TRUE(view->vexel().Redraw());
    EXPECT_EQ(view->overlaysDrawn(), before + 1) << "a paint that draws the map afresh";
    before = view->overlaysDrawn();
    map->invalidate(QRect(), false);
    map->updateWindow();
    EXPECT_EQ(view->overlaysDrawn(), before + 1) << "a paint that copies the map";
    settle(50);
  }
}

// Restoring one of two maximised track windows, dragging its border, and maximising it again: each
// time its picture is the one a window opened at its new size shows (there: the frame made as
// large as puts a maximised window at that size), and the other window keeps its own map.
TEST_F(RealControl, AWindowRestoredAndMaximisedAgainShowsWhatAWindowOpenedAtItsSizeShows) {
  ASSERT_TRUE(start());
  const auto a = data / "a.qrv";
  ASSERT_TRUE(pointgen::writeFile(a.string(), pointgen::generate(threeCityDays(3000))));
  std::vector<Pt> pts = everyBubbleTrip();
  const auto b = data / "b.qrv";
  writeRecords(b, records(pts));
  viewer::CNimbrelView* va = open(a);
  ASSERT_NE(va, nullptr);
  focusAndSettle(va);
  const QSize frameSize = frame().size(), maximised = va->size();
  const recorder::GeoArea aArea = shownArea(va);
  viewer::CNimbrelView* vb = open(b);
  ASSERT_NE(vb, nullptr);
  focusAndSettle(vb);
  ASSERT_EQ(vb->size(), maximised);

  const QImage restored = afterOverlay(vb, [&] {
    vb->frame()->send(platform::kSysCommandMessage, platform::kScRestore, 0);
  });
  const QSize small = vb->size();
  ASSERT_LT(small.width(), maximised.width());
  EXPECT_EQ(differingPixels(restored, redrawn(vb)), 0) << saveOutput(restored, "restored");
  const recorder::GeoArea restoredArea = shownArea(vb);
  // Its border dragged: the window grows.
  QMdiSubWindow* sub = vb->frame()->subWindow();
  const QImage dragged = afterOverlay(vb, [&] { sub->resize(sub->width() + 150, sub->height() + 90); });
  const QSize large = vb->size();
  ASSERT_EQ(large, small + QSize(150, 90));
  EXPECT_EQ(differingPixels(dragged, redrawn(vb)), 0) << saveOutput(dragged, "dragged");
  const recorder::GeoArea draggedArea = shownArea(vb);
  const QImage back = afterOverlay(vb, [&] {
    vb->frame()->send(platform::kSysCommandMessage, platform::kScMaximize, 0);
  });
  ASSERT_EQ(vb->size(), maximised);
  EXPECT_EQ(differingPixels(back, redrawn(vb)), 0) << saveOutput(back, "maximised-again");
  const recorder::GeoArea maximisedArea = shownArea(vb);
  // The other window brings back its own map.
  focusAndSettle(va);
  expectSameArea(shownArea(va), aArea);

  // Windows opened at those sizes.
  struct Size {
    QSize view;
    QImage picture;
    recorder::GeoArea area;
    const char* name;
  };
  for (const Size& s : {Size{small, restored, restoredArea, "restored"}, Size{large, dragged, draggedArea, "dragged"},
                        Size{maximised, back, maximisedArea, "maximised"}}) {
    SCOPED_TRACE(s.name);
    frame().resize(frameSize + (s.view - maximised));
    settle(100);
    const auto copy = data / (std::string("b-") + s.name + ".qrv");
    std::filesystem::copy_file(b, copy);
    viewer::CNimbrelView* fresh = open(copy);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->size(), s.view);
    const QImage opened = focusAndSettle(fresh);
    expectSameArea(shownArea(fresh), s.area);
    EXPECT_EQ(differingPixels(s.picture, opened), 0) << saveOutput(opened, std::string("opened-") + s.name);
    ASSERT_TRUE(fresh->frame()->requestClose());
    settle(100);
  }
}

// A search dialog cancelled leaves the window as it was: the track and the gauges come back with
// the repaint after it (a cancelled search paints nothing of its own, so the paint that a search
// keeps without the overlay must not be that repaint).
TEST_F(RealControl, ACancelledSearchLeavesTheTrackAndTheGaugesShown) {
  ASSERT_TRUE(start());
  viewer::CNimbrelView* view = openCity(600);
  ASSERT_NE(view, nullptr);
  const QImage before = redrawn(view);
  ASSERT_GT(trackPixels(before), 100);
  struct Case {
    const char* name;
    int command, cancel;
  };
  for (const Case& c : {Case{"ZIP code", viewer::cmd::kSearchZip, mapsearch::IndexDialog::BtCancel},
                        Case{"area code", viewer::cmd::kSearchAreaCode, mapsearch::IndexDialog::BtCancel},
                        Case{"city", viewer::cmd::kSearchCity, mapsearch::IndexDialog::BtCancel},
                        Case{"street", viewer::cmd::kSearchStreet, mapsearch::TQstreet::BtCancel}}) {
    SCOPED_TRACE(c.name);
    const QImage after = afterOverlay(view, [&] {
      queue(platform::PromptAnswer::dialogButton(c.cancel));
      frame().routeCommand(c.command);
    });
    EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u) << "the search dialog was shown";
    saveOutput(after, std::string("real-cancelled-search-") + c.name);
    EXPECT_EQ(after, before) << "the window shows what it showed before the search";
  }
}
