#pragma once
// The routing window (`TRtedlg`, caption "Routing"): the start and finish of a route, the route
// type, Calculate through the routing engine, the totals and status, the driving directions in
// an owner-drawn list, printing, the saved-route history ("*.hst"), and a programmer page with the
// calculation options. Its directions panel (`RoutePanel`, routepanel.h) docks into the map's
// side area and back without losing its rows (`ToggleDock`). One instance: `CreateRouteDialog`
// makes it, `FreeRouteDialog` frees it with the map object. It is the routing engine's
// RouteWindow. The saved routes' members are defined in routedlghistory.cpp.
#include <QPointer>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/search/dialogs/formsupport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/dialogs/routepanel.h"
#include "mapcontrol/search/dialogs/routeprint.h"
#include "mapcontrol/search/routewindow.h"
#include "platform/gui/tabpages.h"

namespace mapsearch {

class TRtedlg : public platform::Dialog, public RouteWindow, public RouteMapDrawer {
  Q_OBJECT

 public:
  enum Id {
    SzCalc = 101, BtProgrammer, BtStart, GbStart, LbStart, CbStart, BtFinish, GbFinish, LbFinish, CbFinish,
    GbSettings, LbType, CbType, BtOptions, Progress1,
    GbInfo, LbStatusCaption, LbStatus, LbMilesCaption, LbMiles, LbTimeCaption, LbTime,
    BtCalc, BtPrint, BtCancel, PanelHolder,
    SzProg = 140, TabProg, BtProgOk,
    LbReport = 150, LbxReport,
    EdDetail = 160, LbDetail, EdBand, LbBand, EdDot, LbDot, CkShowNet, CkDistApprox, CkExtraShape, CkDumpRte,
    CkLinkNames, CkSplay, CkInterstate, CkHmapOnly, CkSuppress, LbDataDir,
    HdRoutes = 180, LbxRoutes, LbDescription, EdDescription, BtLoad, BtSave, BtSaveAs, LbRoutesStatus,
    BitmapBox = 190,
  };
  enum Page { PageA = 0, PageC = 1 };

  explicit TRtedlg(QWidget* owner = nullptr);
  ~TRtedlg() override;

  static const std::vector<const char*>& routeTypes();

  // --- operations the map object and the buttons use
  void CalculateRoute(int32_t flags);
  void ToggleDock(bool show);
  void ResetRoute();
  void SetStart(const ShortStr& label, mapengine::MapUnit x, mapengine::MapUnit y);
  void SetFinish(const ShortStr& label, mapengine::MapUnit x, mapengine::MapUnit y);
  void SetStartText(const ShortStr& text, const ShortStr& label);
  void SetFinishText(const ShortStr& text, const ShortStr& label);
  // Picks an end with the Point Locator (1 start, 2 finish); false (and a beep) when none was had.
  bool PickPoint(int which);
  void RefreshDirections();
  void SetStatus(const std::string& text, platform::ColorRef colour);
  void SetColumns();
  void ShowOptions();
  void ShowTotals();
  void GotoDirection(int row);

  // --- the buttons and lists, as a click would press them
  void CalculateClick();
  void PrintClick();
  void OptionsClick();
  void RowClick(int row);
  void RowDoubleClick(int row);
  void RowHover(int row, Qt::KeyboardModifiers modifiers);
  // Shift + click on a location's group box shows or hides its coordinate box; Enter in the box
  // puts its text at the top of its list and hides it.
  void GroupShiftClick(bool start);
  void ComboEnter(bool start);
  void ChooseStartEntry(int index);
  void ChooseFinishEntry(int index);
  void LoadClick();
  void SaveClick();
  void SaveAsClick();
  void HistorySelect(int index);
  void DescriptionEdited(const QString& text);
  void HistoryDoubleClick(int index);
  void setPage(int page);
  int page() const { return page_; }
  void setProgrammerTab(int tab);

  // --- state
  bool docked() const { return docked_; }
  RoutePanel* panel() const { return panel_; }
  const std::string& startLabel() const { return startLabel_; }
  const std::string& finishLabel() const { return finishLabel_; }
  std::vector<std::string>& history() { return history_; }
  const std::string& historyFile() const { return historyFile_; }
  const std::vector<std::string>& startEntries() const { return startList_; }
  const std::vector<std::string>& reportLines() const { return report_; }
  std::string statusText() const { return status_; }
  platform::ColorRef statusColour() const { return statusColour_; }
  std::string distanceText() const { return distance_; }
  std::string timeText() const { return time_; }
  RoutePrintInput printInput() const;
  // The map object `host` goes: the window calls it no more.
  void forgetHost(MapFormHost* host);
  MapFormHost* host() const { return host_; }

  // --- RouteWindow
  void routeReport(std::string_view line) override;
  void routeStatus(std::string_view line1, std::string_view line2) override;
  void dialogStatus(std::string_view text, uint32_t colour) override;
  void tickProgress(std::string_view text) override;
  void clearDirections() override;
  void addDirectionsRow(std::string_view row) override;
  void showTotals() override { ShowTotals(); }
  void setBusyCursor(bool on) override;
  void beep() override;
  void setBandWidth(int32_t miles) override;
  void printRoute(bool maps, bool directions) override;

  // --- RouteMapDrawer
  void drawMap(platform::Dc& dc, int width, int height, bool mono) override;
  bool blackAndWhite() const override;

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override;
  void onDestroy() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void setEnd(bool start, const ShortStr& label, mapengine::MapUnit x, mapengine::MapUnit y);
  void setEndText(bool start, const ShortStr& text, const ShortStr& label);
  void placePanel();
  void showInfoOf(int row);
  void fillPage();
  void drawReportLine(platform::Dc& dc, const platform::DrawItemInfo& info);
  void drawHistoryLine(platform::Dc& dc, const platform::DrawItemInfo& info);
  void setBusyCursorOn(bool on);
  void writeHistory(const std::string& path);

  QPointer<RoutePanel> panel_;
  MapFormHost* host_ = nullptr;  // the map object the window was made for, or docked into last
  platform::TabPages progPages_;
  int page_ = PageA;
  int progTab_ = 0;
  bool docked_ = false;
  std::array<uint8_t, 11> savedColumns_{};
  std::string startLabel_ = "Select Start Location", finishLabel_ = "Select Finish Location";
  std::string startHint_, finishHint_;
  std::string startText_, finishText_;
  std::vector<std::string> startList_, finishList_;
  std::vector<std::string> report_;
  std::vector<std::string> history_;
  std::string historyFile_ = "*.hst";
  int historySel_ = -1;
  std::string status_ = "Idle.";
  platform::ColorRef statusColour_ = platform::colors::black;
  std::string distance_ = "0 miles", time_ = "0 min";
  bool printEnabled_ = false;
  bool busyCursor_ = false;
  bool showing_ = false;
};

TRtedlg* routeDialog();
// The map object's CreateRouteDialog: the single routing window, made when none exists.
TRtedlg* CreateRouteDialog();
void FreeRouteDialog();
// Shows the routing window modally (the tool bar's route button); its result.
int ShowRouteDialog();

// The map object's FindRoute: both ends as "User Location", the old route cleared, and with flags
// other than 0 the panel docked (unless bit 13 of the flags is set or it lies in the map) and the
// route calculated; the map repaints at the end.
void FindRoute(double startLon, double startLat, double finishLon, double finishLat, int32_t flags);

}  // namespace mapsearch
