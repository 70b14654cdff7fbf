// The layer dialog run modally: the "Layers" boxes against LayerOn, the state colours and shade
// grid, schemes made and removed through the dialog (checked in the file by the struct script),
// the landmark list and its switches.
#include "mapcontrol/control/dialogs/tlayerdlg.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMouseEvent>

#include <filesystem>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/colorschemes.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::kIdCancel;
using platform::kIdOk;

namespace {

// Drives the layer dialog as a user would and checks what it leaves in the engine's settings, the
// scheme table and the scheme file. A test first queues a callback with `answer`, then calls
// run(): the modal dialog opens, the callback works its controls, and the button named in the
// queued answer closes it. The results are read from shared tables, LayerOn, StateColors, Palette
// and LandmarkOn, so values set before run() are what the dialog opens with. The "Layers" boxes
// wait for OK, while the States and Landmarks pages and the scheme commands act at once, even if
// Cancel follows.
class LayerDialogTest : public DialogTest {
 protected:
  // The scheme table is loaded after the base set-up and before a dialog opens. Tests that count
  // rows rely on starting with "Default Colors" alone, so that the first added scheme is row 1.
  void SetUp() override {
    DialogTest::SetUp();
    LoadColorSchemes();
  }
  int run() { return ShowLayerDialog(host); }
  // The midpoint of cell `n` in the grid's own coordinates. Mouse events aimed here land well
  // inside the cell, away from the borders where rounding could pick a neighbour.
  static QPoint cellCentre(TLayerdlg& d, int n) {
    const platform::Rect r = d.shadeGrid()->cellRect(n);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

// One tick box and the LayerOn entries it switches together; a box may stand for several codes.
struct BoxCase {
  int id;
  std::vector<int> codes;
};
// The codes index LayerOn directly, with no offset: IdCbr3 clears LayerOn[13] and LayerOn[14].
// StateColors and LandmarkOn differ here, as they are indexed by code minus one. IdCba1 and IdCbl2
// are not in this table because they write the load flags in mapFiles().layers instead.
const BoxCase kBoxes[] = {
    {TLayerdlg::IdCb1, {2}},           {TLayerdlg::IdCb2, {5}},           {TLayerdlg::IdCb3, {6, 7, 8}},
    {TLayerdlg::IdCbw1, {23, 25}},     {TLayerdlg::IdCbw2, {24}},         {TLayerdlg::IdCbr1, {9, 10, 33}},
    {TLayerdlg::IdCbr2, {11, 12}},     {TLayerdlg::IdCbr3, {13, 14}},     {TLayerdlg::IdCbr4, {86, 87, 88, 89}},
    {TLayerdlg::IdCbo1, {17}},         {TLayerdlg::IdCbo2, {18}},         {TLayerdlg::IdCbo3, {19}},
};

// Each box goes through three openings: untick and Cancel, untick and OK, then a look at what the
// next opening shows. The first proves that the box is only a pending choice, the second that OK
// commits it, and the third that the dialog reads its boxes back from LayerOn.
TEST_F(LayerDialogTest, EachLayerBoxWritesItsCodesOnOkAndNothingOnCancel) {
  auto& on = mapengine::engine().LayerOn;
  for (const BoxCase& b : kBoxes) {
    SCOPED_TRACE(b.id);
    // Every round starts with all codes on. Without this the codes cleared for earlier boxes would
    // add to the count below: IdCb2 would find two entries off, its own 5 and the 2 left by IdCb1.
    on.fill(true);
    answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
      EXPECT_EQ(d.item(b.id).check(), 1);
      d.item(b.id).setCheck(0);
    });
    EXPECT_EQ(run(), kIdCancel);
    for (int c : b.codes) EXPECT_TRUE(on[size_t(c)]) << c;
    answer<TLayerdlg>(kIdOk, [&](TLayerdlg& d) { d.item(b.id).setCheck(0); });
    EXPECT_EQ(run(), kIdOk);
    for (int c : b.codes) EXPECT_FALSE(on[size_t(c)]) << c;
    // Counting the cleared entries over the whole array catches a box that also touches a foreign
    // code. For IdCbr4 the count must be exactly 4, for codes 86 to 89.
    EXPECT_EQ(std::count(on.begin(), on.end(), false), long(b.codes.size())) << "no other code changes";
    // The next opening shows the box unticked.
    answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) { EXPECT_EQ(d.item(b.id).check(), 0); });
    run();
  }
  // The two load flags.
  mapengine::LayerSwitches& layers = mapengine::mapFiles().layers;
  answer<TLayerdlg>(kIdOk, [](TLayerdlg& d) {
    d.item(TLayerdlg::IdCba1).setCheck(0);
    d.item(TLayerdlg::IdCbl2).setCheck(0);
  });
  run();
  EXPECT_FALSE(layers.airports);
  EXPECT_FALSE(layers.landmarks);
}

// Ties list rows to codes. Of 72 landmark classes four are hidden (1, 19, 41 and 53), which leaves
// 68 rows, so the last row, 67, is class 72. State codes have gaps too: code 3 has no row and
// gives -1, which is why rows and codes must be converted through rowOfStateCode and
// stateCodeOfRow and not by arithmetic.
TEST_F(LayerDialogTest, OpensOnTheLandmarksWithSixtyEightRowsAndSixtySixStates) {
  answer<TLayerdlg>(kIdCancel, [](TLayerdlg& d) {
    EXPECT_EQ(d.windowTitle(), "Set Global Visibility of Layers");
    EXPECT_EQ(d.currentPage(), TLayerdlg::PageLandmarks);
    EXPECT_TRUE(d.page(TLayerdlg::PageLandmarks)->isVisibleTo(&d));
    EXPECT_FALSE(d.page(TLayerdlg::PageLayers)->isVisibleTo(&d));
    EXPECT_EQ(d.size(), QSize(TLayerdlg::kWidth, TLayerdlg::kHeight));
    EXPECT_EQ(d.landmarkRows(), 68);
    EXPECT_EQ(d.item(TLayerdlg::IdLandmarkList).count(), 68);
    for (int row = 0; row < 68; ++row)
      for (int hidden : {1, 19, 41, 53}) EXPECT_NE(d.landmarkClassOfRow(row), hidden);
    EXPECT_EQ(d.landmarkClassOfRow(67), 72);
    EXPECT_EQ(d.item(TLayerdlg::IdStateList).count(), 66);
    EXPECT_EQ(d.rowOfStateCode(3), -1);
    EXPECT_EQ(d.stateCodeOfRow(d.rowOfStateCode(48)), 48);
    d.selectPage(TLayerdlg::PageStates);
    // Titles set by a page change begin with a space, while the title at opening has none; the
    // comparisons are exact, so the space matters.
    EXPECT_EQ(d.windowTitle(), " Set Color of Individual States");
    d.item(TLayerdlg::IdTabs).setCurSel(TLayerdlg::PageLayers);  // a click on the tab
    d.command(TLayerdlg::IdTabs, platform::Notify::SelectionChanged);
    EXPECT_EQ(d.windowTitle(), " Set Global Visibility of Layers");
    EXPECT_TRUE(d.page(TLayerdlg::PageLayers)->isVisibleTo(&d));
    d.selectPage(TLayerdlg::PageLandmarks);
    EXPECT_EQ(d.windowTitle(), " Set Visibility of Specific Landmarks");
    EXPECT_EQ(d.item(TLayerdlg::IdSchemeCombo).count(), 1);
    EXPECT_EQ(d.item(TLayerdlg::IdSchemeCombo).text(), "Default Colors");
  });
  run();
}

// Follows one choice from the click to the drawn row. State code 48 is stored in StateColors[47],
// and the stored value is a reference to a shade number, not a colour. The colour is looked up
// later in Palette, where cell n of the grid is entry n + 1.
TEST_F(LayerDialogTest, TexasTakesShadeFiveAndItsSwatchShowsIt) {
  auto& states = mapengine::mapSettings().StateColors;
  answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
    d.selectPage(TLayerdlg::PageStates);
    d.item(TLayerdlg::IdStateList).setCurSel(d.rowOfStateCode(48));
    const platform::Rect five = d.shadeGrid()->cellRect(5);
    // Samples the left edge of cell 5, three pixels below its top, so it reads the frame and not
    // the shade inside. It takes a new surface image at each call, because the grid repaints only
    // while events are pumped.
    const auto frame = [&] { return QColor(d.shadeGrid()->surfaceImage().pixel(five.left, five.top + 3)); };
    // The grey frame has to be seen before the click; otherwise a black pixel afterwards would not
    // prove that the choice caused it.
    ASSERT_TRUE(widgettest::pumpUntil([&] { return frame() == QColor(192, 192, 192); }, 3000)) << "drawn unchosen";
    widgettest::press(d.shadeGrid(), cellCentre(d, 5));
    widgettest::release(d.shadeGrid(), cellCentre(d, 5));
    EXPECT_EQ(d.selectedCell(), 5);
    EXPECT_EQ(d.item(TLayerdlg::IdStateLabel).text(), "PAL: 5");
    EXPECT_TRUE(widgettest::pumpUntil([&] { return frame() == QColor(Qt::black); }, 3000)) << "the chosen cell is framed";
  });
  run();
  EXPECT_EQ(states[47], 0x08000005u) << "Cancel does not undo the States page";
  // The row as the list draws it: the swatch left of x = 20 has shade 5's colour.
  mapengine::mapSettings().Palette[6] = 0x00336699;
  // The row is drawn straight into a bitmap, without a dialog. StateColors[47] still refers to
  // shade 5, so the swatch takes its colour from Palette[5 + 1], the entry changed just above.
  // That the new colour shows at x = 18 proves the reference is resolved at drawing time.
  platform::Bitmap row = platform::Bitmap::create(160, 20, platform::Bitmap::Format::Rgb32);
  platform::PainterDc dc;
  dc.selectBitmap(row);
  TLayerdlg::drawStateRow(dc, QRect(0, 0, 160, 20), 48, false);
  EXPECT_EQ(row.pixel(18, 2), platform::ColorRef(0x336699));
  EXPECT_EQ(row.pixel(0, 10), platform::colors::black) << "framed";
  EXPECT_EQ(row.pixel(150, 10), platform::colors::white);
}

// A swap needs Shift at the release as well as at the press. Cells 3 and 10 are Palette entries 4
// and 11, which is where the exchanged values are looked for; they change during the drag, before
// the dialog closes.
TEST_F(LayerDialogTest, ShiftDragSwapsTwoShadesAndAPlainReleaseDoesNothing) {
  auto& shades = mapengine::mapSettings().Palette;
  const uint32_t s3 = shades[4], s10 = shades[11];
  answer<TLayerdlg>(kIdOk, [&](TLayerdlg& d) {
    d.selectPage(TLayerdlg::PageStates);
    widgettest::press(d.shadeGrid(), cellCentre(d, 3), Qt::LeftButton, Qt::ShiftModifier);
    // Built by hand because widgettest::release, as called below, sends no Shift. The button set
    // is empty since the left button is no longer down when a release is delivered.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(cellCentre(d, 10)), QPointF(), Qt::LeftButton, Qt::NoButton,
                   Qt::ShiftModifier);
    QCoreApplication::sendEvent(d.shadeGrid(), &up);
    EXPECT_EQ(shades[4], s10);
    EXPECT_EQ(shades[11], s3);
    widgettest::press(d.shadeGrid(), cellCentre(d, 3), Qt::LeftButton, Qt::ShiftModifier);
    widgettest::release(d.shadeGrid(), cellCentre(d, 10));
    EXPECT_EQ(shades[4], s10) << "a release without Shift swaps nothing";
    // Below the last row of the grid is no cell.
    EXPECT_EQ(d.shadeGrid()->cellAt(5, d.shadeGrid()->height() - 1), d.shadeGrid()->height() % 8 ? 0 : 8);
    // Cells are numbered down the columns, eight to each of the three: 1 to 8 fill the first
    // column, and the top of the second is 9.
    EXPECT_EQ(d.shadeGrid()->cellAt(d.shadeGrid()->width() / 3 + 1, 0), 9);
  });
  run();
}

// The dialog is closed with Cancel, yet the file must hold the result, because New, Enter and
// Delete save as they happen. The row numbers in the combo count "Default Colors" as 0, so the two
// schemes made here are rows 1 and 2.
TEST_F(LayerDialogTest, NewEnterAndDeleteWriteTheSchemeFileAsTheyGo) {
  auto& live = mapengine::mapSettings();
  // Shade 9 is what the first scheme stores when it is made. The later change to 11 makes the two
  // moments distinguishable: finding 11 in the file shows that Enter on the combo overwrote the
  // scheme.
  live.StateColors[47] = kShadeRef | 9;
  answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
    d.selectPage(TLayerdlg::PageStates);
    platform::DialogItem name = d.item(TLayerdlg::IdSchemeName);
    d.command(TLayerdlg::IdNew);
    EXPECT_TRUE(name.isShown());
    EXPECT_EQ(name.text(), "UserColors");
    name.setText("warm evening");
    widgettest::key(name.widget(), Qt::Key_Return);
    EXPECT_FALSE(name.isShown());
    d.command(TLayerdlg::IdNew);
    name.setText("a name of twenty-five ch");
    widgettest::key(name.widget(), Qt::Key_Return);
    platform::DialogItem combo = d.item(TLayerdlg::IdSchemeCombo);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.string(1), "WARM EVENING");
    EXPECT_EQ(combo.string(2), "A NAME OF TWENTY-FIVE CH") << "listed as typed";
    EXPECT_EQ(combo.curSel(), 2);
    // Typing an existing name selects it.
    d.command(TLayerdlg::IdNew);
    name.setText("Warm Evening");
    // Names are compared without regard to case, so "Warm Evening" finds "WARM EVENING": the count
    // stays at 3 and the selection moves from row 2 to row 1.
    widgettest::key(name.widget(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.curSel(), 1);
    // Enter on the combo stores the colours in force into the selected scheme.
    live.StateColors[47] = kShadeRef | 11;
    widgettest::key(combo.widget(), Qt::Key_Return);
    // Delete the second scheme: the box goes back to "Default Colors" without applying it.
    combo.setCurSel(2);
    d.command(TLayerdlg::IdDelete);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.curSel(), 0);
    EXPECT_EQ(live.StateColors[47], kShadeRef | 11);
    d.command(TLayerdlg::IdDelete);  // on "Default Colors": nothing
    EXPECT_EQ(combo.count(), 2);
  });
  run();
  const QJsonObject file = dumpSchemeFile(schemeFile());
  // The file is a four-byte head followed by 421 bytes for each user scheme. One scheme is left
  // after the deletion, hence 425; "Default Colors" is not stored.
  EXPECT_EQ(file["size"].toInt(), 4 + 421);
  EXPECT_EQ(file["count"].toInt(), 1);
  ASSERT_EQ(file["schemes"].toArray().size(), 1);
  const QJsonObject s = file["schemes"].toArray()[0].toObject();
  EXPECT_EQ(s["name"].toString(), "WARM EVENING");
  EXPECT_EQ(s["length"].toInt(), 12);
  const QJsonArray states = s["states"].toArray();
  ASSERT_EQ(states.size(), 71);
  // JSON numbers are read as doubles, which hold every 32-bit value exactly. toInt() would return
  // 0 for a value above INT_MAX, so it is used only for the small numbers here.
  EXPECT_EQ(uint32_t(states[47].toDouble()), kShadeRef | 11);
  for (int c = 0; c < 71; ++c) EXPECT_EQ(uint32_t(states[c].toDouble()), live.StateColors[size_t(c)]);
  const QJsonArray shades = s["shades"].toArray();
  // A scheme's 24 shades are Palette[2] to Palette[25]. Shade index 3, for example, is Palette[5],
  // which the grid shows as cell 4.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(uint32_t(shades[i].toDouble()), live.Palette[size_t(i + 2)]);
  for (const auto& r : s["reserved"].toArray()) EXPECT_EQ(r.toInt(), 0);
}

// beepCount() adds up over the test, so each refusal must raise it by exactly one; checking it
// after each step tells which action beeped.
TEST_F(LayerDialogTest, RefusedActionsBeepAndChangeNothing) {
  // Sixteen user schemes are the most the table takes, and the sixteenth must still be accepted.
  // With "Default Colors" they make the 17 combo rows that the refused addition leaves unchanged.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(AddScheme("S" + std::to_string(i)));
  const uint32_t shade = mapengine::mapSettings().Palette[3];
  answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
    d.selectPage(TLayerdlg::PageStates);
    // Editing a shade while "Default Colors" is chosen.
    widgettest::press(d.shadeGrid(), cellCentre(d, 2));
    widgettest::doubleClick(d.shadeGrid(), cellCentre(d, 2));
    EXPECT_EQ(platform::beepCount(), 1);
    // Enter on "Default Colors".
    widgettest::key(d.item(TLayerdlg::IdSchemeCombo).widget(), Qt::Key_Return);
    EXPECT_EQ(platform::beepCount(), 2);
    // A 17th scheme.
    d.AddOrSelectScheme("seventeenth");
    EXPECT_EQ(platform::beepCount(), 3);
    EXPECT_EQ(d.item(TLayerdlg::IdSchemeCombo).count(), 17);
  });
  run();
  EXPECT_EQ(SchemeCount(), 16);
  EXPECT_EQ(mapengine::mapSettings().Palette[3], shade);
}

// One edit must arrive in three places with three indexes. Cell 4 is Palette[5] in the live
// settings and shades[3] in the scheme. The scheme itself is entries[1] in memory, after the
// built-in entry 0, but number 0 in the file, which lists user schemes only.
TEST_F(LayerDialogTest, EditingAShadeOfAUserSchemeStoresItThere) {
  ASSERT_TRUE(AddScheme("MINE"));
  answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
    d.selectPage(TLayerdlg::PageStates);
    platform::DialogItem combo = d.item(TLayerdlg::IdSchemeCombo);
    combo.setCurSel(1);
    d.schemeChosen();
    widgettest::press(d.shadeGrid(), cellCentre(d, 4));
    // The colour has to be queued before the double click, since the chooser opens modally from
    // within that event and takes its answer from the queue.
    prompts->service().queue(platform::PromptAnswer::colourChosen(QColor(10, 20, 30)));
    widgettest::doubleClick(d.shadeGrid(), cellCentre(d, 4));
  });
  run();
  EXPECT_EQ(platform::beepCount(), 0);
  EXPECT_EQ(mapengine::mapSettings().Palette[5], platform::ColorRef::rgb(10, 20, 30).value());
  EXPECT_EQ(colorSchemes().entries[1].shades[3], platform::ColorRef::rgb(10, 20, 30).value());
  const QJsonArray schemes = dumpSchemeFile(schemeFile())["schemes"].toArray();
  ASSERT_EQ(schemes.size(), 1);
  EXPECT_EQ(schemes[0].toObject()["shades"].toArray()[3].toDouble(),
            double(platform::ColorRef::rgb(10, 20, 30).value()));
}

// A row click flips LandmarkOn at class - 1: row 0 is class 2 and flips entry 1, row 67 is class
// 72 and flips entry 71. The switches change at once, so Cancel keeps them.
TEST_F(LayerDialogTest, LandmarkRowsToggleOneClassAndAllOrNoneSetThemAll) {
  auto& on = mapengine::mapSettings().LandmarkOn;
  answer<TLayerdlg>(kIdCancel, [&](TLayerdlg& d) {
    d.landmarkRowClicked(0);  // class 2, "arch"
    EXPECT_EQ(on[1], 0);
    d.landmarkRowClicked(0);
    EXPECT_EQ(on[1], 1);
    d.landmarkRowClicked(67);
    EXPECT_EQ(on[71], 0) << "woods";
    d.landmarkRowClicked(68);  // no such row
    d.command(TLayerdlg::IdNone);
    // All 72 entries are cleared, not just the 68 with a row, so None also switches off the four
    // hidden classes. All is then tried from this all-off state, where each entry has to change.
    EXPECT_EQ(std::count(on.begin(), on.end(), 0), 72);
  });
  run();
  EXPECT_EQ(std::count(on.begin(), on.end(), 0), 72) << "Cancel does not restore them";
  answer<TLayerdlg>(kIdCancel, [](TLayerdlg& d) { d.command(TLayerdlg::IdAll); });
  run();
  EXPECT_EQ(std::count(on.begin(), on.end(), 1), 72);
}

// `lefts` gives the left edges of the columns. x = 2 falls in the first, which shows the group
// colour, and x = 25 is one pixel into the second, at 24, where the mark is framed. Class 28 is
// switched by LandmarkOn[27]. The second drawing goes over the first in the same bitmap, so a
// white pixel there also shows that the row paints out the old mark.
TEST_F(LayerDialogTest, ALandmarkRowShowsItsGroupColourAndVisibleMark) {
  platform::Bitmap row = platform::Bitmap::create(210, 26, platform::Bitmap::Format::Rgb32);
  platform::PainterDc dc;
  dc.selectBitmap(row);
  const std::array<int, 4> lefts = {0, 24, 56, 176};
  mapengine::mapSettings().LandmarkOn[27] = 1;
  TLayerdlg::drawLandmarkRow(dc, QRect(0, 0, 210, 26), 28, lefts);  // forest: group 2, green
  EXPECT_EQ(row.pixel(2, 22), platform::ColorRef::rgb(0, 128, 0));
  EXPECT_EQ(row.pixel(25, 3), platform::colors::black) << "the mark's frame";
  mapengine::mapSettings().LandmarkOn[27] = 0;
  TLayerdlg::drawLandmarkRow(dc, QRect(0, 0, 210, 26), 28, lefts);
  EXPECT_EQ(row.pixel(25, 3), platform::colors::white);
}

}  // namespace
