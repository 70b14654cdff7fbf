/*
 * Fills the launcher table of the map services, through which a map object opens dialogs without
 * depending on their classes. Most launchers first attach the calling map object to the search
 * code, then run a dialog and hand back its result. The two route text launchers instead write
 * into a route dialog that already exists.
 */
#include "mapcontrol/control/com/vexelforms.h"

#include "mapcontrol/control/mapobject/mapobjectforms.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/search/dialogs/closestdlg.h"
#include "mapcontrol/search/dialogs/gotodlg.h"
#include "mapcontrol/search/dialogs/indexdlgs.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/qstreet.h"
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"
#include "mapcontrol/search/dialogs/routedlg.h"

namespace vexel {
namespace {

using mapcontrol::TVxObject;
using mapengine::ShortStr;

// A search form on the map object, modal; the map object keeps the view around it.
template <typename Form>
int runForm(TVxObject& owner) {
  // Attached before the form is constructed, so the search code already refers to this map object
  // when the form's constructor runs.
  mapsearch::AttachMapObject(owner);
  Form form(&owner);
  return form.runModal();
}

}  // namespace

void installForms() {
  static bool done = false;
  if (done) return;
  // Later calls return above, leaving the table as the first call filled it.
  done = true;
  mapsearch::InstallSearchForms();
  // A reference, so the assignments below change the shared table and not a copy.
  mapcontrol::MapLaunchers& l = mapcontrol::mapServices().launchers;
  l.lonLat = runForm<mapsearch::TGotoDlg>;
  l.street = runForm<mapsearch::TQstreet>;
  l.place = runForm<mapsearch::TQplace>;
  l.phone = runForm<mapsearch::TpHONEDLG>;
  l.closest = runForm<mapsearch::TQclosest>;
  l.zipcode = [](TVxObject& owner) {
    mapsearch::AttachMapObject(owner);
    mapsearch::ShowZipcodeDialog();
  };
  l.roadOptions = [](TVxObject& owner) {
    mapsearch::AttachMapObject(owner);
    return mapsearch::ShowRoadOptions();
  };
  l.search = [](TVxObject& owner, const std::string& title, int32_t tab) {
    mapsearch::AttachMapObject(owner);
    return mapsearch::ExecSearch(title, tab);
  };
  // With no route dialog the text is dropped; no dialog is created for it.
  l.routeStartText = [](const ShortStr& text) {
    if (mapsearch::TRtedlg* d = mapsearch::routeDialog()) d->SetStartText(text, "User Location");
  };
  l.routeFinishText = [](const ShortStr& text) {
    if (mapsearch::TRtedlg* d = mapsearch::routeDialog()) d->SetFinishText(text, "User Location");
  };
  l.showRoute = [](TVxObject& owner) {
    mapsearch::AttachMapObject(owner);
    mapsearch::TRtedlg* d = mapsearch::CreateRouteDialog();
    // The page is chosen before runModal, which returns only once the dialog is closed.
    d->setPage(0);
    return d->runModal();
  };
}

}  // namespace vexel
