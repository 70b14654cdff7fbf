// The map object's tool bar on the synthetic city: its commands, the scale list, the position
// panel, the menu, docking and floating beside the route panel, dragging, and an idle bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRubberBand>
#include <QScreen>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/control/toolbar/ttbar.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/widgets/tdpanel.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "mapobjectfixture.h"
#include "platform/gui/promptservice.h"

namespace {

using mapcontrol::TTbar;
using mapcontrol::Ttbmode;
using mapcontrol::TVxObject;

class ToolbarTest : public mapobjecttest::MapObjectTest {
 protected:
  // The toolbar factory must be in place before a control is made, since the map object gets its
  // bar through it. The notation and the unit belong to the engine and not to a control, so they
  // are set here and put back in TearDown to keep one test from leaking into the next.
  void SetUp() override {
    MapObjectTest::SetUp();
    // Whatever the prompt service reports as wrong becomes a failure of the running test.
    prompts_ = std::make_unique<platform::ScopedTestPrompts>([](const std::string& f) { ADD_FAILURE() << f; });
    mapcontrol::mapServices().createToolbar = [](TVxObject& owner) { return mapcontrol::MakeToolbar(owner); };
    mapengine::engine().coord.CoordMode = 0;
    mapengine::mapSettings().Unit = 1;
  }
  void TearDown() override {
    prompts_.reset();
    mapengine::engine().coord.CoordMode = 0;
    mapengine::mapSettings().Unit = 1;
    MapObjectTest::TearDown();
  }

  // A control of 500 by 300 on the synthetic city with its tool bar in the mode.
  std::unique_ptr<TVxObject> control(Ttbmode mode = Ttbmode::TbFloat) {
    // The control is moved off the screen's origin, so that a mix-up of map and screen coordinates
    // shows in the position checks. The short pump lets pending events run before the test looks
    // at the bar.
    auto c = makeControl(500, 300);
    c->move(100, 100);
    c->setToolbarmode(mode);
    widgettest::pumpFor(20);
    return c;
  }
  // Gives null when there is no bar. A change of mode can replace the bar with a new object, so
  // the tests ask again after one instead of keeping the old pointer.
  static TTbar* bar(const TVxObject& c) {
    return c.Toolbar() ? dynamic_cast<TTbar*>(c.Toolbar()->widget()) : nullptr;
  }
  // The ASSERT leaves only this helper; the calling test goes on after a missing button.
  static void clickButton(TTbar& b, const std::string& name) {
    mapcontrol::Tspdbtn* button = b.button(name);
    ASSERT_NE(button, nullptr) << name;
    widgettest::click(button, QPoint(5, 5));
  }

 private:
  std::unique_ptr<platform::ScopedTestPrompts> prompts_;
};

TEST_F(ToolbarTest, ZoomButtonsMoveTheViewAndTheNorthAmericaButtonShowsTheContinent) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // Miles is used as the measure of zoom: a smaller value is a closer view.
  const double start = c->Miles();
  clickButton(*b, "Asp1");
  const double zoomedIn = c->Miles();
  EXPECT_LT(zoomedIn, start);
  clickButton(*b, "altsp2");
  EXPECT_GT(c->Miles(), zoomedIn);
  clickButton(*b, "altsp3");  // the last view again
  EXPECT_NEAR(c->Miles(), zoomedIn, 0.02);
  clickButton(*b, "spdbtn3");
  // A wide margin: any left edge from -200 to -160 degrees passes, as the exact view depends on
  // the shape of the window.
  EXPECT_NEAR(c->LonLeft(), -180, 20);
  EXPECT_LT(c->LatBottom(), 10);
  EXPECT_GT(c->LatTop(), 70);
  clickButton(*b, "Altsp4");
  EXPECT_LT(c->LonLeft(), -100);
  EXPECT_GT(c->LonRight(), -80);
}

TEST_F(ToolbarTest, TheGridButtonTurnsTheMapsGridFromWhateverSetItLast) {
  for (bool initial : {false, true}) {
    SCOPED_TRACE(initial);
    auto c = control();
    c->setGrid(initial);  // as a host's Grid property would
    TTbar* b = bar(*c);
    ASSERT_NE(b, nullptr);
    // The click must turn the map's own state. A bar that kept a flag of its own, starting at off,
    // would show the grid here when the host had already switched it on.
    clickButton(*b, "AltspG");
    EXPECT_EQ(c->Grid(), !initial);
    clickButton(*b, "AltspG");
    EXPECT_EQ(c->Grid(), initial);
    c->setGrid(false);
  }
  // After a zoom, the first click shows the grid and the second hides it.
  auto c = control();
  TTbar* b = bar(*c);
  // A zoom first, to show that a change of view does not upset the next toggle.
  clickButton(*b, "Asp1");
  clickButton(*b, "AltspG");
  EXPECT_TRUE(c->Grid());
  clickButton(*b, "AltspG");
  EXPECT_FALSE(c->Grid());
}

TEST_F(ToolbarTest, ScaleEntriesSetMilesOrKilometresPerInch) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // The indexes used below rest on this list: 0 is 1000, 4 is 100 and 16 is 0.1.
  ASSERT_EQ(b->scaleList()->count(), 17);
  EXPECT_EQ(b->scaleList()->itemText(0).toStdString(), "1000:mi");
  EXPECT_EQ(b->scaleList()->itemText(13).toStdString(), "0.5:mi");
  EXPECT_EQ(b->scaleList()->itemText(16).toStdString(), "0.1:mi");
  EXPECT_EQ(b->scaleList()->currentIndex(), 0);
  EXPECT_EQ(mapcontrol::TScaleList::unitText(), "mi");
  // The view an entry gives, next to the view that the property write gives.
  auto chosen = [&](int index) {
    // The view is saved and put back around each choice, so every scale is worked out from the
    // same starting view and the results can be compared.
    const mapengine::TViewRec before = mapengine::CurView();
    b->chooseScale(index);
    const double scale = mapengine::CurView().ScaleX;
    mapengine::CurView() = before;
    return scale;
  };
  auto written = [&](void (TVxObject::*setter)(double), double value) {
    // The same save and restore as above, with the setter passed as a member pointer so that miles
    // and kilometres share the code.
    const mapengine::TViewRec before = mapengine::CurView();
    ((*c).*setter)(value);
    const double scale = mapengine::CurView().ScaleX;
    mapengine::CurView() = before;
    return scale;
  };
  // An entry sets one per cent less than it says: 100 becomes 99, 1000 becomes 990 and 0.1 becomes
  // 0.099. An expected value for another entry needs the same factor.
  EXPECT_DOUBLE_EQ(chosen(4), written(&TVxObject::setMiles, 99));  // "100:mi"
  EXPECT_DOUBLE_EQ(chosen(0), written(&TVxObject::setMiles, 990));
  EXPECT_DOUBLE_EQ(chosen(16), written(&TVxObject::setMiles, 0.099));
  // Called directly this time, without putting the view back, to see the list keep the chosen
  // entry.
  b->chooseScale(4);
  EXPECT_EQ(b->scaleList()->currentIndex(), 4);

  // In kilometres the same entries read "km" and are taken as kilometres per inch.
  c->setMapunits(mapcontrol::TMapunit::Mukm);
  // The unit text is asked of the class, not of one list, and follows the map's units.
  EXPECT_EQ(mapcontrol::TScaleList::unitText(), "km");
  EXPECT_DOUBLE_EQ(chosen(4), written(&TVxObject::setKms, 99));
  EXPECT_DOUBLE_EQ(chosen(0), written(&TVxObject::setKms, 990));
  // Guards the two checks above: they would mean little if miles and kilometres gave the same
  // scale.
  EXPECT_NE(chosen(4), written(&TVxObject::setMiles, 99));
}

// "a,b" -> {a, b}.
std::pair<int, int> pointIn(const std::string& text) {
  // Skips three characters for the "Pt:" in front, so it fits only the pixel notation. "Pt:120,45"
  // has its comma at 6, which gives 120 from the three characters before it and 45 from the rest.
  const size_t comma = text.find(',');
  return {std::stoi(text.substr(3, comma - 3)), std::stoi(text.substr(comma + 1))};
}

TEST_F(ToolbarTest, ThePositionPanelShowsEachNotationTurnedAndNot) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // The map units of pixel (120, 45) by hand: Left + x / ScaleX, Top - y / ScaleY.
  const mapengine::TViewRec& v = mapengine::CurView();
  // Map units grow to the right and upwards while pixels grow downwards, hence the plus for x and
  // the minus for y. Both are rounded to whole units, as the panel's text must be for an exact
  // match.
  const int32_t x = int32_t(std::lround(v.Left + 120 / v.ScaleX));
  const int32_t y = int32_t(std::lround(v.Top - 45 / v.ScaleY));
  mapengine::engine().coord.CoordMode = 0;
  struct Case {
    int32_t mode;
    int32_t order;
    std::string expected;
  };
  // The order 1 swaps the two coordinates in notation 0, but leaves the pixel notation 3 as it is.
  // Notation 2 prints the plain map units.
  const Case cases[] = {
      {0, 0, mapengine::FmtCoord(x).str() + "," + mapengine::FmtCoord(y).str()},
      {0, 1, mapengine::FmtCoord(y).str() + "," + mapengine::FmtCoord(x).str()},
      {2, 0, std::to_string(x) + "," + std::to_string(y)},
      {3, 0, "Pt:120,45"},
      {3, 1, "Pt:120,45"},
  };
  for (const Case& k : cases) {
    // Both numbers in one: 31 stands for notation 3 with order 1.
    SCOPED_TRACE(k.mode * 10 + k.order);
    mapengine::engine().coord.CoordMode = k.mode;
    b->ShowPosition(120, 45, k.order);
    EXPECT_EQ(b->positionText(), QString::fromLatin1(k.expected));
  }
  mapengine::engine().coord.CoordMode = 1;
  b->ShowPosition(120, 45, 0);
  // Notation 1 is only checked to differ from notation 0 and to keep its comma; its digits are not
  // compared.
  EXPECT_NE(b->positionText(), QString::fromLatin1(cases[0].expected)) << "decimal degrees differ from d:m:s";
  EXPECT_NE(b->positionText().toStdString().find(','), std::string::npos);

  // Turned half round about the middle of the map, pixel (w - 120, h - 45) is (120, 45) unturned.
  c->Rotate(180);
  // The last pixel is the size less one. With a width of 500, w is 499, and the turned pixel 379
  // lies where 120 was before the turn.
  const int w = int(mapengine::CurView().DrawWidth) - 1, h = int(mapengine::CurView().DrawHeight) - 1;
  mapengine::engine().coord.CoordMode = 3;
  b->ShowPosition(w - 120, h - 45, 0);
  const auto [ux, uy] = pointIn(b->positionText().toStdString());  // "Pt:" and digits only
  // Two pixels of slack for the rounding on the way through the rotation.
  EXPECT_NEAR(ux, 120, 2);
  EXPECT_NEAR(uy, 45, 2);
  mapengine::engine().coord.CoordMode = 2;
  b->ShowPosition(w - 120, h - 45, 0);
  const std::string units = b->positionText().toStdString();
  const size_t comma = units.find(',');
  ASSERT_NE(comma, std::string::npos) << units;
  const mapengine::TViewRec& turned = mapengine::CurView();
  // The expected place is worked out from the pixel just read, not from 120 and 45, so the
  // rounding of the first step is not counted twice. The tolerance is one and a half pixels in map
  // units, plus one unit for the rounding to whole numbers.
  EXPECT_NEAR(std::stod(units.substr(0, comma)), turned.Left + ux / turned.ScaleX, 1.5 / turned.ScaleX + 1);
  EXPECT_NEAR(std::stod(units.substr(comma + 1)), turned.Top - uy / turned.ScaleY, 1.5 / turned.ScaleY + 1);
  // Turns the map back before the control goes.
  c->Rotate(0);
}

TEST_F(ToolbarTest, ClicksOnThePositionPanelCycleTheNotationFourClicksRestoreIt) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // The start 1 is not listed, but the four clicks of each round pass through it.
  for (int32_t start : {0, 2, 3}) {
    SCOPED_TRACE(start);
    c->setLLmode(start);
    ASSERT_EQ(c->LLmode(), start);
    widgettest::press(b->positionPanel(), QPoint(5, 5));
    // The notations run from 0 to 3 and wrap: 2 goes to 3, and 3 goes to 0.
    EXPECT_EQ(c->LLmode(), (start + 1) % 4);
    // Only the round that starts at 2 gets here.
    if ((start + 1) % 4 == 3) EXPECT_EQ(b->positionText().toStdString(), "Pt:200,200");
    // Three more clicks make four with the one above, a full circle.
    for (int i = 0; i < 3; ++i) widgettest::press(b->positionPanel(), QPoint(5, 5));
    EXPECT_EQ(c->LLmode(), start);
  }
  // The notation is the engine's: the configuration file writes the new one.
  widgettest::press(b->positionPanel(), QPoint(5, 5));
  // The loop ended on 3, so the extra click has wrapped to 0, and the text must carry that value.
  EXPECT_NE(mapengine::ConfigFileText().find("XYMODE=" + std::to_string(c->LLmode())), std::string::npos);
}

// The route panel's position follows the bar: it starts at 25 when a docked bar lies above it, and
// at 0 when the bar is hidden or floats.
TEST_F(ToolbarTest, HiddenDockedAndFloatingWithTheRoutePanelBelow) {
  auto c = control(Ttbmode::TbHide);
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(c->RouteSizer()->y(), 0);

  c->setToolbarmode(Ttbmode::TbFix);
  b = bar(*c);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->docked());
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(b->titleStrip()->isVisible());
  EXPECT_EQ(b->parentWidget(), c.get());
  // The docked bar takes the full width of the map, and its height is the button strip plus 3.
  EXPECT_EQ(b->geometry(), QRect(0, 0, 500, TTbar::kStripHeight + 3));
  EXPECT_EQ(c->RouteSizer()->y(), 25);
  // The docked bar follows the map's width.
  c->resize(420, 300);
  widgettest::pumpFor(20);
  EXPECT_EQ(b->width(), 420);

  c->setToolbarmode(Ttbmode::TbFloat);
  // The floating bar may appear only after some events have run, and as another object. The
  // condition therefore asks for the bar each time and tests it for null first.
  widgettest::pumpUntil([&] { return bar(*c) && bar(*c)->isWindow() && bar(*c)->isVisible(); });
  b = bar(*c);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isWindow());
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(b->titleStrip()->isVisible());
  EXPECT_TRUE(b->windowFlags() & Qt::Tool);
  EXPECT_EQ(c->RouteSizer()->y(), 0);

  c->setToolbarmode(Ttbmode::TbHide);
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(c->RouteSizer()->y(), 0);

  // Docked, hidden and docked again: the map object makes a fresh bar along its top.
  c->setToolbarmode(Ttbmode::TbFix);
  b = bar(*c);
  ASSERT_TRUE(b->docked());
  c->setToolbarmode(Ttbmode::TbHide);
  EXPECT_FALSE(b->isVisible());
  // Turns null when the old bar is deleted, which lets the wait below tell a fresh bar from the
  // old one shown again.
  QPointer<TTbar> hidden(b);
  c->setToolbarmode(Ttbmode::TbFix);
  EXPECT_EQ(c->RouteSizer()->y(), 25);
  ASSERT_TRUE(widgettest::pumpUntil([&] { return hidden.isNull() && bar(*c) && bar(*c)->isVisible(); }));
  EXPECT_TRUE(bar(*c)->docked());
  // The width is still the 420 of the resize above: the fresh bar takes the map's present size,
  // not the first one.
  EXPECT_EQ(bar(*c)->geometry(), QRect(0, 0, 420, TTbar::kStripHeight + 3));
}

TEST_F(ToolbarTest, MenuItemsFollowThePlaceAndChooseTheMode) {
  auto c = control(Ttbmode::TbFix);
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // One digit for each menu entry, in the order Unanchor, Anchor, Close, with 1 for enabled. The
  // menu is prepared first because the entries are set for the bar's place at that moment. It also
  // renews b, which may point to a replaced bar.
  auto states = [&] {
    b = bar(*c);
    b->prepareMenu();
    std::string s;
    for (QAction* a : b->popupMenu()->actions()) s += a->isEnabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(states(), "101");  // docked: Unanchor, Close
  c->setToolbarmode(Ttbmode::TbFloat);
  widgettest::pumpUntil([&] { return bar(*c) && bar(*c)->isWindow() && bar(*c)->isVisible(); });
  EXPECT_EQ(states(), "011");  // floating: Anchor, Close
  c->setToolbarmode(Ttbmode::TbHide);
  EXPECT_EQ(states(), "010");  // hidden: Anchor only

  // A right press on the button strip opens the menu; "&Anchor" docks.
  c->setToolbarmode(Ttbmode::TbFloat);
  b = bar(*c);
  // Choice 2 is the second entry, Anchor, and the 3 further down is Close. The answer is queued
  // before the press that opens the menu.
  platform::PromptService::instance().queue(platform::PromptAnswer::menuChoice(2));
  widgettest::press(b->buttonStrip(), QPoint(b->buttonStrip()->width() - 140, 5), Qt::RightButton);
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbFix);
  EXPECT_TRUE(bar(*c)->docked());
  // "&Close" hides; the title strip's anchor docks again.
  platform::PromptService::instance().queue(platform::PromptAnswer::menuChoice(3));
  bar(*c)->openMenu(QPoint(0, 0));
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbHide);
  EXPECT_FALSE(bar(*c)->isVisible());

  // The title strip's buttons: anchor docks a floating bar, close hides it.
  c->setToolbarmode(Ttbmode::TbFloat);
  // Waits for the floating bar to be there, as a click on the title strip needs the new bar and
  // not the docked one.
  widgettest::pumpUntil([&] { return bar(*c) && bar(*c)->isWindow() && bar(*c)->isVisible(); });
  clickButton(*bar(*c), "Anchor");
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbFix);
  EXPECT_TRUE(bar(*c)->docked());
  c->setToolbarmode(Ttbmode::TbFloat);
  widgettest::pumpUntil([&] { return bar(*c) && bar(*c)->isWindow() && bar(*c)->isVisible(); });
  clickButton(*bar(*c), "Close");
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbHide);
  EXPECT_FALSE(bar(*c)->isVisible());
}

TEST_F(ToolbarTest, DraggingAFloatingBarDocksWithin19PixelsOfTheMapsTop) {
  struct Case {
    int top;  // the band's top, from the map's top
    bool docks;
  };
  // The limit is tried from both sides: 19 pixels above or below the map's top still docks, 20
  // does not. The last case is far from the limit.
  for (const Case k : {Case{19, true}, Case{-19, true}, Case{0, true}, Case{20, false}, Case{-20, false},
                       Case{120, false}}) {
    SCOPED_TRACE(k.top);
    auto c = control();
    TTbar* b = bar(*c);
    ASSERT_NE(b, nullptr);
    const QPoint mapTop = c->mapToGlobal(QPoint(0, 0));
    // Starts 150 pixels below the map's top, well outside the docking range, so only the drag can
    // bring it in.
    b->move(mapTop + QPoint(40, 150));
    const QPoint grab = b->mapToGlobal(QPoint(10, 5));
    // The pointer moves by the wanted top less the present one, straight up or down. For the case
    // 19 that is 19 - 150, or 131 pixels up.
    const QPoint target = grab + QPoint(0, mapTop.y() + k.top - b->y());
    b->beginDrag(grab, false);
    EXPECT_TRUE(b->rubberBand() && b->rubberBand()->isVisible());
    b->dragTo(target);
    // Only the band moves during the drag; the bar itself is placed when the drag ends.
    EXPECT_EQ(b->band().top(), mapTop.y() + k.top);
    b->endDrag(target);
    EXPECT_FALSE(b->rubberBand()->isVisible());
    widgettest::pumpFor(10);
    EXPECT_EQ(c->Toolbarmode(), k.docks ? Ttbmode::TbFix : Ttbmode::TbFloat);
    // Asks for the bar anew, since docking may have replaced it. The old pointer is read after
    // this only where the bar stayed afloat.
    EXPECT_EQ(bar(*c)->docked(), k.docks);
    if (!k.docks) {
      // The drag was vertical, so the 40 pixels from the left remain.
      EXPECT_EQ(b->pos(), QPoint(mapTop.x() + 40, mapTop.y() + k.top));
      EXPECT_EQ(b->width(), b->floatingWidth());
    }
  }
}

TEST_F(ToolbarTest, ShortDragsChangeNothingAndShiftTogglesTheFlatButtons) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  b->move(c->mapToGlobal(QPoint(30, 120)));
  const QRect before = b->geometry();
  // Three pixels in either direction still count as a click and not as a drag, so neither the
  // place nor the size may change.
  for (QPoint d : {QPoint(3, 3), QPoint(-3, 0), QPoint(0, -3)}) {
    const QPoint grab = b->mapToGlobal(QPoint(8, 8));
    b->beginDrag(grab, false);
    b->endDrag(grab + d);
    EXPECT_EQ(b->geometry(), before);
  }
  // The grip by mouse: pressed, moved 30 down and 4 across, released.
  const QPoint in(12, 12);
  // All points are relative to the grip. The bar stays put until the release, so the same offset
  // serves for the move and the release.
  widgettest::press(b->grip(), in);
  EXPECT_TRUE(b->dragging());
  widgettest::move(b->grip(), in + QPoint(4, 30));
  widgettest::release(b->grip(), in + QPoint(4, 30));
  // A drag past the small limit moves the bar by exactly the pointer's way: 4 across and 30 down.
  EXPECT_EQ(b->pos(), before.topLeft() + QPoint(4, 30));

  EXPECT_TRUE(b->FlatButtons());
  // With Shift held the press toggles the look instead of starting a drag.
  widgettest::press(b->titleStrip(), QPoint(30, 5), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_FALSE(b->dragging());
  EXPECT_FALSE(b->FlatButtons());
  EXPECT_FALSE(b->button("Anchor")->Flat());
  // With 0 as the first argument the call reads the option named by the second: 0 here while the
  // look is off, 1 at the end when it is on again.
  EXPECT_EQ(c->SetOption(0, 135), 0);
  // Option 135 sets the flat look; the option reads the bar's value.
  EXPECT_EQ(c->SetOption(135, 1), 0);
  EXPECT_TRUE(b->FlatButtons());
  EXPECT_TRUE(b->button("Close")->Flat());
  EXPECT_EQ(c->SetOption(0, 135), 1);
}

TEST_F(ToolbarTest, DraggingADockedBarDownFloatsANewBarAboveTheBand) {
  auto c = control(Ttbmode::TbFix);
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->docked());
  const QPoint mapTop = c->mapToGlobal(QPoint(0, 0));
  const QPoint grab = b->mapToGlobal(QPoint(10, 10));
  // Watches the docked bar, which has to be deleted and replaced by a floating one.
  QPointer<TTbar> docked(b);
  b->beginDrag(grab, false);
  // There is no move in between: the drop point alone decides, 100 pixels down being far outside
  // the docking range.
  b->endDrag(grab + QPoint(50, 100));
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbFloat);
  EXPECT_EQ(c->RouteSizer()->y(), 0);
  ASSERT_TRUE(widgettest::pumpUntil([&] { return docked.isNull() && bar(*c) && bar(*c)->isVisible(); }))
      << "the map object did not make the bar again";
  TTbar* floating = bar(*c);
  EXPECT_TRUE(floating->isWindow());
  // The title strip goes 17 pixels above where the buttons were dropped.
  EXPECT_EQ(floating->pos(), mapTop + QPoint(50, 100 - 17));
  // The button strip plus 2, and 17 for the title strip that a docked bar does not show.
  EXPECT_EQ(floating->height(), TTbar::kStripHeight + 2 + 17);
  EXPECT_EQ(floating->width(), floating->floatingWidth());
  EXPECT_TRUE(floating->titleStrip()->isVisible());
}

TEST_F(ToolbarTest, CommandButtonsRunTheMapObjectsCommands) {
  // Declared before the control, so the list outlives it; the launchers below keep a reference to
  // it.
  std::vector<std::string> calls;
  mapcontrol::MapLaunchers& l = mapcontrol::mapServices().launchers;
  l.search = [&](TVxObject&, const std::string& title, int32_t tab) {
    calls.push_back(title + ":" + std::to_string(tab));
    return 0;
  };
  l.print = [&](TVxObject&) {
    calls.push_back("print");
    return platform::Status{};
  };
  l.mapBlocks = [&](TVxObject&) {
    calls.push_back("WOLMY");
    return 0;
  };
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // The buttons are clicked in the order of their tabs, 0 to 4, which is not the order of their
  // names. The print button comes last.
  for (const char* name : {"altsp7", "altsp6", "altsp8", "sp5", "Altsp9", "AltspPr"}) clickButton(*b, name);
  EXPECT_EQ(calls, (std::vector<std::string>{"Locate:0", "Locate:1", "Locate:2", "Locate:3", "Locate:4", "print"}));
  calls.clear();
  // Control and Alt together with a left press on the strip reach the third launcher, which none
  // of the buttons clicked above calls.
  widgettest::press(b->buttonStrip(), QPoint(b->buttonStrip()->width() - 140, 5), Qt::LeftButton,
                    Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(calls, std::vector<std::string>{"WOLMY"});

  // A closed bar is hidden and the flag kept; the commands still run.
  b->close();
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(b->closedFlag());
  // Command 14 toggles the grid, which was off, so it must be on afterwards even though the bar is
  // closed.
  b->runCommand(14);
  EXPECT_TRUE(c->Grid());
  c->setGrid(false);
}

TEST_F(ToolbarTest, AMaximisedFloatingBarBecomesAStripOverTheMapsTop) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  b->setWindowState(Qt::WindowMaximized);
  widgettest::pumpFor(10);
  // One pixel beyond the map on the left and on the right: the map's 500 plus 2 gives 502,
  // starting at -1. The maximised state must be dropped again, or the window would keep the full
  // screen.
  EXPECT_EQ(b->geometry(), QRect(c->mapToGlobal(QPoint(-1, -1)), QSize(502, 47)));
  EXPECT_FALSE(b->windowState() & Qt::WindowMaximized);
}

TEST_F(ToolbarTest, TheHelpButtonShowsTheAboutBox) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  // Emptied first, so that an about box from earlier cannot satisfy the check at the end.
  platform::PromptService::instance().clearHistory();
  platform::PromptService::instance().queue(platform::PromptAnswer::dialogButton(platform::kIdOk));
  clickButton(*b, "spdhelp");
  const auto history = platform::PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text.toStdString(), "About");
}

TEST_F(ToolbarTest, ABarMadeWhileAnotherControlIsNewestOutlivesThatControl) {
  auto first = control();
  auto second = makeControl(300, 200);
  // Made again while the second control is the engine's current one.
  first->RecreateToolbar();
  first->setToolbarmode(Ttbmode::TbFix);
  first->setToolbarmode(Ttbmode::TbFloat);
  widgettest::pumpUntil([&] { return bar(*first) && bar(*first)->isWindow() && bar(*first)->isVisible(); });
  // Qt deletes a widget's children with it, so a bar that had been given the second control as its
  // parent would vanish here.
  second.reset();
  widgettest::pumpFor(20);
  ASSERT_NE(bar(*first), nullptr) << "the first control lost its tool bar with the second control";
  EXPECT_TRUE(bar(*first)->isVisible());
  EXPECT_EQ(bar(*first)->parentWidget(), first.get());
}

// The process's CPU time in seconds.
double cpuSeconds() {
  // Counts the processor time of all threads of the process. Time spent asleep is not in it, which
  // is what the idle test needs.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST_F(ToolbarTest, AnOpenIdleBarKeepsNoTimersAndCostsNoCpu) {
  auto c = control();
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible());
  widgettest::pumpFor(300);  // let the first paints and the hover query settle
  // The search covers all levels of children but not the bar itself, which is checked on its own
  // after the loop.
  for (QWidget* w : b->findChildren<QWidget*>()) {
    if (auto* pw = dynamic_cast<platform::Window*>(w)) EXPECT_TRUE(pw->activeTimers().empty());
  }
  EXPECT_TRUE(b->activeTimers().empty());
  // Taken after the settling time, so the first paints are not charged to the idle wait.
  const double before = cpuSeconds();
  // A real idle wait: the event loop sleeps until something is due.
  QEventLoop loop;
  // This single timer ends the loop after 3 seconds and belongs to the test, not to the bar.
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  loop.exec();
  const double used = cpuSeconds() - before;
  RecordProperty("idle_cpu_ms", int(used * 1000));
  // An idle bar and map cost next to nothing; the margin leaves room for a loaded machine.
  EXPECT_LT(used, 0.6) << "CPU seconds in 3 s of idling";
}

// Under an X server (the Xvfb run of this program): a drag of the floating bar by its grip onto
// the map's top docks it; the screen is saved for a look.
TEST_F(ToolbarTest, XvfbDragOfTheFloatingBarOntoTheMapDocksIt) {
  // On other platforms the test ends here as skipped, not as passed.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  auto c = control();
  c->setWindowTitle("Geodrel40");
  TTbar* b = bar(*c);
  ASSERT_NE(b, nullptr);
  b->move(c->mapToGlobal(QPoint(20, 140)));
  widgettest::pumpFor(300);
  // Without this variable nothing is saved and the drag is tested all the same.
  const char* shots = std::getenv("TOOLBAR_SCREENSHOTS");
  auto save = [&](const char* name) {
    if (!shots) return;
    // Window 0 is the whole screen, so the picture shows the map, the bar and the rubber band
    // together.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shots) + "/" + name);
  };
  save("toolbar-floating.png");
  const QPoint in(12, 12);
  widgettest::press(b->grip(), in);
  // Aims for a bar top 8 pixels below the map's top, inside the 19 that dock. The bar starts at
  // 140, so the way is 8 - 140, or 132 pixels up.
  const QPoint up = in + QPoint(0, c->mapToGlobal(QPoint(0, 0)).y() + 8 - b->y());
  // A first step of 40 pixels gets the drag going before the jump to the target.
  widgettest::move(b->grip(), QPoint(in.x(), in.y() - 40));
  widgettest::move(b->grip(), up);
  widgettest::pumpFor(100);
  save("toolbar-dragging.png");
  widgettest::release(b->grip(), up);
  widgettest::pumpFor(300);
  EXPECT_EQ(c->Toolbarmode(), Ttbmode::TbFix);
  ASSERT_NE(bar(*c), nullptr);
  EXPECT_TRUE(bar(*c)->docked());
  save("toolbar-docked.png");
}

}  // namespace
