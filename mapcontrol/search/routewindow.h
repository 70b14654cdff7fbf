#pragma once
// What the route calculation and the directions need of the routing window: its process report,
// status lines, progress strip and directions list. The window implements it; tests record it.
// Without a window every report does nothing.
#include <cstdint>
#include <string_view>

namespace mapsearch {

inline constexpr uint32_t kStatusBlack = 0x000000;
inline constexpr uint32_t kStatusRed = 0x0000FF;

class RouteWindow {
 public:
  virtual ~RouteWindow() = default;
  // A line of the "Routing Process Report".
  virtual void routeReport(std::string_view line) = 0;
  // The two status lines above the directions list.
  virtual void routeStatus(std::string_view line1, std::string_view line2) = 0;
  // The window's status label ("Processing", "Completed.", "Failure.") in a colour.
  virtual void dialogStatus(std::string_view text, uint32_t colour) = 0;
  // One step of the progress strip (the text is passed and not shown).
  virtual void tickProgress(std::string_view text) = 0;
  // The directions list.
  virtual void clearDirections() = 0;
  virtual void addDirectionsRow(std::string_view row) = 0;
  // Totals changed: the window shows distance and drive time.
  virtual void showTotals() {}
  virtual void setBusyCursor(bool /*on*/) {}
  virtual void beep() {}
  // The "Band Width : " edit shows the band the calculation used.
  virtual void setBandWidth(int32_t /*miles*/) {}
  // A route print request of the drawing (route maps, directions); route printing fills it.
  virtual void printRoute(bool /*maps*/, bool /*directions*/) {}
};

void setRouteWindow(RouteWindow* window);
RouteWindow* routeWindow();

void RouteReport(std::string_view line);
void RouteStatus(std::string_view line1, std::string_view line2);
void ShowRouteStatusText(std::string_view text, uint32_t colour = kStatusBlack);
void TickProgress(std::string_view text);

}  // namespace mapsearch
