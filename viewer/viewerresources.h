#pragma once
// The viewer's resources as data: command numbers, the menus without and with a document, the
// tool bar with its glyphs (the program's own drawings), the status panes, the strings (fly-by help
// and tool tips) and the two icons.
#include <QIcon>
#include <QImage>

#include <vector>

#include "platform/gui/frame/bars.h"
#include "platform/gui/frame/menu.h"

namespace viewer {

namespace cmd {
// The main frame's commands.
inline constexpr int kDownloadMenu = 32855;       // "Download Quorix recording" (no document)
inline constexpr int kDownloadTool = 32856;       // the tool button
inline constexpr int kDownloadDocMenu = 32858;    // "Download Quorix Recording" (document)
inline constexpr int kNavigateMenu = 32859;
inline constexpr int kNavigateTool = 32857;
inline constexpr int kOpenMap = 32840;
inline constexpr int kSetTimeZone = 32818;
inline constexpr int kSetDisplayUnit = 32824;
inline constexpr int kLowSpeed = 32832;
inline constexpr int kReportSetup = 32845;
inline constexpr int kRecorderSetup = 32873;
inline constexpr int kAdvancedSetup = 32868;
inline constexpr int kMemoryCardDrive = 32787;
inline constexpr int kRecorderParameters = 32827;
inline constexpr int kUpdateFirmware = 32843;
// The view's commands.
inline constexpr int kSatelliteMenu = 32871, kSatelliteTool = 32867;
inline constexpr int kAutoPrintOrientation = 32826;
inline constexpr int kPlay = 32774, kPlayTool = 32798;
inline constexpr int kPlayFaster = 32822, kPlayFasterTool = 32792;
inline constexpr int kPlaySlower = 32823, kPlaySlowerTool = 32791;
inline constexpr int kStepPlay = 32775, kStepPlayTool = 32797;
inline constexpr int kNextMovement = 32776;
inline constexpr int kPanelClock = 32779, kPanelSpeed = 32778, kPanelTimer = 32780, kPanelCompass = 32819,
                     kPanelCoordinate = 32844, kPanelAltimeter = 32833;
inline constexpr int kSearchZip = 32799, kSearchAreaCode = 32800, kSearchCity = 32801, kSearchStreet = 32802;
inline constexpr int kZoomIn = 32804, kZoomInTool = 32794;
inline constexpr int kZoomOut = 32805, kZoomOutTool = 32795;
inline constexpr int kZoomAll = 32830, kZoomAllTool = 32829;
inline constexpr int kMapReset = 32777, kMapResetTool = 32796;
inline constexpr int kPanWest = 32807, kPanNorth = 32808, kPanEast = 32806, kPanSouth = 32809;
inline constexpr int kTimeBubble = 32812, kTimeBubbleTool = 32814;
inline constexpr int kStopBubble = 32850, kStopBubbleTool = 32848;
inline constexpr int kTimerStart = 32835, kTimerStartTool = 32834;
inline constexpr int kTrackColor = 32817;
inline constexpr int kViewByDate = 32831;
inline constexpr int kExportText = 32862;
inline constexpr int kExportBmp = 32803;
inline constexpr int kSetArea = 32842;
inline constexpr int kActivityReport = 32846, kActivityReportTool = 32875;
inline constexpr int kDistance = 32851, kDistanceTool = 32852;
inline constexpr int kDataCutting = 1104;
}  // namespace cmd

inline constexpr int kMainMenuId = 128;
inline constexpr int kDocumentMenuId = 129;
inline constexpr int kToolsPopup = 5;  // "&Tools", the sixth pop-up of the document menu
inline constexpr int kAppTitleString = 57344;
inline constexpr int kCardFileString = 134;

platform::MenuTemplate mainMenu();
platform::MenuTemplate documentMenu();
platform::ToolBarTemplate toolBar();
// The message pane, then panes as wide as 13, 21, 24 and 48 blanks, and 34 with data cutting.
std::vector<platform::StatusPane> statusPanes(bool dataCutting);
// The strings by number: "fly-by help\ntool tip" for the commands, and the program's texts.
std::vector<std::pair<int, const char*>> strings();
// Icon 128 (the program) and 129 (a track window).
QIcon programIcon();
QIcon trackIcon();

}  // namespace viewer
