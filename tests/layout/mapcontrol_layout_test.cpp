// The map control's own dialogs: layers, display settings, data paths and the folder picker, the
// map-blocks diagnostics, the memory warning, the printer dialog on both pages, the street editor in
// each mode and the About box.
#include "dialogtest.h"
#include "layouttest.h"
#include "mapcontrol/control/dialogs/colorschemes.h"
#include "mapcontrol/control/dialogs/tdispdlg.h"
#include "mapcontrol/control/dialogs/tgendlg.h"
#include "mapcontrol/control/dialogs/tlayerdlg.h"
#include "mapcontrol/control/dialogs/tmemdlg.h"
#include "mapcontrol/control/dialogs/tpdlg.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/control/dialogs/tqconfig.h"
#include "mapcontrol/control/dialogs/tstrform.h"
#include "mapcontrol/control/tdefaultabout.h"

using namespace mapcontrol;
using platform::PromptAnswer;

namespace {

// Shows each dialog by queueing its answer first and opening it second. The order matters: the
// opening call is modal, and the check and the button press happen inside it, through the queued
// answer.
class MapControlLayout : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    // Qt widgets need a QApplication, so it is made before the base fixture sets anything up.
    layouttest::app();
    DialogTest::SetUp();
  }
  template <typename D>
  void checkNext(const QString& name, int button, std::function<void(D&)> prepare = {}) {
    prompts->service().queue(layouttest::checkedAnswer<D>(name, button, std::move(prepare)));
  }
};

TEST_F(MapControlLayout, LayerDisplayAndDiagnosticsPages) {
  LoadColorSchemes();
  for (int page : {TLayerdlg::PageLayers, TLayerdlg::PageStates, TLayerdlg::PageLandmarks}) {
    // The page is captured by value because the lambda runs later, while ShowLayerDialog has the
    // dialog open.
    checkNext<TLayerdlg>(QStringLiteral("mapcontrol-layers-page%1").arg(page + 1), platform::kIdCancel,
                         [page](TLayerdlg& d) { d.selectPage(page); });
    ShowLayerDialog(host);
  }
  for (int page : {TDispDlg::PageScreen, TDispDlg::PageDetail, TDispDlg::PageMisc}) {
    checkNext<TDispDlg>(QStringLiteral("mapcontrol-display-page%1").arg(page + 1), platform::kIdCancel,
                        [page](TDispDlg& d) { d.selectPage(page); });
    ShowDisplayDialog(host);
  }
  for (int page : {TGendlg::PageFiles, TGendlg::PageFat, TGendlg::PageViews, TGendlg::PagePalette,
                   TGendlg::PageControls}) {
    checkNext<TGendlg>(QStringLiteral("mapcontrol-map-blocks-page%1").arg(page + 1), platform::kIdOk,
                       [page](TGendlg& d) { d.selectPage(page); });
    ShowMapBlocksDialog(host);
  }
}

TEST_F(MapControlLayout, PathsPrinterStreetsMemoryAndAbout) {
  checkNext<TQconfig>("mapcontrol-data-paths", platform::kIdCancel);
  ShowConfigDialog(host);
  checkNext<TPDlg>("mapcontrol-select-data-path", platform::kIdCancel);
  // Position 10, 10, then 355 wide and 272 high.
  SelectDataPath(configDir(), QRect(10, 10, 355, 272));
  for (int page : {TPrintdlg::PageMap, TPrintdlg::PageRoute}) {
    // A fresh dialog for each page. The answer is queued between building it and ShowPage, so that
    // it is waiting when the window comes up.
    TPrintdlg print(&host, host.dialogParent());
    checkNext<TPrintdlg>(QStringLiteral("mapcontrol-printer-page%1").arg(page + 1), platform::kIdCancel);
    print.ShowPage(page);
  }
  // The mode's own value goes into the picture's name, which keeps the pictures of the modes
  // apart.
  for (int mode : {SeAdded, SeSelected, SeFileWork}) {
    checkNext<TStrForm>(QStringLiteral("mapcontrol-street-editor-mode%1").arg(mode), TStrForm::IdCancel);
    ShowStreetEditor(host, mode);
  }
  {
    // This dialog is built and run by the test itself, on the value 16777216; the block ends its
    // life before the About box is opened.
    TMemdlg warning(16 * 1024 * 1024);
    checkNext<TMemdlg>("mapcontrol-memory-warning", TMemdlg::IdAcknowledge);
    warning.runModal();
  }
  checkNext<TDefaultAbout>("mapcontrol-about", platform::kIdOk);
  ShowAboutBox();
}

}  // namespace
