/*
 * Runs a modeless calendar that picks which days of a track are visible, by setting the visible
 * flag of the store's day entries. A selection change only sets the flags; releasing the calendar
 * posts WM_APPLY_DATE_RANGE, whose handler refreshes the calendar and thereby tells the view. All
 * day comparisons rest on t1_ and t2_, which are read from the store once, when the dialog opens.
 */
#include "viewer/cselectdatedlg.h"

#include "platform/core/calendar.h"
#include "recorder/dialogs/recordertime.h"
#include "viewer/common/viewermessages.h"

namespace viewer {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
constexpr int64_t kDay = 86400;
// The second modulo keeps the remainder positive for times before the epoch: -1 gives 86399 and so
// the day start -86400, where a plain % would give 0.
int64_t dayStart(int64_t t) { return t - ((t % kDay) + kDay) % kDay; }
int64_t noonOf(int year, int month, int day) { return platform::secondsFromCivil({{year, month, day}, 12, 0, 0}); }
}  // namespace

platform::DialogTemplate CSelectDateDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Select Date";
  t.size = QSize(150, 132);
  t.controls = {
      ControlTemplate{kIdCalendar, ControlKind::MonthCalendar, "", 0, QRect(5, 5, 140, 100)},
      ControlTemplate{kIdHide, ControlKind::PushButton, "Hide", 0, QRect(20, 112, 50, 14)},
      ControlTemplate{kIdShowAll, ControlKind::PushButton, "Show All", 0, QRect(80, 112, 50, 14)},
  };
  return t;
}

CSelectDateDlg::CSelectDateDlg(ViewerSettings& settings) : platform::Dialog(makeTemplate()), settings_(settings) {
  addCommand(kIdCalendar, [this] { OnSelChange(); }, platform::Notify::SelectionChanged);
  addCommand(kIdCalendar, [this] { OnReleased(); }, platform::Notify::Released);
  addCommand(kIdHide, [this] { destroyWindow(); });
  addCommand(kIdShowAll, [this] { OnShowAll(); });
  setHandler(WM_APPLY_DATE_RANGE, [this](platform::Window&, platform::WParam w, platform::LParam l) {
    return OnApplyDateRange(w, l);
  });
}

CSelectDateDlg::~CSelectDateDlg() = default;

bool CSelectDateDlg::Create(int dialogId, platform::Window* view, recorder::CTrackApi* store) {
  (void)dialogId;
  view_ = view;
  store_ = store;
  // A tool window of the view: it stays above the map and goes with the view.
  if (view) setParent(view, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Reset before create(), because onInitDialog moves the window and onMove must take that move
  // for the opening one.
  movedOnce_ = false;
  return create();
}

// Gives 0 without a store or when the store has no time for the point, so a failed read looks like
// the epoch.
int64_t CSelectDateDlg::pointTime(int index) const {
  int64_t t = 0;
  if (!store_ || !store_->GetPointTime(0, index, &t, 0)) return 0;
  return t;
}

bool CSelectDateDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  const auto& days = store_ ? store_->GetDayList() : std::vector<recorder::DayEntry>{};
  if (!days.empty()) {
    t1_ = pointTime(days.front().firstIndex);
    t2_ = pointTime(days.back().firstIndex);
  }
  // Set before the move, since onMove ignores moves while the dialog is not open and would
  // otherwise take the user's first move for the opening one.
  open_ = true;
  move(settings_.dataViewDlgX, settings_.dataViewDlgY);
  if (days.size() > 1) RefreshDays(platform::civilFromSeconds(t1_).date.month, 1);
  return true;
}

// Tries a week before the first day, then a week from the last day if both share a month, then the
// 15th. A first day on the 20th gives the 13th; days 3 to 10 give the 17th; days 3 to 25 give the
// 18th, as 32 is past 28.
int64_t CSelectDateDlg::GetAnchorDate() const {
  const platform::CivilDate d1 = platform::civilFromSeconds(t1_).date;
  const platform::CivilDate d2 = platform::civilFromSeconds(t2_).date;
  if (d1.day >= 8) return noonOf(d1.year, d1.month, d1.day - 7);
  if (d2.year == d1.year && d2.month == d1.month) {
    const int day = d2.day + 7 > 28 ? d2.day - 7 : d2.day + 7;
    if (day >= 1 && day <= platform::daysInMonth(d1.year, d1.month)) return noonOf(d1.year, d1.month, day);
  }
  return noonOf(d1.year, d1.month, 15);
}

void CSelectDateDlg::ResetCalendar(int showAll) {
  s_ = GetAnchorDate();
  platform::DialogItem cal = item(kIdCalendar);
  const platform::CivilDate d1 = platform::civilFromSeconds(t1_).date;
  // The anchor may lie before the first recorded day, so the range covers that whole month while
  // it is selected and is narrowed to the recording afterwards.
  cal.setDateRange(QDate(d1.year, d1.month, 1), QDate(d1.year, d1.month, platform::daysInMonth(d1.year, d1.month)));
  if (showAll) cal.setSelectedDate(recorder::dateOfTime(s_));
  cal.setDateRange(recorder::dateOfTime(t1_), recorder::dateOfTime(t2_));
  if (showAll && store_) {
    for (recorder::DayEntry& d : store_->GetDayList()) d.visible = 1;
  }
  // Comes last because the message is sent, not posted: the view handles it before this returns
  // and must find the flags already set.
  tellView();
}

void CSelectDateDlg::RefreshDays(int month, int showAll) {
  (void)month;  // the calendar marks every day by its date, whatever months it shows
  ResetCalendar(showAll);
  std::set<QDate> bold;
  if (store_) {
    for (const recorder::DayEntry& d : store_->GetDayList()) bold.insert(recorder::dateOfTime(pointTime(d.firstIndex)));
  }
  item(kIdCalendar).setBoldDays(bold);
}

std::set<QDate> CSelectDateDlg::boldDays() const { return item(kIdCalendar).boldDays(); }

// Compares whole days, so the noon of the first day counts even if its first point was recorded at
// 15:00.
bool CSelectDateDlg::inRange(int64_t t) const { return t >= dayStart(t1_) && t <= dayStart(t2_) + kDay - 1; }

void CSelectDateDlg::setVisibleFor(int64_t day) {
  if (!store_) return;
  const QDate want = recorder::dateOfTime(day);
  // Matches by date, so several entries that begin on the same date are shown together.
  for (recorder::DayEntry& d : store_->GetDayList()) d.visible = recorder::dateOfTime(pointTime(d.firstIndex)) == want ? 1 : 0;
}

void CSelectDateDlg::OnSelChange() {
  const QDate sel = item(kIdCalendar).selectedDate();
  s_ = recorder::timeOfDateAndTime(sel, QTime(12, 0, 0));
  if (inRange(s_)) {
    a_ = s_;
    setVisibleFor(a_);
  }
}

// Posted, so the work runs after the calendar's own notification has returned.
void CSelectDateDlg::OnReleased() { post(WM_APPLY_DATE_RANGE); }

platform::LResult CSelectDateDlg::OnApplyDateRange(platform::WParam, platform::LParam) {
  if (inRange(a_) && a_ != s_) {
    a_ = s_;
    item(kIdCalendar).setSelectedDate(recorder::dateOfTime(a_));
    setVisibleFor(a_);
  }
  // Passing 0 keeps the flags set for the chosen day; the refresh still tells the view.
  RefreshDays(item(kIdCalendar).shownMonth().month(), 0);
  return 0;
}

void CSelectDateDlg::OnShowAll() {
  a_ = 0;
  RefreshDays(platform::civilFromSeconds(t1_).date.month, 1);
}

void CSelectDateDlg::tellView() {
  if (view_ && view_->exists()) view_->send(WM_DAY_SELECTION_CHANGED);
}

void CSelectDateDlg::onCloseBox() { destroyWindow(); }
void CSelectDateDlg::onCancel() { destroyWindow(); }

void CSelectDateDlg::onDestroy() {
  stopTimer(kPositionTimer);
  const bool wasOpen = open_;
  // Cleared before the callback, so onClosed sees isOpen() false and runs once for each opening.
  open_ = false;
  if (wasOpen && onClosed) onClosed();
}

void CSelectDateDlg::onMove(const QPoint& topLeft) {
  (void)topLeft;
  if (!open_) return;
  stopTimer(kPositionTimer);
  if (!movedOnce_) {
    movedOnce_ = true;  // the move onto its stored place, when it opened
    return;
  }
  // Each further move restarts the second, so a drag is stored once, after it ends.
  setTimer(kPositionTimer, 1000);
}

void CSelectDateDlg::onTimer(int id) {
  if (id != kPositionTimer) return platform::Dialog::onTimer(id);
  // Stopping the timer here makes it fire once per pause. The frame's corner is stored because
  // move() places the frame, not the client area.
  stopTimer(kPositionTimer);
  // Only the place is kept: moving the window changes nothing of what the view shows.
  settings_.dataViewDlgX = frameGeometry().left();
  settings_.dataViewDlgY = frameGeometry().top();
  ++positionStores_;
}

}  // namespace viewer
