#pragma once
// The day selection of the track view: a modeless calendar over the days of the recording, days
// that hold points in bold. Choosing a day shows only that day's points; "Show All" shows every
// day again. It tells its view WM_DAY_SELECTION_CHANGED whenever the shown days change. Moving
// the window only remembers where it stands (one second after the last move).
#include <QDate>

#include <cstdint>
#include <functional>
#include <set>

#include "platform/gui/dialog.h"
#include "recorder/ctrackapi.h"
#include "viewer/viewersettings.h"

namespace viewer {

class CSelectDateDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 146;
  static constexpr int kIdCalendar = 1094, kIdHide = 1092, kIdShowAll = 1096;
  static constexpr int kPositionTimer = 2003;

  explicit CSelectDateDlg(ViewerSettings& settings);
  ~CSelectDateDlg() override;
  static platform::DialogTemplate makeTemplate();

  // Keeps the view and its track store and makes the window, modeless, with the view as parent.
  bool Create(int dialogId, platform::Window* view, recorder::CTrackApi* store);
  // A noon in the first day's month that lets the calendar show the recording well.
  int64_t GetAnchorDate() const;
  // Resets the calendar, then marks the days with points.
  void RefreshDays(int month, int showAll);
  void ResetCalendar(int showAll);

  bool isOpen() const { return open_; }
  // Called when the window goes (Hide, its close box, or the view's end).
  std::function<void()> onClosed;
  // The days shown in bold now.
  std::set<QDate> boldDays() const;
  // Stores of the window's position so far (each one second after the last move).
  int positionStores() const { return positionStores_; }

 protected:
  bool onInitDialog() override;
  void onCloseBox() override;
  void onDestroy() override;
  void onTimer(int id) override;
  void onMove(const QPoint& topLeft) override;
  void onCancel() override;

 private:
  void OnSelChange();
  void OnReleased();
  platform::LResult OnApplyDateRange(platform::WParam, platform::LParam);
  void OnShowAll();
  void setVisibleFor(int64_t day);
  bool inRange(int64_t t) const;
  void tellView();
  int64_t pointTime(int index) const;

  ViewerSettings& settings_;
  platform::Window* view_ = nullptr;
  recorder::CTrackApi* store_ = nullptr;
  bool open_ = false;
  bool movedOnce_ = false;
  int64_t t1_ = 0, t2_ = 0;  // the first and last days' first points, local time of the recording
  int64_t s_ = 0;            // the calendar's selection
  int64_t a_ = 0;            // the day applied, 0 for none
  int positionStores_ = 0;
};

}  // namespace viewer
