/*
 * Connects the map object to its dialogs. Each opening function wraps the map in a MapDialogHost
 * on the stack, hands it to the dialog's own Show or Exec function and returns that function's
 * result. The host holds only a reference and forwards drawing and repaint calls to the map, so
 * the map must outlive it. InstallDialogServices works the other way round: it fills the service
 * table with lambdas through which the colour-scheme file and the street editor are reached.
 */
#include "mapcontrol/control/dialogs/mapdialogs.h"

#include "mapcontrol/control/dialogs/colorschemes.h"
#include "mapcontrol/control/dialogs/execprint.h"
#include "mapcontrol/control/dialogs/tdispdlg.h"
#include "mapcontrol/control/dialogs/tgendlg.h"
#include "mapcontrol/control/dialogs/tlayerdlg.h"
#include "mapcontrol/control/dialogs/tqconfig.h"
#include "mapcontrol/control/dialogs/tstrform.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/userdata/userstreets.h"

namespace mapcontrol {

QWidget* MapDialogHost::dialogParent() { return &map_; }

void MapDialogHost::DirectDraw(platform::Dc& dc, int x, int y, int w, int h, bool clear, bool keepAspect, bool mono) {
  map_.DirectDraw(dc, x, y, w, h, clear, keepAspect, mono);
}

void MapDialogHost::RepaintNow() { map_.RepaintNow(); }

void MapDialogHost::Refresh() { map_.Refresh(); }

int OpenLayerDialog(TVxObject& map) {
  MapDialogHost host(map);
  return ShowLayerDialog(host);
}

int OpenDisplayDialog(TVxObject& map) {
  MapDialogHost host(map);
  return ShowDisplayDialog(host);
}

int OpenConfigDialog(TVxObject& map) {
  MapDialogHost host(map);
  return ShowConfigDialog(host);
}

int OpenMapBlocksDialog(TVxObject& map) {
  MapDialogHost host(map);
  return ShowMapBlocksDialog(host);
}

platform::Status PrintMap(TVxObject& map) {
  MapDialogHost host(map);
  return ExecPrint(host);
}

void InstallDialogServices(MapServices& s) {
  s.readColourSchemes = [] { LoadColorSchemes(); };
  s.writeColourSchemes = [] {
    // A file that cannot be written does not stop the map object's destruction.
    if (const platform::Status saved = SaveColorSchemes(); !saved) mapengine::TraceLine(saved.message());
  };
  s.showStreetEditor = [](TVxObject& owner, StreetEditorMode mode) {
    MapDialogHost host(owner);
    // Add and Modify have forms of their own; any other mode opens the file-work form.
    const int form = mode == StreetEditorMode::Add      ? SeAdded
                     : mode == StreetEditorMode::Modify ? SeSelected
                                                        : SeFileWork;
    StreetEditorAnswer answer;
    answer.result = ShowStreetEditor(host, form);
    // Name and road type are read from the engine's street state once the editor has returned, so
    // they are filled in whatever its result was.
    answer.name = mapengine::userStreetState().edit.name;
    answer.roadType = mapengine::GetStreetType();
    return answer;
  };
}

}  // namespace mapcontrol
