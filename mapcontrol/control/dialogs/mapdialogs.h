#pragma once
// The dialogs as the map object opens them: each is owned by the map window and draws through the
// map object. `InstallDialogServices` puts the colour-scheme file (read at the engine's start-up
// load, written when a map object goes) and the street editor into the map object's service table.
#include <cstdint>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "platform/core/result.h"

namespace mapcontrol {

class TVxObject;
struct MapServices;

class MapDialogHost : public DialogHost {
 public:
  explicit MapDialogHost(TVxObject& map) : map_(map) {}
  QWidget* dialogParent() override;
  void DirectDraw(platform::Dc& dc, int x, int y, int w, int h, bool clear, bool keepAspect, bool mono) override;
  void RepaintNow() override;
  void Refresh() override;

 private:
  TVxObject& map_;
};

int OpenLayerDialog(TVxObject& map);
int OpenDisplayDialog(TVxObject& map);
int OpenConfigDialog(TVxObject& map);
int OpenMapBlocksDialog(TVxObject& map);
platform::Status PrintMap(TVxObject& map);

void InstallDialogServices(MapServices& services);

}  // namespace mapcontrol
