/*
 * Runs the routing window: the user picks two ends, starts the calculation and gets a list of
 * directions in a panel that can also be docked into the map. The ends live in the shared route
 * state, while their labels, the totals, the status and the lists are kept in the form, so that
 * fillPage can write them into the controls each time the window is shown. A calculation runs on
 * this thread and reports back through the route window methods, which the form receives after
 * registering itself in its constructor. Docking moves the one panel between this window and the
 * host map, with docked_ telling who holds it. A single instance is created on demand and kept
 * until FreeRouteDialog.
 */
#include "mapcontrol/search/dialogs/routedlg.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <cmath>
#include <memory>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/directionslist.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/locatorsearch.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"
#include "mapcontrol/search/directions.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routecorridor.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"
#include "platform/gui/headerbar.h"
#include "platform/gui/listhover.h"
#include "platform/gui/ownerdraw.h"
#include "platform/gui/toolwindow.h"

namespace mapsearch {

using platform::ControlKind;
using namespace mapengine;

namespace {

constexpr int kWidth = 432, kHeight = 408;

platform::DialogTemplate routeTemplate() {
  // The window has no system caption; a sizer control as large as the window stands in for it on
  // each page. The controls of both pages overlap, and the programmer page starts hidden. Each end
  // has a label and a hidden combo box at nearly the same spot, which a Shift click brings up.
  FormLayout f(2410, "Routing", kWidth, kHeight, platform::kDialogNoCaption);
  // Page "a": the route.
  f.add(TRtedlg::SzCalc, ControlKind::Custom, "tsizer", 0, 0, kWidth, kHeight)
      .add(TRtedlg::BtProgrammer, ControlKind::PushButton, "P", 358, 4, 18, 16)
      .add(TRtedlg::BtStart, ControlKind::PushButton, "&S", 8, 34, 40, 36)
      .add(TRtedlg::GbStart, ControlKind::GroupBox, " Start Location", 52, 28, 372, 44)
      .add(TRtedlg::LbStart, ControlKind::Static, "", 60, 48, 356, 16)
      .add(TRtedlg::CbStart, ControlKind::ComboBox, "", 60, 45, 356, 200, platform::kStyleEditableCombo | platform::kStyleHidden)
      .add(TRtedlg::BtFinish, ControlKind::PushButton, "&E", 8, 80, 40, 36)
      .add(TRtedlg::GbFinish, ControlKind::GroupBox, " Finish Location", 52, 74, 372, 44)
      .add(TRtedlg::LbFinish, ControlKind::Static, "", 60, 94, 356, 16)
      .add(TRtedlg::CbFinish, ControlKind::ComboBox, "", 60, 91, 356, 200, platform::kStyleEditableCombo | platform::kStyleHidden)
      .add(TRtedlg::GbSettings, ControlKind::GroupBox, " Route Settings ", 8, 120, 206, 76)
      .add(TRtedlg::LbType, ControlKind::Static, "Type", 16, 140, 32, 14)
      .add(TRtedlg::CbType, ControlKind::ComboBox, "", 50, 137, 156, 200)
      .add(TRtedlg::BtOptions, ControlKind::PushButton, "&Options...", 16, 164, 90, 25)
      .add(TRtedlg::Progress1, ControlKind::Progress, "", 112, 170, 94, 12, platform::kStyleHidden)
      .add(TRtedlg::GbInfo, ControlKind::GroupBox, " Route Info", 220, 120, 204, 76)
      .add(TRtedlg::LbStatusCaption, ControlKind::Static, "Status:", 228, 138, 66, 14)
      .add(TRtedlg::LbStatus, ControlKind::Static, "", 296, 138, 124, 14)
      .add(TRtedlg::LbMilesCaption, ControlKind::Static, "Total Miles:", 228, 156, 66, 14)
      .add(TRtedlg::LbMiles, ControlKind::Static, "", 296, 156, 124, 14)
      .add(TRtedlg::LbTimeCaption, ControlKind::Static, "Drive Time:", 228, 172, 66, 14)
      .add(TRtedlg::LbTime, ControlKind::Static, "", 296, 172, 124, 20)
      .add(TRtedlg::BtCalc, ControlKind::PushButton, "&Calculate", 8, 200, 100, 24)
      .add(TRtedlg::BtPrint, ControlKind::PushButton, "&Print ...", 114, 200, 100, 24)
      .add(TRtedlg::BtCancel, ControlKind::PushButton, "C&ancel", 220, 200, 100, 24)
      .add(TRtedlg::PanelHolder, ControlKind::Static, "", 8, 228, 416, 174);
  // Page "c": the programmer options.
  f.add(TRtedlg::SzProg, ControlKind::Custom, "tsizer", 0, 0, kWidth, kHeight, platform::kStyleHidden)
      .add(TRtedlg::TabProg, ControlKind::Tab, "", 8, 28, 416, 24, platform::kStyleHidden)
      .add(TRtedlg::BtProgOk, ControlKind::PushButton, "&Ok", 334, 376, 90, 25, platform::kStyleHidden)
      .add(TRtedlg::LbReport, ControlKind::Static, " Routing Process Report", 8, 56, 416, 14, platform::kStyleHidden)
      .add(TRtedlg::LbxReport, ControlKind::ListBox, "", 8, 72, 416, 296, platform::kStyleOwnerDrawFixed | platform::kStyleHidden)
      .add(TRtedlg::LbDetail, ControlKind::Static, "Detail Radius :", 16, 62, 100, 14, platform::kStyleHidden)
      .add(TRtedlg::EdDetail, ControlKind::Edit, "", 120, 58, 60, 21, platform::kStyleHidden)
      .add(TRtedlg::LbBand, ControlKind::Static, "Band Width : ", 16, 88, 100, 14, platform::kStyleHidden)
      .add(TRtedlg::EdBand, ControlKind::Edit, "", 120, 84, 60, 21, platform::kStyleHidden)
      .add(TRtedlg::LbDot, ControlKind::Static, "Dot:", 16, 114, 100, 14, platform::kStyleHidden)
      .add(TRtedlg::EdDot, ControlKind::Edit, "", 120, 110, 60, 21, platform::kStyleHidden);
  // The captions are matched to the ids counting up from CkShowNet, so a new entry has to take the
  // same position here and in the id list.
  const char* checks[] = {"Show Net",   "Dist. Approx.", "Extra Shape",      "Dump Rte",      "Link Streets with Same Name.",
                          "Splay Tree", "Vexel Interstate", "Hmap Route ONLY", "Suppress Names"};
  for (int i = 0; i < 9; ++i)
    f.add(TRtedlg::CkShowNet + i, ControlKind::CheckBox, checks[i], 200, 58 + 22 * i, 220, 20, platform::kStyleHidden);
  f.add(TRtedlg::LbDataDir, ControlKind::Static, "", 16, 354, 300, 16, platform::kStyleHidden)
      .add(TRtedlg::HdRoutes, ControlKind::Custom, platform::HeaderBar::kClassName, 8, 56, 416, 18, platform::kStyleHidden)
      .add(TRtedlg::LbxRoutes, ControlKind::ListBox, "", 8, 74, 416, 228, platform::kStyleOwnerDrawFixed | platform::kStyleHidden)
      .add(TRtedlg::LbDescription, ControlKind::Static, "Description:", 8, 310, 80, 14, platform::kStyleHidden)
      .add(TRtedlg::EdDescription, ControlKind::Edit, "", 90, 306, 334, 21, platform::kStyleHidden)
      .add(TRtedlg::BtLoad, ControlKind::PushButton, "Load", 8, 334, 90, 25, platform::kStyleHidden)
      .add(TRtedlg::BtSave, ControlKind::PushButton, "Save", 104, 334, 90, 25, platform::kStyleHidden)
      .add(TRtedlg::BtSaveAs, ControlKind::PushButton, "Save As", 200, 334, 90, 25, platform::kStyleHidden)
      .add(TRtedlg::LbRoutesStatus, ControlKind::Static, "", 8, 364, 320, 16, platform::kStyleHidden | platform::kStyleBorder)
      .add(TRtedlg::BitmapBox, ControlKind::Static, "", 8, 56, 416, 312, platform::kStyleHidden);
  return f.done();
}

// setPage shows each of these whenever the route page returns. The two combo boxes, the progress
// bar and the programmer button are left out because each has its own rule for being visible.
const std::vector<int>& pageAIds() {
  static const std::vector<int> ids = {TRtedlg::SzCalc,    TRtedlg::BtStart,   TRtedlg::GbStart,   TRtedlg::LbStart,
                                       TRtedlg::BtFinish,  TRtedlg::GbFinish,  TRtedlg::LbFinish,  TRtedlg::GbSettings,
                                       TRtedlg::LbType,    TRtedlg::CbType,    TRtedlg::BtOptions, TRtedlg::GbInfo,
                                       TRtedlg::LbStatusCaption, TRtedlg::LbStatus, TRtedlg::LbMilesCaption,
                                       TRtedlg::LbMiles,   TRtedlg::LbTimeCaption, TRtedlg::LbTime, TRtedlg::BtCalc,
                                       TRtedlg::BtPrint,   TRtedlg::BtCancel,  TRtedlg::PanelHolder};
  return ids;
}

// Holds the single form. The static pointer is empty until CreateRouteDialog fills it and again
// after FreeRouteDialog.
std::unique_ptr<TRtedlg>& dialogSlot() {
  static std::unique_ptr<TRtedlg> form;
  return form;
}

// The corridor raster of the last calculation, its 400 x 400 top-left part over the box.
class CorridorBox : public platform::Window {
 public:
  using Window::Window;

 protected:
  void onPaint(platform::Dc& dc, const QRegion&) override {
    // The raster is fetched at paint time, so the box shows the latest calculation without being
    // told of it. With no raster the box stays white.
    const platform::Bitmap& raster = routeCorridor().raster();
    dc.fillRect({0, 0, width(), height()}, platform::Brush::solid(platform::colors::white));
    if (raster.isNull()) return;
    platform::PainterDc source(raster.image());
    // At most 400 by 400 pixels are taken and stretched to fill the box, without keeping the
    // proportions; a smaller raster is used whole.
    dc.stretchBlt(0, 0, width(), height(), source, 0, 0, std::min(400, raster.width()), std::min(400, raster.height()),
                  platform::BlitOp::SrcCopy);
  }
};

std::string degText(MapUnit u) { return platform::cformat("%.6f", double(u) / kUnitsPerDeg); }

}  // namespace

// -------------------------------------------------------------------------------------- TRtedlg

const std::vector<const char*>& TRtedlg::routeTypes() {
  // The position in this list is the value stored as RouteType, so reordering the entries would
  // change what a stored setting means.
  static const std::vector<const char*> items = {"Shortest (bias)", "Fastest", "Least Turns", "User Defined", "Shortest"};
  return items;
}

// Wires the controls first, then creates the panel, and only then sets the columns, fills the page
// and resets the route, as these three steps work on the panel. Anything added before the panel
// exists must not touch it.
TRtedlg::TRtedlg(QWidget* owner) : platform::Dialog(routeTemplate(), owner), host_(formHost()) {
  progPages_.addPage({TRtedlg::LbReport, TRtedlg::LbxReport});
  std::vector<int> options = {LbDetail, EdDetail, LbBand, EdBand, LbDot, EdDot, LbDataDir};
  for (int i = 0; i < 9; ++i) options.push_back(CkShowNet + i);
  progPages_.addPage(options);
  progPages_.addPage({HdRoutes, LbxRoutes, LbDescription, EdDescription, BtLoad, BtSave, BtSaveAs, LbRoutesStatus});
  progPages_.addPage({BitmapBox});

  addCommand(BtStart, [this] { PickPoint(1); });
  addCommand(BtFinish, [this] { PickPoint(2); });
  addCommand(BtCalc, [this] { CalculateClick(); });
  addCommand(BtPrint, [this] { PrintClick(); });
  addCommand(BtOptions, [this] { OptionsClick(); });
  addCommand(BtCancel, [this] { endDialog(2); });
  addCommand(SzCalc, [this] { endDialog(2); });  // the sizer's close button
  addCommand(SzProg, [this] { setPage(PageA); });
  addCommand(BtProgrammer, [this] { setPage(PageC); });
  addCommand(BtProgOk, [this] {
    routeSettings().LinkSameName = item(CkLinkNames).check() == 1;
    setPage(PageA);
  });
  addCommand(TabProg, [this] { setProgrammerTab(item(TabProg).curSel()); }, platform::Notify::SelectionChanged);
  // With no selection the list returns -1, which would become 255 in the unsigned byte; it is
  // stored as type 0 instead.
  addCommand(CbType, [this] { routeSettings().RouteType = uint8_t(std::max(0, item(CbType).curSel())); },
             platform::Notify::SelectionChanged);
  addCommand(CbStart, [this] { ChooseStartEntry(item(CbStart).curSel()); }, platform::Notify::SelectionChanged);
  addCommand(CbFinish, [this] { ChooseFinishEntry(item(CbFinish).curSel()); }, platform::Notify::SelectionChanged);
  // Programmer options: a number other than 0 is taken, anything else puts the stored value back.
  addCommand(EdDetail, [this] {
    // An empty field is left alone so that the user can clear it and type a new number. With 25
    // stored, entering 0 or a letter brings 25 back.
    const int v = int(platform::leadingInt(str(item(EdDetail).text())));
    if (v != 0) routeSettings().DetailRadius = v;
    else if (!item(EdDetail).text().isEmpty()) item(EdDetail).setNumber(routeSettings().DetailRadius);
  }, platform::Notify::Changed);
  addCommand(EdBand, [this] {
    const int v = int(platform::leadingInt(str(item(EdBand).text())));
    if (v != 0) routeSettings().BandWidth = v;
    else if (!item(EdBand).text().isEmpty()) item(EdBand).setNumber(routeSettings().BandWidth);
  }, platform::Notify::Changed);
  // The id and the setter are captured by value because the command outlives this local helper.
  // Each box writes its setting at once, without waiting for the Ok button.
  auto check = [this](int id, auto apply) { addCommand(id, [this, id, apply] { apply(item(id).check() == 1); }); };
  check(CkShowNet, [](bool on) { mapSettings().NetworkDisplay = on; });
  check(CkDistApprox, [](bool on) { routeSettings().DistApprox = on; });
  check(CkExtraShape, [](bool on) { routeSettings().UseExtraShape = on; });
  check(CkDumpRte, [](bool on) { routeSettings().DumpRouteSteps = on; });
  check(CkLinkNames, [](bool on) { routeSettings().LinkSameName = on; });
  check(CkSplay, [](bool on) { routeSettings().UseSplayTree = on; });
  check(CkInterstate, [](bool on) {
    // Two check boxes share this word, bit 0 here and bit 1 below, so each changes just its own
    // bit. If the word is 2, ticking this box gives 3 and clearing it gives 2 again.
    int32_t& w = routeSettings().RouteOptionWord;
    w = on ? (w | 1) : (w & ~1);
  });
  check(CkHmapOnly, [](bool on) {
    int32_t& w = routeSettings().RouteOptionWord;
    w = on ? (w | 2) : (w & ~2);
  });
  check(CkSuppress, [](bool on) { routeSettings().SuppressNames = on; });
  addCommand(BtLoad, [this] { LoadClick(); });
  addCommand(BtSave, [this] { SaveClick(); });
  addCommand(BtSaveAs, [this] { SaveAsClick(); });
  addCommand(LbxRoutes, [this] { HistorySelect(item(LbxRoutes).curSel()); }, platform::Notify::SelectionChanged);
  addCommand(LbxRoutes, [this] { HistoryDoubleClick(item(LbxRoutes).curSel()); }, platform::Notify::DoubleClicked);
  addCommand(EdDescription, [this] { DescriptionEdited(item(EdDescription).text()); }, platform::Notify::Changed);

  // The directions panel, kept apart from the template: it lives across shows and docks.
  panel_ = new RoutePanel(this);
  QListWidget* list = panel_->list();
  // A click and an activation from the keyboard lead to the same place, so the details follow
  // either way of choosing a row.
  connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { RowClick(panel_->list()->row(it)); });
  connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) { RowClick(panel_->list()->row(it)); });
  connect(list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* it) { RowDoubleClick(panel_->list()->row(it)); });
  platform::ListHover::attach(list, [this](int row, Qt::KeyboardModifiers m) { RowHover(row, m); });

  // Creation: columns, not docked, strips collapsed, route type 0, an empty route.
  routeSettings().RouteType = 0;
  SetColumns();
  // From here on the route code can send its reports, status and rows to this form.
  setRouteWindow(this);
  fillPage();
  ResetRoute();
}

// The order matters. The registration is cleared only if it still points here, so that a newer
// window keeps its own. The host lets go of the panel before it is deleted, and a wait cursor
// still in force is taken back.
TRtedlg::~TRtedlg() {
  if (routeWindow() == static_cast<RouteWindow*>(this)) setRouteWindow(nullptr);
  if (docked_) {
    if (host_) host_->dockRoutePanel(nullptr);
    docked_ = false;
  }
  if (busyCursor_) setBusyCursorOn(false);
  // Deleted by hand because a docked panel need not be a child of this window any more. If the
  // panel is already gone the pointer is null and the delete does nothing.
  delete panel_.data();
}

// Called by the constructor and again by onInitDialog at each show. Whatever has to survive
// closing the window must therefore be kept in a member or in the settings, not just in a control.
void TRtedlg::fillPage() {
  // Everything the template's controls show, from the form's own state (a show rebuilds them).
  const RouteSettings& s = routeSettings();
  auto* calc = widgetOf<mapcontrol::tsizer>(*this, SzCalc);
  if (calc) {
    calc->setCaption("Calculate");
    calc->setBmp(mapcontrol::anchorGlyph());
    // The sizer covers the whole window, so it goes to the back; otherwise it would lie over the
    // other controls.
    calc->lower();
    calc->OnSpAnchor = [this](QWidget*) {
      // The anchor is released first, so the button is up again the next time the window appears,
      // and then the panel moves to the map.
      if (auto* c = widgetOf<mapcontrol::tsizer>(*this, SzCalc)) c->setAnchor(false);
      ToggleDock(true);
    };
    // Dragging is limited to the sizer's caption area, which gives the captionless window a handle
    // to be moved by.
    platform::CaptionDrag::attach(calc, [calc](const QPoint& p) { return calc->captionRect().contains(p.x(), p.y()); });
  }
  if (auto* prog = widgetOf<mapcontrol::tsizer>(*this, SzProg)) {
    prog->setCaption("Programmer Options");
    prog->lower();
    platform::CaptionDrag::attach(prog, [prog](const QPoint& p) { return prog->captionRect().contains(p.x(), p.y()); });
  }
  // The way to the programmer page is offered only while a route dump file is enabled in the map
  // settings.
  item(BtProgrammer).show(mapSettings().RouteDumpFile && page_ == PageA);
  QFont bold = platform::dialogFont("MS Sans Serif", 8);
  bold.setBold(true);
  item(LbStart).widget()->setFont(bold);
  item(LbFinish).widget()->setFont(bold);
  item(LbStart).setText(qs(startLabel_));
  item(LbFinish).setText(qs(finishLabel_));
  item(LbStart).widget()->setToolTip(qs(startHint_));
  item(LbFinish).widget()->setToolTip(qs(finishHint_));
  item(BtStart).widget()->setToolTip("Select Start Location");
  item(BtFinish).widget()->setToolTip("Select Finish Location");
  item(BtOptions).widget()->setToolTip("Speed/Priority/Report");
  item(BtCalc).widget()->setToolTip("Perform Route Analysis");
  item(BtPrint).widget()->setToolTip("Print Route Maps/Directions");
  item(CbStart).resetContent();
  for (const std::string& e : startList_) item(CbStart).addString(qs(e));
  item(CbStart).setText(qs(startText_));
  item(CbFinish).resetContent();
  for (const std::string& e : finishList_) item(CbFinish).addString(qs(e));
  item(CbFinish).setText(qs(finishText_));
  fillChoices(item(CbType), routeTypes(), s.RouteType);
  item(LbStatus).setText(qs(status_));
  item(LbStatus).widget()->setStyleSheet(QStringLiteral("color: %1").arg(statusColour_.toQColor().name()));
  item(LbMiles).setText(qs(distance_));
  item(LbTime).setText(qs(time_));
  item(BtPrint).enable(printEnabled_);
  item(TabProg).resetContent();
  for (const char* t : {"Report", "Options", "Routes", "Bitmap"}) item(TabProg).addString(t);
  item(LbxReport).setMeasureItemHandler([](int) { return 16; });
  item(LbxReport).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& i) { drawReportLine(dc, i); });
  item(LbxReport).resetContent();
  for (const std::string& l : report_) item(LbxReport).addString(qs(l));
  if (auto* h = platform::HeaderBar::of(item(HdRoutes))) {
    // The two coordinate columns take 125 each and the description gets the rest, 166 for a list
    // 416 wide.
    const int w = item(LbxRoutes).widget()->width();
    h->setSections({"Description", "From ", "To"}, {w - 250, 125, 125});
  }
  item(LbxRoutes).setMeasureItemHandler([](int) { return 16; });
  item(LbxRoutes).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& i) { drawHistoryLine(dc, i); });
  item(LbxRoutes).resetContent();
  for (const std::string& l : history_) item(LbxRoutes).addString(qs(l));
  item(LbRoutesStatus).setText(qs(historyFile_));
  item(LbDataDir).setText(qs(engine().DataDir));
  if (QWidget* holder = item(BitmapBox).widget()) {
    auto* box = new CorridorBox(holder);
    box->setGeometry(0, 0, holder->width(), holder->height());
    box->show();
  }
  ShowOptions();
  item(CkDistApprox).setCheck(s.DistApprox);
  item(CkExtraShape).setCheck(s.UseExtraShape);
  item(CkDumpRte).setCheck(s.DumpRouteSteps);
  item(CkSplay).setCheck(s.UseSplayTree != 0);
  item(CkInterstate).setCheck(s.useHighwayRoute());
  item(CkHmapOnly).setCheck(s.highwayRouteOnly());
  item(CkSuppress).setCheck(s.SuppressNames);
  item(EdDot).setText(qs(platform::cformat("%g", s.DotThreshold)));
  if (auto* dot = qobject_cast<QLineEdit*>(item(EdDot).widget())) {
    // "Dot:" takes its value on Enter.
    connect(dot, &QLineEdit::returnPressed, this, [this] {
      // Text that does not parse as a number leaves the threshold as it was.
      if (auto v = platform::parseDouble(str(item(EdDot).text()))) routeSettings().DotThreshold = *v;
    });
  }
  // Shift clicks on the two group boxes arrive through eventFilter, which opens or closes the
  // combo box inside.
  for (int id : {GbStart, GbFinish}) item(id).widget()->installEventFilter(this);
  for (int id : {CbStart, CbFinish}) {
    if (auto* box = qobject_cast<QComboBox*>(item(id).widget()); box && box->lineEdit())
      connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, id] { ComboEnter(id == CbStart); });
  }
  // The panel is put in place before setPage, which has the last word on whether it is visible.
  placePanel();
  setPage(page_);
}

// Shift clicks are only observed here. The event still goes on to the base class, so normal
// handling is unaffected.
bool TRtedlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && (static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier)) {
    if (watched == item(GbStart).widget()) GroupShiftClick(true);
    if (watched == item(GbFinish).widget()) GroupShiftClick(false);
  }
  return platform::Dialog::eventFilter(watched, e);
}

void TRtedlg::GroupShiftClick(bool start) {
  const int id = start ? CbStart : CbFinish;
  // The same gesture opens and closes the box; it takes the focus on opening so that the user can
  // type at once.
  item(id).show(!item(id).isShown());
  if (item(id).isShown()) item(id).setFocus();
}

// Moves the entered text to the front of the list without a duplicate: entering C with A, B, C in
// the list gives C, A, B. The box is then refilled and closed. This records the text only; the
// route's end point changes when an entry is chosen from the list.
void TRtedlg::ComboEnter(bool start) {
  const int id = start ? CbStart : CbFinish;
  std::vector<std::string>& list = start ? startList_ : finishList_;
  const std::string text = str(item(id).text());
  if (!text.empty()) {
    // Erased before it is inserted, so a text that is already listed moves up instead of appearing
    // twice.
    std::erase(list, text);
    list.insert(list.begin(), text);
    item(id).resetContent();
    for (const std::string& e : list) item(id).addString(qs(e));
    item(id).setText(qs(text));
  }
  item(id).show(false);
}

void TRtedlg::placePanel() {
  // While docked the panel belongs to the map, and its geometry must not be touched from here.
  if (docked_ || !panel_) return;
  // Qt hides a widget when its parent changes, so the setVisible call below is needed even if the
  // panel was visible before. The fallback rectangle repeats the holder's place in the template.
  if (panel_->parentWidget() != this) panel_->setParent(this);
  const QRect r = item(PanelHolder).widget() ? item(PanelHolder).widget()->geometry() : QRect(8, 228, 416, 174);
  panel_->setGeometry(r);
  panel_->setVisible(page_ == PageA);
  panel_->raise();
}

bool TRtedlg::onInitDialog() {
  // Showing the form: the panel comes back into the window, the strips collapse.
  if (docked_) {
    // This branch serves a show that comes while the panel is still in the map. The flag is
    // cleared first, since placePanel does nothing while it is set, and the saved columns must be
    // back in the settings before SetColumns reads them.
    docked_ = false;
    routeSettings().RouteColumns = savedColumns_;
    if (host_) {
      host_->dockRoutePanel(nullptr);
      host_->setRouteAnchor(false);
    }
    SetColumns();
  }
  panel_->setStrips(1, 2, false);
  panel_->setBevel(true);
  // Printing depends on the rows in the panel, which outlive the window being closed.
  printEnabled_ = panel_->rowCount() > 0;
  page_ = PageA;
  fillPage();
  centreOnScreen(this, true);
  item(BtCalc).setFocus();
  return true;
}

void TRtedlg::onCancel() {
  // Esc: back to the route page from the programmer page; closes the window on the route page.
  if (page_ == PageC) setPage(PageA);
  else endDialog(2);
}

void TRtedlg::onDestroy() { platform::Dialog::onDestroy(); }

// Switches between the route page and the programmer page. The panel is not one of the template's
// controls and is handled separately at the end, where a docked one is left alone because it
// belongs to the map.
void TRtedlg::setPage(int page) {
  page_ = page;
  for (int id : pageAIds()) item(id).show(page == PageA);
  item(BtProgrammer).show(page == PageA && mapSettings().RouteDumpFile);
  for (int id : {SzProg, TabProg, BtProgOk}) item(id).show(page == PageC);
  // The programmer page comes back on the tab that was last chosen, with its options read again
  // from the settings.
  if (page == PageC) {
    ShowOptions();
    setProgrammerTab(progTab_);
  } else {
    for (int p = 0; p < progPages_.pageCount(); ++p)
      for (int id : {LbReport, LbxReport, LbDetail, EdDetail, LbBand, EdBand, LbDot, EdDot, LbDataDir, HdRoutes, LbxRoutes,
                     LbDescription, EdDescription, BtLoad, BtSave, BtSaveAs, LbRoutesStatus, BitmapBox})
        item(id).show(false);
    for (int i = 0; i < 9; ++i) item(CkShowNet + i).show(false);
  }
  if (panel_ && !docked_) panel_->setVisible(page == PageA);
}

void TRtedlg::setProgrammerTab(int tab) {
  if (tab < 0 || tab >= progPages_.pageCount()) return;
  // The choice is remembered even while the route page is up and takes effect when the programmer
  // page opens. An index outside the page range, such as -1 for no selection, is ignored.
  progTab_ = tab;
  if (page_ != PageC) return;
  progPages_.show(*this, tab, TabProg);
  if (tab == 1) ShowOptions();
}

// Refreshes just the four values that are read again on every visit to the options; the other
// boxes are filled by fillPage.
void TRtedlg::ShowOptions() {
  const RouteSettings& s = routeSettings();
  item(EdDetail).setNumber(s.DetailRadius);
  item(EdBand).setNumber(s.BandWidth);
  item(CkShowNet).setCheck(mapSettings().NetworkDisplay);
  item(CkLinkNames).setCheck(s.LinkSameName);
}

void TRtedlg::SetColumns() {
  // Has to be called after each change to the column switches or the distance unit, as the panel
  // does not read the settings by itself here.
  panel_->setColumns(DirectionColumnWidths(routeSettings().RouteColumns), routeSettings().Km);
}

// --------------------------------------------------------------------------- start and finish

void TRtedlg::setEnd(bool start, const ShortStr& label, MapUnit x, MapUnit y) {
  // An x of 0 means that the end is not set. In that case the label turns into the prompt to
  // select a point and the hint is emptied, whatever label was passed in.
  RouteState& rs = routeState();
  (start ? rs.RouteStartX : rs.RouteFinishX) = x;
  (start ? rs.RouteStartY : rs.RouteFinishY) = y;
  std::string& text = start ? startLabel_ : finishLabel_;
  std::string& hint = start ? startHint_ : finishHint_;
  if (x != 0) {
    MapFormHost* host = formHost();
    // The hint is written in the host's coordinate format, or as longitude and latitude without a
    // host.
    hint = CoordPairToText(x, y, host ? host->coords() : CdLonLat).str();
    text = label.str();
  } else {
    text = start ? "Select Start Point" : "Select Finish Point";
    hint.clear();
  }
  const int id = start ? LbStart : LbFinish;
  item(id).setText(qs(text));
  item(id).widget()->setToolTip(qs(hint));
  // The combo box holds the point as longitude "," latitude with six decimals.
  std::string& combo = start ? startText_ : finishText_;
  // Longitude comes first, as in the entries that the choose methods parse. The member keeps the
  // text for the next fillPage.
  combo = degText(x) + "," + degText(y);
  item(start ? CbStart : CbFinish).setText(qs(combo));
}

void TRtedlg::SetStart(const ShortStr& label, MapUnit x, MapUnit y) { setEnd(true, label, x, y); }
void TRtedlg::SetFinish(const ShortStr& label, MapUnit x, MapUnit y) { setEnd(false, label, x, y); }

// Puts a text at the front of an end's list and shows it in the combo box together with a new
// label. The point itself is not passed in: it is read from the route state, so callers have to
// store it there first.
void TRtedlg::setEndText(bool start, const ShortStr& text, const ShortStr& label) {
  std::vector<std::string>& list = start ? startList_ : finishList_;
  const std::string t = text.str();
  std::erase(list, t);
  list.insert(list.begin(), t);
  const int id = start ? CbStart : CbFinish;
  item(id).resetContent();
  for (const std::string& e : list) item(id).addString(qs(e));
  const RouteState& rs = routeState();
  if (start) SetStart(label, rs.RouteStartX, rs.RouteStartY);
  else SetFinish(label, rs.RouteFinishX, rs.RouteFinishY);
  (start ? startText_ : finishText_) = t;
  // Setting the end has just replaced the combo text with plain coordinates, so the given text is
  // written back, both here and in the member.
  item(id).setText(qs(t));
}

void TRtedlg::SetStartText(const ShortStr& text, const ShortStr& label) { setEndText(true, text, label); }
void TRtedlg::SetFinishText(const ShortStr& text, const ShortStr& label) { setEndText(false, text, label); }

void TRtedlg::ChooseStartEntry(int index) {
  // Guards against -1, which the list reports when nothing is selected.
  if (index < 0 || index >= int(startList_.size())) return;
  const std::string entry = startList_[size_t(index)];
  MapUnit x = 0, y = 0;
  // An entry that is not a coordinate pair causes a beep, and the previous start stays in force.
  if (!ParseCoordPair(ShortStr(entry), x, y)) {
    platform::beep();
    return;
  }
  // Stored before SetStartText, which takes the point from the route state when it rebuilds the
  // label and hint.
  routeState().RouteStartX = x;
  routeState().RouteStartY = y;
  SetStartText(ShortStr(entry), ShortStr(entry));
}

void TRtedlg::ChooseFinishEntry(int index) {
  if (index < 0 || index >= int(finishList_.size())) return;
  const std::string entry = finishList_[size_t(index)];
  MapUnit x = 0, y = 0;
  // Follows the same rules as the start: an unusable entry changes nothing, and a good one is
  // stored before the text is set.
  if (!ParseCoordPair(ShortStr(entry), x, y)) {
    platform::beep();
    return;
  }
  routeState().RouteFinishX = x;
  routeState().RouteFinishY = y;
  SetFinishText(ShortStr(entry), ShortStr(entry));
}

// Lets the user find a point in the modal locator and makes it the start for 1 or the finish for
// any other value. Returns false and leaves the end as it was if the locator is dismissed or its
// result has no usable point.
bool TRtedlg::PickPoint(int which) {
  TLocator* locator = OpenLocator();
  locator->setSizerCaption(std::string(which == 1 ? "START" : "END") + ": Point Locator");
  locator->setZoomShown(false);
  if (locator->runModal() != 1) return false;
  MapFormHost* host = formHost();
  // Clears the flag of the end now being set and keeps the other: flags of 3 become 2 when the
  // start is picked.
  if (host) host->setRoutePickFlags(host->routePickFlags() & ~(which == 1 ? 1 : 2));
  const ShortStr row = CurrentResult();
  MapUnit x = 0, y = 0;
  // Field 7 of the result row is read as the coordinate pair. An x of 0 is refused because the
  // route state uses it for an end that is not set.
  if (!ParseCoordPair(ShortStr(RowField(row, 7)), x, y) || x == 0) {
    platform::beep();
    return false;
  }
  // Field 1, then field 2 after a blank, then fields 3 to 6 after commas; empty ones skipped,
  // the street and the city in mixed case.
  std::string label;
  for (int n = 1; n <= 6; ++n) {
    // For example, the fields 12, MAIN ST, SPRINGFIELD, IL, an empty one and 62701 become "12 Main
    // St,Springfield,IL,62701". If the first field is empty, the label starts with the street and
    // has no leading blank.
    std::string f = RowField(row, n);
    if (f.empty()) continue;
    if (n == 2 || n == 3) f = ProperCase(ShortStr(f)).str();
    if (!label.empty()) label += n == 2 ? " " : ",";
    label += f;
  }
  if (which == 1) SetStart(ShortStr(label), x, y);
  else SetFinish(ShortStr(label), x, y);
  return true;
}

// ---------------------------------------------------------------------------------- calculate

void TRtedlg::ResetRoute() {
  // Empties the result but keeps both ends. The path goes together with the rows; if it stayed,
  // RefreshDirections could build the old directions again.
  panel_->clearRows();
  routeSearch().ClearRoutePath();
  distance_ = routeSettings().Km ? "0 km" : "0 miles";
  time_ = "0 min";
  item(LbMiles).setText(qs(distance_));
  item(LbTime).setText(qs(time_));
  SetStatus("Idle.", platform::colors::black);
  printEnabled_ = false;
  item(BtPrint).enable(false);
}

// The text and colour are remembered for the next fillPage, and the text also goes to the panel,
// where it can still be read while this window is closed.
void TRtedlg::SetStatus(const std::string& text, platform::ColorRef colour) {
  status_ = text;
  statusColour_ = colour;
  item(LbStatus).setText(qs(text));
  item(LbStatus).widget()->setStyleSheet(QStringLiteral("color: %1").arg(colour.toQColor().name()));
  panel_->status1()->setText(qs(text));
}

void TRtedlg::CalculateClick() {
  // Both ends need a point: a place whose name holds "Select" is still a place.
  const RouteState& rs = routeState();
  // An x of 0 marks an end without a point, so the coordinates decide here and not the labels.
  if (rs.RouteStartX == 0 || rs.RouteFinishX == 0) {
    platform::beep();
    return;
  }
  ResetRoute();
  // Disabled for the length of the run so that a second calculation cannot be started from the
  // button while the first is at work.
  item(BtCalc).enable(false);
  item(CbStart).show(false);
  item(CbFinish).show(false);
  const RouteSettings& s = routeSettings();
  // Spots and hatch are requested for each run from this button; total, kilometres and zoom follow
  // the report options as they stand now.
  int32_t flags = RT_Spots | RT_Hatch;
  if (s.Totals) flags |= RT_Total;
  if (s.Km) flags |= RT_Km;
  if (s.ZoomToRoute) flags |= RT_Zoom;
  CalculateRoute(flags);
  item(BtCalc).enable(true);
  // Also kept in a member, because fillPage sets the button from it.
  printEnabled_ = true;
  item(BtPrint).enable(true);
}

// Runs one calculation and shows its figures. It does not clear the previous result, so both
// callers here reset the route first.
void TRtedlg::CalculateRoute(int32_t flags) {
  // The history line is the two labels, then the start and finish texts, separated by tabs. It is
  // added before the run, so it is there whatever the outcome.
  history_.push_back(startLabel_ + " to " + finishLabel_ + "\t" + startText_ + "\t" + finishText_);
  item(LbxRoutes).addString(qs(history_.back()));
  // Both bars are switched on, as either the window or the docked panel may be the one in view.
  item(Progress1).show(true);
  panel_->progress()->show();
  RunRoute(flags);
  item(Progress1).show(false);
  panel_->progress()->hide();
  int32_t names = 0, nodes = 0, edges = 0, depth = 0;
  GetRouteCounts(names, nodes, edges, depth);
  routeReport("-- Counts ---");
  routeReport("Names:" + std::to_string(names) + " Nodes:" + std::to_string(nodes) + " Edges:" + std::to_string(edges));
  routeReport("Children Depth=" + std::to_string(depth));
  // The totals are read after RunRoute has returned, so they belong to this run.
  ShowTotals();
}

void TRtedlg::ShowTotals() {
  const DirectionsResult& d = directionsResult();
  distance_ = TotalsDistanceText(d.RouteTotalMiles, routeSettings().Km);
  time_ = TotalsTimeText(d.RouteTotalSeconds);
  item(LbMiles).setText(qs(distance_));
  item(LbTime).setText(qs(time_));
}

// Builds the directions again from the path already found, without a new search. The switches are
// taken from the settings first, so a new unit or totals option takes effect; an empty path leaves
// the list empty.
void TRtedlg::RefreshDirections() {
  // Painting is held back while the rows are exchanged, so the list does not flicker through its
  // empty state.
  panel_->list()->setUpdatesEnabled(false);
  panel_->clearRows();
  RouteState& rs = routeState();
  rs.switches.totals = routeSettings().Totals;
  rs.switches.km = routeSettings().Km;
  if (!routeSearch().path().empty()) BuildDirections(routeSearch().path(), rs.switches);
  panel_->list()->setUpdatesEnabled(true);
}

void TRtedlg::OptionsClick() {
  // Result 3 means that a report option or column changed. New speeds or priorities alone return 1
  // and have no effect on the list until the next calculation.
  if (ShowRoadOptions() == 3) {
    RefreshDirections();
    SetColumns();
    panel_->list()->viewport()->update();
  }
}

// ------------------------------------------------------------------------------------- docking

void TRtedlg::ToggleDock(bool show) {
  MapFormHost* host = formHost();
  if (!docked_) {
    // A modal run has to be ended properly for its loop to return; hiding is enough for a window
    // shown in another way.
    if (isModal() && !ended()) endDialog(2);
    else hide();
    panel_->setStrips(37, 18, true);
    panel_->setBevel(false);
    // The full column set is saved before the docked layout switches off columns 5 to 8, which are
    // Time, Miles, Speed and Bearing. Undocking restores it from here.
    savedColumns_ = routeSettings().RouteColumns;
    for (int c = 5; c <= 8; ++c) routeSettings().RouteColumns[size_t(c)] = 0;
    SetColumns();
    docked_ = true;
    panel_->show();
    // The map is remembered because the current host may be another one by the time the panel is
    // undocked.
    host_ = host;
    if (host) {
      host->dockRoutePanel(panel_);
      host->setRouteAnchor(true);
    }
    return;
  }
  panel_->setStrips(1, 2, false);
  panel_->setBevel(true);
  routeSettings().RouteColumns = savedColumns_;
  SetColumns();
  // Cleared before placePanel below, which returns at once while the flag is set.
  docked_ = false;
  // The panel leaves the map it was docked into.
  if (host_) {
    host_->dockRoutePanel(nullptr);
    host_->setRouteAnchor(false);
  }
  placePanel();
  if (show) runModal();
}

// ---------------------------------------------------------------------------- directions list

void TRtedlg::showInfoOf(int row) {
  // An empty row text means there is nothing to show, and the previous details stay.
  const std::string r = panel_->row(row);
  if (r.empty()) return;
  panel_->info()->setText(qs(RowFieldText(r, 2) + ":" + RowFieldText(r, 9)));
  panel_->status2()->setText(qs("Time: " + RowFieldText(r, 6) + " mi , " + RowFieldText(r, 5)));
}

void TRtedlg::RowClick(int row) { showInfoOf(row); }

void TRtedlg::RowHover(int row, Qt::KeyboardModifiers modifiers) {
  // A negative row means that the pointer is over no entry.
  if (row < 0) return;
  showInfoOf(row);
  // Holding Shift makes the map follow the pointer through the directions; plain hovering just
  // updates the details.
  if (modifiers & Qt::ShiftModifier) GotoDirection(row);
}

void TRtedlg::RowDoubleClick(int row) {
  // Docking comes first because it closes this window, which leaves the map free to show the
  // place.
  if (!docked_) ToggleDock(true);
  GotoDirection(row);
}

void TRtedlg::GotoDirection(int row) {
  const std::string r = panel_->row(row);
  MapUnit x = 0, y = 0;
  // Field 9 of a row is its position. Rows without a coordinate pair there do not move the map.
  if (r.empty() || !ParseCoordPair(ShortStr(RowFieldText(r, 9)), x, y)) return;
  MapFormHost* host = formHost();
  if (!host) return;
  const double s = ScaleForMiles(0.5);
  // The scale is raised to the half-mile view if it is lower, but a view that is already closer is
  // kept.
  if (s > CurView().ScaleX) host->setViewScale(s);
  // The host takes degrees, so the map units are converted back.
  host->gotoPoint(double(x) / kUnitsPerDeg, double(y) / kUnitsPerDeg);
}

// --------------------------------------------------------------------------------- RouteWindow

void TRtedlg::routeReport(std::string_view line) {
  // Kept in a member as well as in the list box, since both drawReportLine and fillPage read from
  // it.
  report_.emplace_back(line);
  item(LbxReport).addString(qs(line));
}

void TRtedlg::routeStatus(std::string_view line1, std::string_view line2) {
  // These two lines go to the panel alone and are not remembered; the window's own status is set
  // through dialogStatus.
  panel_->status1()->setText(qs(line1));
  panel_->status2()->setText(qs(line2));
}

void TRtedlg::dialogStatus(std::string_view text, uint32_t colour) { SetStatus(std::string(text), platform::ColorRef(colour)); }

void TRtedlg::tickProgress(std::string_view) {
  // Both strips move and repaint at once: the calculation runs on this thread.
  for (QProgressBar* bar : {qobject_cast<QProgressBar*>(item(Progress1).widget()), panel_->progress()}) {
    if (!bar) continue;
    // The bar shows that work goes on, not how much is done: it climbs by 5 and wraps round, from
    // 95 to 100 and then to 4.
    bar->setValue((bar->value() + 5) % 101);
    if (bar->isVisible()) bar->repaint();
  }
}

void TRtedlg::clearDirections() { panel_->clearRows(); }

void TRtedlg::addDirectionsRow(std::string_view row) { panel_->addRow(std::string(row)); }

void TRtedlg::setBusyCursorOn(bool on) {
  // Qt stacks override cursors, so each one set needs exactly one restore. Ignoring repeated calls
  // with the same state keeps the two in balance. Without a GUI application object nothing is
  // done.
  if (on == busyCursor_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  busyCursor_ = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void TRtedlg::setBusyCursor(bool on) { setBusyCursorOn(on); }

void TRtedlg::beep() { platform::beep(); }

void TRtedlg::setBandWidth(int32_t miles) { item(EdBand).setNumber(miles); }

void TRtedlg::printRoute(bool maps, bool directions) {
  RoutePrintState& ps = routePrintState();
  const int32_t saved = ps.RoutePrintMode;
  // Bit 0 asks for maps and bit 1 for directions, so both together give 3. The mode is shared
  // state, so the user's own choice is put back after printing.
  ps.RoutePrintMode = (maps ? 1 : 0) | (directions ? 2 : 0);
  PrintRoute(printInput(), this);
  ps.RoutePrintMode = saved;
}

// ------------------------------------------------------------------------------------ printing

RoutePrintInput TRtedlg::printInput() const {
  RoutePrintInput in;
  in.rows = panel_->rows();
  in.startLabel = startLabel_;
  in.finishLabel = finishLabel_;
  return in;
}

void TRtedlg::drawMap(platform::Dc& dc, int width, int height, bool mono) {
  if (MapFormHost* host = formHost()) host->directDraw(dc, 0, 0, width, height, false, false, mono);
}

bool TRtedlg::blackAndWhite() const {
  MapFormHost* host = formHost();
  return host && host->printBlackAndWhite();
}

void TRtedlg::PrintClick() {
  MapFormHost* host = formHost();
  if (!host) return;
  const bool wasVisible = isVisible();
  // The window is out of the way while the host shows its print page. It is printed from only on
  // result 1, and the window comes back in either case if it was visible before.
  hide();
  if (host->showRoutePrintPage() == 1) PrintRoute(printInput(), this);
  if (wasVisible) show();
}

// --------------------------------------------------------------------------- process report

void TRtedlg::drawReportLine(platform::Dc& dc, const platform::DrawItemInfo& info) {
  paintRowBackground(dc, info, platform::colors::white);
  // The background is painted first, so an item without a report line still gets a clean row.
  if (info.index < 0 || info.index >= int(report_.size())) return;
  // Each TAB moves the pen to the next stop, 64 pixels apart.
  int x = info.rect.left() + 2;
  std::string part;
  const std::string& line = report_[size_t(info.index)];
  // Runs one step past the end so that the text after the last tab is drawn too.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      dc.textOut(x, info.rect.top() + 1, part);
      x += dc.textExtent(part).width;
      // Moves to the next stop strictly to the right: text ending at 52 continues at 64, and text
      // ending exactly at 64 continues at 128.
      x = (x / 64 + 1) * 64;
      part.clear();
    } else {
      part += line[i];
    }
  }
}

// ----------------------------------------------------------------------------------- launchers

void TRtedlg::forgetHost(MapFormHost* host) {
  // Drops the pointer so that later undocking and the destructor make no calls to that host.
  // Another host than the one docked into is left untouched.
  if (host_ == host) host_ = nullptr;
}

// Returns null as long as no form has been created; use CreateRouteDialog where one is needed.
TRtedlg* routeDialog() { return dialogSlot().get(); }

TRtedlg* CreateRouteDialog() {
  auto& slot = dialogSlot();
  if (!slot) {
    // No Qt parent: the window outlives a docked panel's map object only until FreeRouteDialog.
    slot = std::make_unique<TRtedlg>(nullptr);
  }
  return slot.get();
}

// Destroying the form also takes a docked panel out of its map. Pointers obtained earlier from
// routeDialog are invalid afterwards.
void FreeRouteDialog() { dialogSlot().reset(); }

int ShowRouteDialog() { return CreateRouteDialog()->runModal(); }

// Sets both ends from degrees and, with nonzero flags, calculates the route without asking the
// user. With flags of 0 it just places the ends and clears the old result.
void FindRoute(double startLon, double startLat, double finishLon, double finishLat, int32_t flags) {
  TRtedlg* d = CreateRouteDialog();
  MapFormHost* host = formHost();
  // Rounds to the nearest map unit instead of cutting off, which matters for negative degrees as
  // well.
  auto units = [](double deg) { return MapUnit(std::lround(deg * kUnitsPerDeg)); };
  // The end marks are erased and drawn again around each change.
  if (host) host->redraw();
  d->SetStart("User Location", units(startLon), units(startLat));
  if (host) host->redraw();
  d->SetFinish("User Location", units(finishLon), units(finishLat));
  if (host) host->redraw();
  d->ResetRoute();
  if (flags != 0) {
    // The panel is docked before the run so that its progress can be seen in the map. Bit 13 of
    // the flags prevents this, and nothing is done if the map already holds the panel or the form
    // is docked, since ToggleDock would then undock it.
    if (!(flags & (1 << 13)) && !(host && host->routePanelInMap()) && !d->docked()) d->ToggleDock(true);
    d->CalculateRoute(flags);
  }
  if (host) host->redraw();
}

}  // namespace mapsearch
