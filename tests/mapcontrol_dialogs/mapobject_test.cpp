// The dialogs over a real map object on the synthetic city: the layer dialog's boxes reach the next
// redraw, the colour-scheme file follows the map objects' lives, and the printout draws the city.
#include <QImage>

#include <filesystem>
#include <set>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/colorschemes.h"
#include "mapcontrol/control/dialogs/mapdialogs.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/control/dialogs/tdispdlg.h"
#include "mapcontrol/control/dialogs/tlayerdlg.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/control/dialogs/tstrform.h"
#include "mapcontrol/control/mapobject/mapobjectforms.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapobjectfixture.h"
#include "platform/core/files.h"
#include "platform/draw/imagecompare.h"
#include "platform/gui/print/printer.h"

using namespace mapcontrol;
using namespace dialogtest;

namespace {

// Opens the dialogs on live map controls and checks their effect on drawn pixels, printed pages,
// the scheme file and the engine's shared state. A test creates its controls, queues the answer
// for the coming dialog, and only then triggers that dialog, through an Open or Print call or
// through mouse events on the map. Controls share one engine and one scheme table, so a change
// made through one is visible in another. They must be gone before TearDown, which expects no
// instance and a stopped engine; tests put back other shared settings themselves.
class MapObjectDialogs : public ::testing::Test {
 protected:
  // The engine is stopped after the data folder is set, so that its next start takes the synthetic
  // city and not what an earlier test had open. Removing the scheme file makes the first control
  // begin with no user schemes.
  void SetUp() override {
    widgettest::ensureApp();
    ::setenv("GEODREL40_DATA_DIR", SYNTHETIC_DIR, 1);
    mapengine::engine().stop();
    resetMapServices();
    prompts = std::make_unique<widgettest::Prompts>();
    std::filesystem::remove(schemeFile());
  }
  // The controls are locals of the test bodies and are already destroyed here. A count above 0
  // means that one leaked, and an engine still running means that the last one to go did not stop
  // it.
  void TearDown() override {
    prompts.reset();
    EXPECT_EQ(TVxObject::instanceCount(), 0);
    EXPECT_FALSE(mapengine::engine().started());
  }
  // The bevel is removed so that the map fills the whole w by h surface and can be compared pixel
  // by pixel with a bare engine drawing of the same size. The control is shown and painted before
  // it is returned, so its surface image is ready to use.
  static std::unique_ptr<TVxObject> control(int w, int h) {
    auto c = std::make_unique<TVxObject>();
    c->setBevelOuter(TBevelCut::None);
    mapobjecttest::showAndPaint(*c, w, h);
    return c;
  }
  // Without a configuration folder the path is an empty string; the optional is tested before it
  // is dereferenced.
  static std::string schemeFile() {
    auto dir = platform::userFolder(platform::UserFolder::Config, "Geodrel40");
    return dir ? (*dir / "Cscm.bin").string() : std::string();
  }
  // Both images are brought to RGB32 first, so a difference in pixel format alone is no mismatch.
  // The output folder must exist before the comparison, which receives it together with `name`.
  static void expectSame(const QImage& a, const QImage& b, const std::string& name) {
    const std::string out = PROJECT_BINARY_DIR "/testhome/mapcontrol-dialogs-mismatch";
    std::filesystem::create_directories(out);
    const platform::ImageComparison c = platform::compareImages(a.convertToFormat(QImage::Format_RGB32),
                                                                b.convertToFormat(QImage::Format_RGB32), {}, out, name);
    EXPECT_TRUE(c.matches) << name << ": " << c.message;
  }
  std::unique_ptr<widgettest::Prompts> prompts;
};

// Separates three moments: OK changes LayerOn, the picture stays as it was, and Redraw() brings
// the change to the surface. Box IdCbr3 stands for codes 13 and 14, so both must be off.
TEST_F(MapObjectDialogs, LocalRoadsOffShowAtTheNextRedrawAsTheEngineDrawsThem) {
  auto map = control(320, 240);
  map->setMagnitude(12);  // a mile per inch over the city: local roads are drawn
  // A deep copy is needed because the control later draws on its own surface, and `before` has to
  // keep the old pixels.
  const QImage before = map->surfaceImage().copy();
  TVxObject* owner = map.get();
  prompts->service().queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [owner](platform::Window& w) {
    // The cast to a reference throws if another kind of dialog took the queued answer, so a wrong
    // dialog can't go unnoticed.
    auto& d = dynamic_cast<TLayerdlg&>(w);
    EXPECT_EQ(d.parentWidget(), owner) << "owned by the map window";
    d.item(TLayerdlg::IdCbr3).setCheck(0);
  }));
  EXPECT_EQ(OpenLayerDialog(*map), platform::kIdOk);
  EXPECT_FALSE(mapengine::engine().LayerOn[13]);
  EXPECT_FALSE(mapengine::engine().LayerOn[14]);
  EXPECT_EQ(map->surfaceImage(), before) << "the dialog asks for no repaint";
  map->Redraw();
  // Counts the pixels that differ from the old picture. More than 50 are asked for, so that a few
  // stray pixels do not pass for vanished roads; the comparison with the engine's own drawing then
  // checks that the rest is right.
  int changed = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) changed += map->surfaceImage().pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 50) << "the local roads went";
  expectSame(map->surfaceImage(), mapobjecttest::engineDrawing(320, 240), "local-roads-off");
}

// The nested blocks set the order in which controls are created and destroyed, which is what loads
// and saves the schemes. SchemeCount() leaves out the built-in scheme, so a fresh start gives 0
// and the saved file is just its four-byte count.
TEST_F(MapObjectDialogs, TheSchemeFileIsWrittenWhenAMapObjectGoesAndSharedWhileTwoLive) {
  {
    auto map = control(120, 90);
    EXPECT_EQ(SchemeCount(), 0);
  }
  EXPECT_EQ(fileBytes(schemeFile()), (std::vector<uint8_t>{0, 0, 0, 0})) << "written at the first destruction";
  {
    auto first = control(120, 90);
    ASSERT_TRUE(AddScheme("FIRST"));
    // The viewer's hidden report control comes and goes while the first is open.
    {
      // A second control starting up must not reload the table over the unsaved scheme, and its
      // end saves while the first still lives: 4 + 421 bytes for one scheme.
      auto hidden = control(2, 2);
      EXPECT_EQ(SchemeCount(), 1) << "its start-up load drops nothing";
    }
    EXPECT_EQ(SchemeCount(), 1);
    EXPECT_EQ(fileBytes(schemeFile()).size(), 4u + 421u) << "the scheme was kept when the hidden control went";
    ASSERT_TRUE(AddScheme("SECOND"));
  }
  const QJsonObject file = dumpSchemeFile(schemeFile());
  // Two schemes make 4 + 2 * 421 = 846 bytes, so the one added after the hidden control's save is
  // in the file too.
  EXPECT_EQ(file["size"].toInt(), 846);
  {
    auto again = control(120, 90);
    // No control was alive in between, so both schemes come from the file. In memory entry 0 is
    // the built-in scheme, which puts "SECOND" at entries[2].
    ASSERT_EQ(SchemeCount(), 2);
    EXPECT_EQ(colorSchemes().entries[2].name, "SECOND");
  }
}

// Prints twice, in black and white and in colour, to a PDF that is turned back into pixels.
// Preview and page must agree on whether there is colour. The colour round guards the grey one:
// without it a map that has no colours at all would pass.
TEST_F(MapObjectDialogs, ThePrintoutDrawsTheCityInGreysInsideTheFrame) {
  auto map = control(320, 240);
  map->setMagnitude(12);
  QTemporaryDir temp;
  const std::string pdf = temp.path().toStdString() + "/city.pdf";
  platform::PrinterSettings s;
  s.outputFile = QString::fromStdString(pdf);
  s.paper = QPageSize(QPageSize::Letter);
  s.resolution = 100;
  platform::PrinterSelection::instance().setSettings(s);
  // The print settings are shared, so a copy is taken before the margins are changed and is put
  // back at the end.
  const PrintSettings saved = printSettings();
  SetPrintMarginsInches({0.5, 0.5, 0.5, 0.5});
  for (bool mono : {true, false}) {
    // Declared inside the loop so each round starts from false. The callback holds it by
    // reference, which is valid because PrintMap runs the dialog before the round ends.
    bool previewColoured = false;
    prompts->service().queue(
        platform::PromptAnswer::dialogButton(TPrintdlg::IdPrint, [mono, &previewColoured](platform::Window& w) {
          auto& d = dynamic_cast<TPrintdlg&>(w);
          d.item(TPrintdlg::IdBlackWhite).setCheck(mono ? 1 : 0);
          // The preview is the page in small, in black and white as the page is.
          d.command(TPrintdlg::IdPreview);
          // The scan stays two pixels inside the margin rectangle, so the frame line does not
          // count as part of the picture.
          const platform::Rect r = d.paper()->marginRect();
          const platform::Bitmap& shown = d.paper()->previewPicture();
          for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x) {
              const platform::ColorRef p = shown.pixel(x, y);
              // The flag stays set once a single pixel has unequal channels. Grey is tested
              // exactly here, as the preview bitmap is read directly.
              previewColoured = previewColoured || p.red() != p.green() || p.green() != p.blue();
            }
          EXPECT_FALSE(mapengine::renderState().options.Printing) << "the preview leaves the printing flag clear";
        }));
    const mapengine::TViewRec view = mapengine::CurView();
    ASSERT_TRUE(PrintMap(*map));
    EXPECT_EQ(mapengine::CurView(), view) << "printing leaves the view";
    const std::string base = temp.path().toStdString() + "/page";
    // Rendering at 100 dots per inch, the printer's own resolution, gives one pixel per printed
    // dot: Letter paper, 8.5 by 11 inches, becomes 850 by 1100. With -singlefile the output is
    // named base.png, without a page number.
    runProgram("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, base});
    const QImage page = QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), QSize(850, 1100));
    std::set<QRgb> inside;
    bool coloured = false;
    // Half-inch margins put the frame at 50 and 800 across and at 50 and 1050 down. The sampled
    // area keeps at least 10 pixels from the sides and 100 from top and bottom, and every second
    // pixel is enough.
    for (int y = 150; y < 950; y += 2)
      for (int x = 60; x < 790; x += 2) {
        const QRgb p = page.pixel(x, y);
        inside.insert(p);
        // A channel difference of up to 2 still counts as grey, to allow for rounding on the way
        // through the PDF and back.
        coloured = coloured || std::abs(qRed(p) - qGreen(p)) > 2 || std::abs(qGreen(p) - qBlue(p)) > 2;
      }
    // An empty page would give one colour and a drawing in a single ink two, so three are the
    // least that show a real map.
    EXPECT_GE(inside.size(), 3u) << "the city is drawn";
    EXPECT_EQ(coloured, !mono);
    EXPECT_EQ(previewColoured, !mono);
  }
  printSettings() = saved;
  platform::PrinterSelection::instance().setSettings(platform::PrinterSettings{});
}

// The order is one shared setting. It is set through the second control, the dialog opened on the
// first already shows it, and OK there changes what both report.
TEST_F(MapObjectDialogs, TheDisplayDialogsCoordinateOrderIsEveryControlsCoordsProperty) {
  auto first = control(120, 90);
  auto second = control(120, 90);
  second->setCoords(TCoord::CdLatLon);
  prompts->service().queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    auto& d = dynamic_cast<TDispDlg&>(w);
    EXPECT_EQ(d.item(TDispDlg::IdRb4).check(), 1) << "Lat/Lon";
    // Both buttons are set by hand, the old one off and then the new one on, so that exactly one
    // is checked when OK reads them.
    d.item(TDispDlg::IdRb4).setCheck(0);
    d.item(TDispDlg::IdRb5).setCheck(1);
  }));
  EXPECT_EQ(OpenDisplayDialog(*first), platform::kIdOk);
  EXPECT_EQ(first->Coords(), TCoord::CdLonLat);
  EXPECT_EQ(second->Coords(), TCoord::CdLonLat);
  // The lower-case accessor gives the same setting as a number, where 0 is longitude first.
  EXPECT_EQ(second->coords(), 0);
}

// The form host turns the dialog's buttons into numbers, 1 for Print and 2 for Cancel. The choices
// land in routePrintState(), which is shared, so it is saved first and restored last.
TEST_F(MapObjectDialogs, TheRoutePrintoutAsksThroughTheRoutePageOfThePrintDialog) {
  auto map = control(200, 150);
  mapsearch::MapObjectFormHost& forms = mapsearch::AttachMapObject(*map);
  const mapsearch::RoutePrintState saved = mapsearch::routePrintState();
  mapsearch::routePrintState().RoutePrintMode = 1;
  TVxObject* owner = map.get();
  prompts->service().queue(platform::PromptAnswer::dialogButton(TPrintdlg::IdPrint, [owner](platform::Window& w) {
    auto& d = dynamic_cast<TPrintdlg&>(w);
    EXPECT_EQ(d.parentWidget(), owner);
    EXPECT_EQ(d.currentPage(), TPrintdlg::PageRoute);
    EXPECT_EQ(d.formHeight(), 250);
    d.item(TPrintdlg::IdDirections).setCheck(1);
    d.item(TPrintdlg::IdTitle).setText("To the ferry");
  }));
  EXPECT_EQ(forms.showRoutePrintPage(), 1);
  // Mode 1 was set before the dialog opened; ticking Directions makes it 3.
  EXPECT_EQ(mapsearch::routePrintState().RoutePrintMode, 3);
  EXPECT_EQ(mapsearch::routePrintState().TitleP, "To the ferry");
  prompts->service().queue(platform::PromptAnswer::dialogButton(platform::kIdCancel));
  EXPECT_EQ(forms.showRoutePrintPage(), 2);
  // The setting is changed under an attached host to show that printBlackAndWhite() reads it at
  // each call and keeps no copy.
  for (bool bw : {true, false}) {
    printSettings().blackWhite = bw;
    EXPECT_EQ(forms.printBlackAndWhite(), bw);
  }
  printSettings().blackWhite = true;
  mapsearch::routePrintState() = saved;
}

// Takes one street through its life: two clicks place its ends, a right click finishes it and
// opens the editor, and Shift with a click on it opens the editor again. Each answer is queued
// before the mouse event that opens the form, because the form runs modally inside that event.
TEST_F(MapObjectDialogs, StreetModeNamesANewStreetAndEscapeOnASelectedOneKeepsIt) {
  auto map = control(320, 240);
  map->setMagnitude(13);  // half a mile per inch: streets are drawn with the mouse
  map->setMapmode(TMapmode::MdStreet);
  // With snapping on, the ends could move to nearby city streets, and the later click between them
  // might miss. The switch is shared and is turned on again at the end.
  mapengine::userStreetState().SnapToStreets = false;
  widgettest::click(map.get(), QPoint(60, 120));
  widgettest::click(map.get(), QPoint(260, 120));
  prompts->service().queue(platform::PromptAnswer::dialogButton(TStrForm::IdApply, [](platform::Window& w) {
    auto& f = dynamic_cast<TStrForm&>(w);
    EXPECT_EQ(f.mode(), SeAdded);
    f.item(TStrForm::IdName).setText("Pier Road");
    f.item(TStrForm::IdRb3).setCheck(1);
    // The check mark alone is not the user's click, so the button's command is sent as well; the
    // choice then appears as road type 68.
    f.command(TStrForm::IdRb3);
  }));
  widgettest::press(map.get(), QPoint(260, 120), Qt::RightButton);
  widgettest::release(map.get(), QPoint(260, 120), Qt::RightButton);
  // A reference to the live list, so the later checks see the street kept or removed without
  // fetching it again.
  const auto& streets = mapengine::userStreetState().streets;
  ASSERT_EQ(streets.size(), 1u);
  EXPECT_EQ(streets[0].name, "Pier Road");
  EXPECT_EQ(streets[0].roadType, 68);
  // The right click falls on the second end, (260, 120), and must finish the street without adding
  // a third point.
  EXPECT_EQ(streets[0].points.size(), 2u);
  // Shift and a click on the street selects it; Escape closes the editor and the street stays.
  prompts->service().queue(platform::PromptAnswer::dialogButton(TStrForm::IdCancel, [](platform::Window& w) {
    auto& f = dynamic_cast<TStrForm&>(w);
    EXPECT_EQ(f.mode(), SeSelected);
    EXPECT_EQ(f.item(TStrForm::IdName).text(), "Pier Road");
    EXPECT_EQ(f.item(TStrForm::IdRb3).check(), 1);
    widgettest::key(&f, Qt::Key_Escape);
  }));
  // (160, 120) is the midpoint of the ends at x = 60 and x = 260, so the click falls on the line.
  widgettest::press(map.get(), QPoint(160, 120), Qt::LeftButton, Qt::ShiftModifier);
  widgettest::release(map.get(), QPoint(160, 120));
  // An unused answer would still be waiting in the queue. Without this check the test would also
  // pass if the click had missed and no editor had opened.
  EXPECT_EQ(prompts->service().pendingAnswers(), 0u) << "the editor was shown";
  ASSERT_EQ(streets.size(), 1u);
  EXPECT_EQ(streets[0].name, "Pier Road");
  // Delete removes it.
  prompts->service().queue(platform::PromptAnswer::dialogButton(TStrForm::IdDelete));
  widgettest::press(map.get(), QPoint(160, 120), Qt::LeftButton, Qt::ShiftModifier);
  widgettest::release(map.get(), QPoint(160, 120));
  EXPECT_TRUE(streets.empty());
  mapengine::userStreetState().SnapToStreets = true;
}

}  // namespace
