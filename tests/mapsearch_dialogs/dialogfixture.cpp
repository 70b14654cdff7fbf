/*
 * Prepares the engine, the fake map object and the shared dialog state for each form test, and
 * drives forms as a person would. SetUp attaches the fake once the base fixture is ready, then
 * resets state that earlier tests may have changed. TearDown works backwards, freeing the forms
 * while the fake is still attached.
 */
#include "dialogfixture.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/linedlg.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "platform/gui/beep.h"
#include "platform/gui/window.h"

void pumpEvents() {
  platform::Window::dispatchPending();
  QApplication::processEvents();
}

void choose(platform::Dialog& d, int id, int row) {
  // Both steps are needed: the first changes the row, the second tells the form about it.
  d.item(id).setCurSel(row);
  d.command(id, platform::Notify::SelectionChanged);
}

void DialogTest::SetUp() {
  mapsearch::RegisterRoutingUnit();
  SearchTest::SetUp();
  mapengine::engine().attach(&fake);
  mapsearch::setFormHost(&fake);
  // What the control does when it is made.
  mapengine::SetRegionBounds();
  prompts = std::make_unique<platform::ScopedTestPrompts>([](const std::string& f) { ADD_FAILURE() << f; });
  platform::resetBeeps();
  mapengine::mapSettings().resetListChoices();
  mapsearch::routePrintState() = mapsearch::RoutePrintState{};
  // The road file is placed in the test's own directory.
  mapsearch::routeState().userRoadPath = dir / "Xmap.rte";
}

void DialogTest::TearDown() {
  mapsearch::FreeLocator();
  mapsearch::FreeRouteDialog();
  mapsearch::FreeLineEditor();
  prompts.reset();
  mapsearch::clearFormHost(&fake);
  mapengine::engine().detach(&fake);
  SearchTest::TearDown();
}

void DialogTest::screenshot(QWidget* w, const std::string& name) {
  // mkpath also succeeds when the directory already exists.
  QDir().mkpath(SCREENSHOT_DIR);
  w->grab().save(QString::fromStdString(std::string(SCREENSHOT_DIR) + "/" + name + ".png"));
}
