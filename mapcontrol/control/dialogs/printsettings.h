#pragma once
// The map control's print settings, one set for the process: the page title (the control's TitleP,
// also printed over route maps), the footer's user title (TitleU), shading, black and white, the
// no-margin switch and the parts of a route printout. The four margins are the engine's
// (`Engine::PrintMargins`: left, right, top, bottom in inches, kept in the configuration file).
#include <array>
#include <cstdint>
#include <string>

class QWidget;

namespace mapcontrol {

struct PrintSettings {
  static constexpr int kTitleMax = 255;
  std::string title = "Point to Point Directions";  // TitleP
  std::string userTitle = "Street map";             // TitleU
  bool shading = true;
  bool blackWhite = true;
  bool maximized = false;
  int32_t routeParts = 1;  // bit 0 route maps, bit 1 directions
  QWidget* dialogParent = nullptr;
};

PrintSettings& printSettings();

// The engine's margins in inches: left, right, top, bottom.
std::array<double, 4> PrintMarginsInches();
void SetPrintMarginsInches(const std::array<double, 4>& margins);

}  // namespace mapcontrol
