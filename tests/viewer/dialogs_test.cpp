// The viewer's own dialogs: the activity report set-up, the area selection, the low-speed option,
// the day selection calendar and the program's message box.
#include <gtest/gtest.h>

#include <QCalendarWidget>

#include "platform/core/calendar.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/gui/beep.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/pointfile.h"
#include "tests/viewer/viewertest.h"
#include "viewer/common/viewermessages.h"
#include "viewer/common/viewerpopups.h"
#include "viewer/cselectdatedlg.h"
#include "viewer/smalldialogs.h"

using namespace viewer;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

class ViewerDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    vtest::guiApp();
    data = vtest::freshFolder(vtest::testName());
    prompts = std::make_unique<platform::ScopedTestPrompts>(vtest::failTest);
    platform::resetBeeps();
  }
  void TearDown() override { prompts.reset(); }
  std::filesystem::path data;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
};

// A store with three points at noon on each of the given days (the recorder's time, zone 0).
void loadDays(recorder::CTrackApi& store, const std::filesystem::path& file,
              const std::vector<platform::CivilDate>& days) {
  std::vector<recorder::TrackPointRecord> recs;
  for (size_t d = 0; d < days.size(); ++d) {
    for (int k = 0; k < 3; ++k) {
      recorder::TrackPointRecord r;
      r.time = recorder::timeOfDayValue(12, 0, k);
      r.year = recorder::yearByteFromYear(days[d].year);
      r.month = static_cast<int8_t>(days[d].month);
      r.day = static_cast<int8_t>(days[d].day);
      r.latitude = recorder::degreesToDdmm(37.7 + 0.0001 * k + 0.01 * d);
      r.longitude = recorder::degreesToDdmm(-121.8);
      recorder::setSpeedFromKmh(r, 30);
      r.altitude = recorder::altitudeField(100);
      recs.push_back(r);
    }
  }
  ASSERT_TRUE(recorder::PointFile::write(file, recs));
  store.SetTimeZone(0, 0);
  store.SetLowSpeedFilter(1, 0, 0);
  ASSERT_EQ(store.LoadFile(file.string(), 1), static_cast<int>(recs.size()));
  ASSERT_EQ(store.GetDayList().size(), days.size());
}

// The view the calendar talks to: it counts what it is told.
struct OwnerView : platform::Window {
  int changes = 0;
  OwnerView() {
    setHandler(WM_DAY_SELECTION_CHANGED, [this](platform::Window&, platform::WParam, platform::LParam) {
      ++changes;
      return platform::LResult(0);
    });
  }
};

std::vector<int> visibleFlags(recorder::CTrackApi& store) {
  std::vector<int> out;
  for (const auto& d : store.GetDayList()) out.push_back(d.visible);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- report set-up

// Minutes and seconds make the stop; 10 s to 30 min is accepted, anything else is said and the old
// duration stays. The prefix is saved every time and the dialog closes.
TEST_F(ViewerDialogs, TheReportSetUpKeepsTheStopBetweenTenSecondsAndThirtyMinutes) {
  struct Case {
    const char* minutes;
    const char* seconds;
    int stored;  // 0: refused
  };
  for (const Case c : {Case{"0", "9", 0}, Case{"30", "0", 1800}, Case{"30", "1", 0}, Case{"abc", "", 0},
                       Case{"0", "10", 10}, Case{"2", "30", 150}}) {
    SCOPED_TRACE(std::string(c.minutes) + ":" + c.seconds);
    ViewerSettings s;
    s.stopDuration = 600;
    CActivityReportSetupDlg d(s);
    ASSERT_TRUE(d.create());
    EXPECT_EQ(d.item(CActivityReportSetupDlg::kIdMinutes).text(), "10");
    EXPECT_EQ(d.item(CActivityReportSetupDlg::kIdSeconds).text(), "0");
    EXPECT_EQ(d.item(CActivityReportSetupDlg::kIdPrefix).text(), "Report");
    d.item(CActivityReportSetupDlg::kIdMinutes).setText(c.minutes);
    d.item(CActivityReportSetupDlg::kIdSeconds).setText(c.seconds);
    d.item(CActivityReportSetupDlg::kIdPrefix).setText("Trip");
    if (!c.stored) PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, CActivityReportSetupDlg::kOutOfRange));
    d.command(platform::kIdOk);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(s.stopDuration, c.stored ? c.stored : 600);
    EXPECT_EQ(s.activityReportPrefix, "Trip");
  }
}

// ---------------------------------------------------------------------------------------------- areas

TEST_F(ViewerDialogs, TheAreaSelectionListsTheStoredAreasByName) {
  {
    CAreaSelectionDlg d(data / "Area");  // no such folder yet: nothing to choose
    ASSERT_TRUE(d.create());
    EXPECT_EQ(d.item(CAreaSelectionDlg::kIdList).count(), 0);
    EXPECT_FALSE(d.item(CAreaSelectionDlg::kIdList).isEnabled());
    EXPECT_FALSE(d.item(platform::kIdOk).isEnabled());
    EXPECT_FALSE(d.item(CAreaSelectionDlg::kIdLabel).isEnabled());
  }
  std::filesystem::create_directories(data / "Area");
  for (const char* name : {"Zoo.are", "airport.ARE", "Market.are", "notes.txt"})
    ASSERT_TRUE(recorder::writeAreaFile(data / "Area" / name, {-1, 2, 3, 4}));
  CAreaSelectionDlg d(data / "Area");
  ASSERT_TRUE(d.create());
  ASSERT_EQ(d.item(CAreaSelectionDlg::kIdList).count(), 3);
  EXPECT_EQ(d.item(CAreaSelectionDlg::kIdList).string(0), "airport");
  EXPECT_EQ(d.item(CAreaSelectionDlg::kIdList).string(1), "Market");
  EXPECT_EQ(d.item(CAreaSelectionDlg::kIdList).string(2), "Zoo");
  EXPECT_TRUE(d.item(platform::kIdOk).isEnabled());
  EXPECT_EQ(d.GetSelectedPath(), (data / "Area" / "airport.ARE").string());
  d.item(CAreaSelectionDlg::kIdList).setCurSel(2);
  d.command(CAreaSelectionDlg::kIdList, platform::Notify::SelectionChanged);
  d.command(platform::kIdOk);
  EXPECT_EQ(d.GetSelectedPath(), (data / "Area" / "Zoo.are").string());
}

// ---------------------------------------------------------------------------------------------- low speed

TEST_F(ViewerDialogs, TheLowSpeedOptionShowsTheLimitInTheDisplayUnit) {
  ViewerSettings s;
  s.displayUnit = 2;
  s.ifDisplayLowSpeed = 1;
  s.speedDisplayLimit = 3;
  CLowSpeedDlg d(s);
  ASSERT_TRUE(d.create());
  EXPECT_EQ(d.item(CLowSpeedDlg::kIdUnit).text(), "knots");
  EXPECT_EQ(d.item(CLowSpeedDlg::kIdLimit).text(), "3");
  EXPECT_EQ(d.item(CLowSpeedDlg::kIdDisable).check(), 0);
  EXPECT_FALSE(d.item(CLowSpeedDlg::kIdLimit).isEnabled());
  d.item(CLowSpeedDlg::kIdDisable).setCheck(1);
  d.command(CLowSpeedDlg::kIdDisable);
  EXPECT_TRUE(d.item(CLowSpeedDlg::kIdLimit).isEnabled());
  d.item(CLowSpeedDlg::kIdLimit).setText("7");
  d.command(platform::kIdOk);
  d.applyTo(s);
  EXPECT_EQ(s.ifDisplayLowSpeed, 0);
  EXPECT_EQ(s.speedDisplayLimit, 7);
}

// ---------------------------------------------------------------------------------------------- days

// Days with points show in bold by their date: within one month, across two, and across the turn
// of the year; the calendar offers the recording's days only.
TEST_F(ViewerDialogs, TheCalendarMarksEveryDayWithPointsByItsDate) {
  struct Case {
    const char* name;
    std::vector<platform::CivilDate> days;
  };
  const Case cases[] = {
      {"one month", {{2007, 6, 3}, {2007, 6, 5}, {2007, 6, 9}}},
      {"two months", {{2007, 6, 28}, {2007, 7, 2}}},
      {"December to January", {{2007, 12, 30}, {2007, 12, 31}, {2008, 1, 1}, {2008, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder::CTrackApi store;
    loadDays(store, data / "days.qrv", c.days);
    ViewerSettings s;
    OwnerView view;
    CSelectDateDlg d(s);
    ASSERT_TRUE(d.Create(CSelectDateDlg::kResourceId, &view, &store));
    std::set<QDate> expected;
    for (const auto& day : c.days) expected.insert(QDate(day.year, day.month, day.day));
    EXPECT_EQ(d.boldDays(), expected);
    auto* cal = qobject_cast<QCalendarWidget*>(d.item(CSelectDateDlg::kIdCalendar).widget());
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->minimumDate(), *expected.begin());
    EXPECT_EQ(cal->maximumDate(), *expected.rbegin());
    EXPECT_GE(view.changes, 1);
    d.destroyWindow();
  }
}

// Choosing a day shows exactly that day; Show All shows them all again; both tell the view.
TEST_F(ViewerDialogs, ASelectedDaySetsExactlyItsFlags) {
  recorder::CTrackApi store;
  loadDays(store, data / "days.qrv", {{2007, 12, 30}, {2007, 12, 31}, {2008, 1, 1}, {2008, 1, 2}});
  ViewerSettings s;
  OwnerView view;
  CSelectDateDlg d(s);
  ASSERT_TRUE(d.Create(CSelectDateDlg::kResourceId, &view, &store));
  const int told = view.changes;
  d.item(CSelectDateDlg::kIdCalendar).setSelectedDate(QDate(2008, 1, 1));
  d.command(CSelectDateDlg::kIdCalendar, platform::Notify::SelectionChanged);
  d.command(CSelectDateDlg::kIdCalendar, platform::Notify::Released);
  vtest::pump();
  EXPECT_EQ(visibleFlags(store), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_GT(view.changes, told);
  EXPECT_EQ(d.boldDays().size(), 4u);

  d.command(CSelectDateDlg::kIdShowAll);
  EXPECT_EQ(visibleFlags(store), (std::vector<int>{1, 1, 1, 1}));
  bool closed = false;
  d.onClosed = [&closed] { closed = true; };
  d.command(CSelectDateDlg::kIdHide);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(d.isOpen());
}

// One day: the calendar opens at its stored place but sets neither a range nor bold days. A first
// day on the 20th and a last on the 25th put the anchor on the 13th at noon.
TEST_F(ViewerDialogs, OneDayAndTheAnchorDate) {
  {
    recorder::CTrackApi store;
    loadDays(store, data / "one.qrv", {{2007, 6, 20}});
    ViewerSettings s;
    s.dataViewDlgX = 240;
    s.dataViewDlgY = 180;
    OwnerView view;
    CSelectDateDlg d(s);
    ASSERT_TRUE(d.Create(CSelectDateDlg::kResourceId, &view, &store));
    EXPECT_EQ(d.pos(), QPoint(240, 180));
    EXPECT_TRUE(d.boldDays().empty());
    EXPECT_EQ(view.changes, 0);
  }
  recorder::CTrackApi store;
  loadDays(store, data / "two.qrv", {{2007, 6, 20}, {2007, 6, 25}});
  ViewerSettings s;
  CSelectDateDlg d(s);
  ASSERT_TRUE(d.Create(CSelectDateDlg::kResourceId, nullptr, &store));
  EXPECT_EQ(d.GetAnchorDate(), platform::secondsFromCivil({{2007, 6, 13}, 12, 0, 0}));
}

// Moving the calendar twice within a second stores its place once, a second after the last move,
// and tells the view nothing: playback and the map stay as they are.
TEST_F(ViewerDialogs, TwoMovesWithinASecondStoreThePlaceOnceAndLeavePlaybackAlone) {
  recorder::CTrackApi store;
  loadDays(store, data / "days.qrv", {{2007, 6, 3}, {2007, 6, 5}});
  ViewerSettings s;
  OwnerView view;
  CSelectDateDlg d(s);
  ASSERT_TRUE(d.Create(CSelectDateDlg::kResourceId, &view, &store));
  vtest::pump();
  const int told = view.changes;
  const int stores = d.positionStores();
  platform::ScopedTimeScale fast(0.05);  // a second of program time is 50 ms
  d.move(300, 200);
  vtest::pump(10);
  d.move(320, 240);
  EXPECT_EQ(d.positionStores(), stores);
  ASSERT_TRUE(vtest::pumpUntil([&d, stores] { return d.positionStores() > stores; }, 10000));
  vtest::pump(200);
  EXPECT_EQ(d.positionStores(), stores + 1);
  EXPECT_EQ(s.dataViewDlgX, d.frameGeometry().left());
  EXPECT_EQ(s.dataViewDlgY, d.frameGeometry().top());
  EXPECT_EQ(view.changes, told);
}

// ---------------------------------------------------------------------------------------------- message box

// The program's own box: a warning beeps the warning and shows its icon, information beeps plainly
// with its icon, any other kind neither.
TEST_F(ViewerDialogs, MessageBoxKindsBeepAndShowTheirIcons) {
  struct Case {
    int kind;
    std::vector<platform::BeepKind> beeps;
    platform::StockIcon icon;
  };
  for (const Case& c : {Case{0, {platform::BeepKind::Warning}, platform::StockIcon::Warning},
                        Case{1, {platform::BeepKind::Ok}, platform::StockIcon::Information},
                        Case{2, {}, platform::StockIcon::None}}) {
    SCOPED_TRACE(c.kind);
    platform::resetBeeps();
    PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "Careful"));
    PromptService::instance().ownMessageBox("Careful", "Quorix", c.kind);
    EXPECT_EQ(platform::beepLog(), c.beeps);
    CMessageBox box("Careful", "Caption", c.kind);
    ASSERT_TRUE(box.create());
    EXPECT_EQ(box.windowTitle(), "Caption");
    EXPECT_EQ(box.item(CMessageBox::kIconId).icon(), c.icon);
    box.endDialog(platform::kIdOk);
  }
  CWaitPopupDlg popup;
  EXPECT_EQ(popup.resourceId(), 139);
  EXPECT_EQ(CWaitPopupDlg(nullptr, CWaitPopupDlg::kCompanionResourceId).resourceId(), 135);
}
