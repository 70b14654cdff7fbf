// The display dialog: every setting shown and written on OK, nothing written on Cancel, the
// coordinate notations, the aspect ratio, the detail steps and a second opening.
#include "mapcontrol/control/dialogs/tdispdlg.h"

#include <functional>

#include "dialogtest.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/widgets/tspdbtn.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::kIdCancel;
using platform::kIdOk;

namespace {

class DisplayDialogTest : public DialogTest {
 protected:
  // Runs the dialog against the queued answer and returns the button that closed it, or 0 when the
  // opening was ignored.
  int run() { return ShowDisplayDialog(host); }
};

// Ties a check box to the setting behind it, so one loop can test them all.
struct FlagCase {
  int id;
  // A function rather than a stored reference, so the setting is looked up anew at each use, after
  // the engine has been started.
  std::function<bool&()> flag;
  // True where a checked box means the setting is off.
  bool inverted;
};

std::vector<FlagCase> flagCases() {
  using mapengine::mapSettings;
  // Has no captures of its own and is copied into the lambdas below, which outlive this function.
  auto opt = [] () -> mapengine::RendererOptions& { return mapengine::renderState().options; };
  return {
      {TDispDlg::IdChv1, [] () -> bool& { return mapSettings().Mainlay; }, false},
      {TDispDlg::IdChv2, [] () -> bool& { return mapSettings().Overlay; }, false},
      {TDispDlg::IdChv3, [] () -> bool& { return mapSettings().Underlay; }, false},
      {TDispDlg::IdCh15, [] () -> bool& { return mapSettings().StateShading; }, false},
      {TDispDlg::IdCh3, [] () -> bool& { return mapSettings().CountyShading; }, false},
      {TDispDlg::IdCh1, [] () -> bool& { return mapSettings().McdShading; }, false},
      {TDispDlg::IdCh2, [] () -> bool& { return mapSettings().PlaceShading; }, false},
      {TDispDlg::IdCh6, [opt] () -> bool& { return opt().ShowShields; }, false},
      {TDispDlg::IdCh7, [opt] () -> bool& { return opt().ShowStreetNames; }, false},
      {TDispDlg::IdCh5, [opt] () -> bool& { return opt().HideSuffixes; }, true},
      {TDispDlg::IdCh16, [] () -> bool& { return mapSettings().Xdt; }, false},
      {TDispDlg::IdCh12, [] () -> bool& { return mapSettings().Tool; }, false},
      {TDispDlg::IdCh4, [opt] () -> bool& { return opt().ShowGrid; }, false},
      {TDispDlg::IdCh8, [] () -> bool& { return mapSettings().AutoQuery; }, false},
      {TDispDlg::IdCh10, [] () -> bool& { return mapSettings().SaveView; }, false},
  };
}

TEST_F(DisplayDialogTest, EveryBoxShowsItsSettingAndOnlyOkWritesIt) {
  for (const FlagCase& c : flagCases()) {
    SCOPED_TRACE(c.id);
    for (bool value : {false, true}) {
      c.flag() = value;
      // For a plain box true shows as 1. For the suffix box it is the other way round:
      // HideSuffixes = false gives false != true, so the box is checked.
      const int shown = value != c.inverted ? 1 : 0;
      // Cancel (and the close box) leave the setting as it was, whatever was clicked.
      answer<TDispDlg>(kIdCancel, [&](TDispDlg& d) {
        EXPECT_EQ(d.item(c.id).check(), shown);
        d.item(c.id).setCheck(1 - shown);
      });
      run();
      EXPECT_EQ(c.flag(), value);
      // The Cancel run left the setting alone, so this second dialog opens in the same state, and
      // the same click now has to store the opposite value.
      answer<TDispDlg>(kIdOk, [&](TDispDlg& d) { d.item(c.id).setCheck(1 - shown); });
      EXPECT_EQ(run(), kIdOk);
      EXPECT_EQ(c.flag(), !value);
    }
  }
}

TEST_F(DisplayDialogTest, UnitsOrderAndCoordinateTypeSelectWhatTheirCaptionsSay) {
  mapengine::CoordState& coord = mapengine::engine().coord;
  struct Case {
    int id;
    // The notation does not follow the order of the items: the second stores 3 and the third
    // stores 1.
    int32_t notation;
  } cases[] = {{TDispDlg::IdRg1a, 0}, {TDispDlg::IdRg1b, 3}, {TDispDlg::IdRg1c, 1}};
  for (const Case& c : cases) {
    // 2 is map units, which has no item of its own. Starting there each round means a stored
    // notation can only come from the item checked in this round.
    coord.CoordMode = 2;
    answer<TDispDlg>(kIdCancel, [&](TDispDlg& d) {
      d.item(c.id).setCheck(1);
    });
    run();
    EXPECT_EQ(coord.CoordMode, 2) << "Cancel leaves the notation";
    answer<TDispDlg>(kIdOk, [&](TDispDlg& d) {
      for (const Case& other : cases) EXPECT_EQ(d.item(other.id).check(), 0) << "map units check no item";
      d.item(c.id).setCheck(1);
    });
    run();
    EXPECT_EQ(coord.CoordMode, c.notation);
    // A third opening shows the stored notation, with its item checked and the others clear.
    answer<TDispDlg>(kIdCancel, [&](TDispDlg& d) {
      for (const Case& other : cases) EXPECT_EQ(d.item(other.id).check(), other.id == c.id ? 1 : 0);
    });
    run();
  }
  coord.CoordMode = 2;
  // Here no item is checked, so OK must not take that for notation 0, the value of the first item.
  answer<TDispDlg>(kIdOk, [](TDispDlg&) {});
  run();
  EXPECT_EQ(coord.CoordMode, 2) << "OK with no item checked keeps map units";

  mapengine::mapSettings().Unit = 1;
  coord.LatFirst = false;
  answer<TDispDlg>(kIdOk, [](TDispDlg& d) {
    EXPECT_EQ(d.item(TDispDlg::IdRb1).check(), 1);
    EXPECT_EQ(d.item(TDispDlg::IdRb5).check(), 1);
    // Both items of each pair are set by hand, so exactly one is checked when OK reads them.
    d.item(TDispDlg::IdRb2).setCheck(1);
    d.item(TDispDlg::IdRb1).setCheck(0);
    d.item(TDispDlg::IdRb4).setCheck(1);
    d.item(TDispDlg::IdRb5).setCheck(0);
  });
  run();
  EXPECT_EQ(mapengine::mapSettings().Unit, 2);
  EXPECT_TRUE(coord.LatFirst);
}

TEST_F(DisplayDialogTest, OnlyAFiniteAspectAboveOneHalfIsTaken) {
  mapengine::TViewRec& v = mapengine::CurView();
  struct Case {
    const char* text;
    // The limit itself is refused, so "0.5" is not taken. "1e999" overflows a double and counts as
    // infinite, while "nan" has to be caught as well because it fails every comparison.
    bool taken;
  } cases[] = {{"2", true}, {"0.5", false}, {"abc", false}, {"inf", false}, {"1e999", false}, {"nan", false},
               {"-3", false}, {"", false}, {"0.75", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reset for each case, since an accepted aspect changes both the aspect and the vertical
    // scale.
    v.ScaleX = 0.01;
    v.Aspect = 1;
    v.ScaleY = 0.01;
    answer<TDispDlg>(kIdOk, [&](TDispDlg& d) {
      EXPECT_EQ(d.item(TDispDlg::IdEdit1).text(), "1.000");
      d.item(TDispDlg::IdEdit1).setText(QString::fromLatin1(c.text));
    });
    run();
    if (c.taken) {
      EXPECT_DOUBLE_EQ(v.Aspect, std::stod(c.text));
      // The vertical scale follows the aspect while ScaleX stays: an aspect of 2 turns 0.01 into
      // 0.005.
      EXPECT_DOUBLE_EQ(v.ScaleY, 0.01 / std::stod(c.text));
    } else {
      EXPECT_EQ(v.Aspect, 1);
      EXPECT_EQ(v.ScaleY, 0.01);
    }
  }
  answer<TDispDlg>(kIdCancel, [](TDispDlg& d) { d.item(TDispDlg::IdEdit1).setText("3"); });
  run();
  // 0.75 is left from the last case of the table, which was accepted.
  EXPECT_EQ(v.Aspect, 0.75) << "Cancel keeps the aspect";
}

TEST_F(DisplayDialogTest, DetailStepsMoveWithinTheirBounds) {
  struct Case {
    // Each row is one press of a step button: the edit, its text before, the direction and the
    // text after. At a bound the text stays, and a step that would pass it stops on it: city
    // density 98 goes up to 100, not 103. Text that is no number gives the lowest value even when
    // stepping up, and so does 99999999999, which does not fit 32 bits.
    DetailEdit edit;
    const char* from;
    bool up;
    const char* to;
  } cases[] = {
      {DetailEdit::StreetLabels, "1.0", false, "0.8"}, {DetailEdit::StreetLabels, "0.8", false, "0.6"},
      {DetailEdit::StreetLabels, "0.4", false, "0.2"}, {DetailEdit::StreetLabels, "0.2", false, "0.2"},
      {DetailEdit::StreetLabels, "0.8", true, "1.0"},  {DetailEdit::StreetLabels, "1.0", true, "2.0"},
      {DetailEdit::StreetLabels, "9.5", true, "10.0"}, {DetailEdit::StreetLabels, "3.0", false, "2.0"},
      {DetailEdit::StreetLabels, "abc", true, "0.2"},  {DetailEdit::LandmarkLabels, "1.0", false, "0.1"},
      {DetailEdit::LandmarkLabels, "0.5", false, "0.4"}, {DetailEdit::LandmarkLabels, "0.1", false, "0.1"},
      {DetailEdit::LandmarkLabels, "0.9", true, "1.0"}, {DetailEdit::LandmarkLabels, "9.9", true, "10.0"},
      {DetailEdit::StreetDetail, "2", false, "2"},     {DetailEdit::StreetDetail, "99", true, "100"},
      {DetailEdit::StreetDetail, "junk", true, "2"},   {DetailEdit::TextSize, "14", true, "14"},
      {DetailEdit::TextSize, "9", false, "7"},         {DetailEdit::CityDensity, "0", false, "0"},
      {DetailEdit::CityDensity, "50", true, "55"},     {DetailEdit::CityDensity, "98", true, "100"},
      {DetailEdit::SearchRadius, "40", true, "40"},    {DetailEdit::SearchRadius, "3", false, "2"},
      {DetailEdit::StreetDetail, "99999999999", true, "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepDetail(c.edit, c.from, c.up), c.to) << int(c.edit) << " " << c.from << (c.up ? " up" : " down");
}

TEST_F(DisplayDialogTest, TheDetailPageShowsStepsResetsAndWritesOnOk) {
  mapengine::MapSettings& s = mapengine::mapSettings();
  // City density is shown as 100 - 5 * LabelSpacing percent: 0 gives "100", 10 gives "50".
  s.LabelSpacing = 0;
  // Shown with one decimal, so 0.75 appears as "0.8".
  s.LabelDistance1 = 0.75;
  s.LabelMax = 9;
  mapengine::mapFiles().TigerMiles = 2;
  answer<TDispDlg>(kIdCancel, [](TDispDlg& d) {
    EXPECT_EQ(d.item(TDispDlg::IdEdit5).text(), "100");
    EXPECT_EQ(d.item(TDispDlg::IdEdit3).text(), "0.8");
    EXPECT_EQ(d.item(TDispDlg::IdEdit4).text(), "9");
    EXPECT_EQ(d.item(TDispDlg::IdEdit7).text(), " ") << "the search radius has nothing to show";
    d.item(TDispDlg::IdEdit7).setText("12");
    d.reset();
    EXPECT_EQ(d.item(TDispDlg::IdEdit7).text(), "12") << "Reset leaves the search radius";
    EXPECT_EQ(d.item(TDispDlg::IdEdit3).text(), "4");
    EXPECT_EQ(d.item(TDispDlg::IdEdit5).text(), "10");
  });
  run();
  // The reset changed the edits, but Cancel kept them from the settings.
  EXPECT_EQ(s.LabelSpacing, 0);
  s.LabelSpacing = 10;
  answer<TDispDlg>(kIdOk, [](TDispDlg& d) {
    EXPECT_EQ(d.item(TDispDlg::IdEdit5).text(), "50");
    d.selectPage(TDispDlg::PageDetail);
    EXPECT_EQ(d.windowTitle(), " Set Zoom scales for detailed information");
    // The street labels' up button, pressed on its upper half.
    Tspdbtn* up = d.stepButton(DetailEdit::StreetLabels);
    // The height of the press picks the direction: y = 3 is in the upper half and steps up, y = 17
    // below is in the lower half and steps down.
    widgettest::press(up, QPoint(8, 3));
    widgettest::release(up, QPoint(8, 3));
    EXPECT_EQ(d.item(TDispDlg::IdEdit3).text(), "1.0");
    Tspdbtn* text = d.stepButton(DetailEdit::TextSize);
    widgettest::press(text, QPoint(8, 17));
    widgettest::release(text, QPoint(8, 17));
    EXPECT_EQ(d.item(TDispDlg::IdEdit4).text(), "7");
    // step() does what a button press does without the mouse: density goes from 50 to 55 and
    // street detail from 2 to 4.
    d.step(DetailEdit::CityDensity, true);
    d.step(DetailEdit::StreetDetail, true);
    // Typed rather than stepped; OK reads the edits, however their text got there.
    d.item(TDispDlg::IdEdit6).setText("0.3");
  });
  run();
  // The step started from the shown "0.8", not from the stored 0.75, so it ends on exactly 1.0.
  EXPECT_EQ(s.LabelDistance1, 1.0);
  EXPECT_EQ(s.LabelMax, 7);
  // (100 - 55) / 5 = 9.
  EXPECT_EQ(s.LabelSpacing, 9) << "55 percent";
  EXPECT_EQ(mapengine::mapFiles().TigerMiles, 4);
  EXPECT_DOUBLE_EQ(s.LabelDistance2, 0.3);
}

TEST_F(DisplayDialogTest, ASecondOpeningWhileOneIsOpenIsIgnored) {
  // Starts at -1, so the 0 expected below proves that the inner call returned, not just that
  // nothing was assigned.
  int inner = -1;
  answer<TDispDlg>(kIdCancel, [&](TDispDlg& d) {
    EXPECT_EQ(OpenDisplayDialog(), &d);
    EXPECT_EQ(d.windowTitle(), "Set Info you want Visible on the screen");
    EXPECT_EQ(d.currentPage(), TDispDlg::PageScreen);
    // Called while the outer dialog is still in its modal run. It must return at once without
    // showing a window, as no second answer is queued and an unexpected prompt fails the test.
    inner = run();
  });
  EXPECT_EQ(run(), kIdCancel);
  EXPECT_EQ(inner, 0);
  // The pointer to the open dialog is cleared on closing; left set, it would make later openings
  // be ignored.
  EXPECT_EQ(OpenDisplayDialog(), nullptr);
  EXPECT_EQ(prompts->service().pendingAnswers(), 0u);
}

}  // namespace
