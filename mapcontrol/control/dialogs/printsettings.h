#pragma once
// The map control's print settings, one set for the process: shading, black and white and the
// no-margin switch of the map page, and the window that owns the print dialog. The page title
// (TitleP), the footer's user title (TitleU) and the route parts are the route printout's own
// (`mapsearch::routePrintState()`); the four margins are the engine's (`Engine::PrintMargins`:
// left, right, top, bottom in inches, kept in the configuration file).
#include <array>

class QWidget;

namespace mapcontrol {

struct PrintSettings {
  bool shading = true;
  bool blackWhite = true;
  bool maximized = false;
  QWidget* dialogParent = nullptr;
};

PrintSettings& printSettings();

// The engine's margins in inches: left, right, top, bottom.
std::array<double, 4> PrintMarginsInches();
void SetPrintMarginsInches(const std::array<double, 4>& margins);

}  // namespace mapcontrol
