/*
 * Runs a three-tab modal dialog that edits the engine's layer switches, per-state colours and
 * landmark visibility, along with the named colour schemes behind the 24 shades. Build methods
 * create the controls, then fillForm loads them from the shared engine and map settings. The layer
 * check boxes are written back on OK, while landmark and colour clicks change the shared settings
 * at once. The shade grid turns mouse input into cell numbers and calls back into the dialog,
 * which updates the shade table, saves schemes and repaints. Rows are drawn on demand from those
 * same settings, so a change needs a repaint rather than a refill of the lists.
 */
#include "mapcontrol/control/dialogs/tlayerdlg.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QMouseEvent>
#include <QTreeWidget>

#include "mapcontrol/control/dialogs/colorschemes.h"
#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/dialogpictures.h"
#include "mapcontrol/control/dialogs/layertables.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/landmarks.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"

namespace mapcontrol {

// A replaceable hook through which the landmark rows draw their icons. The default forwards to the
// engine, and an empty hook leaves the icon column blank, since drawLandmarkRow tests it first.
LandmarkIconProc LandmarkIconHook = [](platform::Dc& dc, int x, int y, int n) {
  mapengine::DrawLandmarkIcon(dc, x, y, n);
};

namespace {

using platform::ControlKind;
using mapengine::engine;
using mapengine::mapSettings;

// Always row 0 of the scheme box. User schemes follow from row 1, so a row number is also the
// index of the scheme in the 1-based colour table.
constexpr const char* kDefaultColors = "Default Colors";
constexpr int kStateRowHeight = 20;
constexpr int kLandmarkRowHeight = 26;
constexpr std::array<int, 4> kLandmarkSections = {24, 32, 120, 32};

// Indexed by page number, so the order must match the tab strings and the addPage calls in
// buildForm.
const char* const kPageCaptions[] = {" Set Global Visibility of Layers", " Set Color of Individual States",
                                     " Set Visibility of Specific Landmarks"};

// Which feature codes each box of the "Layers" page writes, and the one it shows. Trails show
// their first code, so an opening after OK shows what OK stored.
struct LayerBox {
  int id;
  const char* caption;
  // An initializer_list doesn't own its elements. They live as long as the static table below, so
  // an entry built in a local temporary and copied out would be left dangling.
  std::initializer_list<int> written;
  int shown;
};
// In each row the shown code is one of the written codes, which lets a reopened box agree with the
// last OK. The row order also matters, because buildLayersPage pairs these rows with its
// rectangles by index.
const LayerBox kLayerBoxes[] = {
    {TLayerdlg::IdCb1, "State  Borders", {2}, 2},
    {TLayerdlg::IdCb2, "Co&unty Borders", {5}, 5},
    {TLayerdlg::IdCb3, "Cit&y Borders", {6, 7, 8}, 7},
    {TLayerdlg::IdCbw1, "Persistant &Water (Visible Year Round)", {23, 25}, 23},
    {TLayerdlg::IdCbw2, "Int&ermittent (Comes and Goes)", {24}, 24},
    {TLayerdlg::IdCbr1, "Pri&mary Roads", {9, 10, 33}, 9},
    {TLayerdlg::IdCbr2, "Secon&dary Roads", {11, 12}, 11},
    {TLayerdlg::IdCbr3, "Local Road&s", {13, 14}, 13},
    {TLayerdlg::IdCbr4, "Tra&ils", {86, 87, 88, 89}, 86},
    {TLayerdlg::IdCbo1, "Railroad Trac&ks", {17}, 17},
    {TLayerdlg::IdCbo2, "Pipelines/Powerlines", {18}, 18},
    {TLayerdlg::IdCbo3, "&Park Outlines", {19}, 19},
};

platform::Font listFont() { return controlFont(); }

QAbstractScrollArea* scrollArea(const platform::DialogItem& item) {
  return qobject_cast<QAbstractScrollArea*>(item.widget());
}

// The content of a scroll area is painted on its viewport, so the update goes there and not to the
// outer widget. Items that are no scroll area are passed over.
void repaintList(const platform::DialogItem& item) {
  if (QAbstractScrollArea* a = scrollArea(item)) a->viewport()->update();
}

}  // namespace

// --- ShadeGrid

ShadeGrid::ShadeGrid(TLayerdlg& owner, QWidget* parent) : Window(parent), owner_(owner) {}

// Cells are numbered from 1 down each column, 8 to a column, and half of any leftover pixels goes
// before the first cell. At 126 by 162 a cell is 42 by 20 with a top offset of 1, so cell 10
// (column 1, row 1) is left 42, top 21, right 84, bottom 41.
platform::Rect ShadeGrid::cellRect(int n) const {
  const int w = width() / 3, h = height() / 8;
  const int ox = (width() % 3) / 2, oy = (height() % 8) / 2;
  const int col = (n - 1) / 8, row = (n - 1) % 8;
  return {ox + col * w, oy + row * h, ox + (col + 1) * w, oy + (row + 1) * h};
}

// Returns 0 for a point on no cell, which callers must test. With cells of 42 by 20, the point
// (50, 45) is column 1, row 2, giving 1 * 8 + 2 + 1 = 11.
int ShadeGrid::cellAt(int x, int y) const {
  const int w = width() / 3, h = height() / 8;
  // The size test prevents a division by zero while the grid is too small to hold cells. Negative
  // points need their own test, since integer division rounds -5 / 42 to 0, a valid column.
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return 0;
  const int col = x / w, row = y / h;
  // A point below the last row is no cell (it would count as the next column's first).
  if (col > 2 || row > 7) return 0;
  return col * 8 + row + 1;
}

void ShadeGrid::onPaint(platform::Dc& dc, const QRegion&) {
  using namespace syscolours;
  const platform::Rect first = cellRect(1), last = cellRect(24);
  dc.frameRect({first.left - 1, first.top - 1, last.right + 1, last.bottom + 1}, platform::Brush::solid(black));
  for (int n = 1; n <= 24; ++n) {
    const platform::Rect r = cellRect(n);
    const bool selected = n == owner_.selectedCell();
    // The cell colour is resolved from a shade reference at paint time, so an edited shade shows
    // after a plain invalidate.
    dc.fillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                platform::Brush::solid(ResolveColorValue(kShadeRef | uint32_t(n))));
    dc.frameRect(r, platform::Brush::solid(selected ? black : btnFace));
    // A selected cell gets a dark edge at top left in place of the white one, so it looks pressed
    // in.
    drawTopLeftEdge(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 2, selected ? btnShadow : white);
    drawBottomRightEdge(dc, r.left + 1, r.top + 1, r.right - 2, r.bottom - 2, btnShadow);
  }
}

// A plain press selects a cell at once. A Shift press only remembers where a swap starts, and the
// release completes it.
void ShadeGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int n = cellAt(at.x(), at.y());
  if (e->modifiers() & Qt::ShiftModifier) {
    shiftStart_ = n;
    return;
  }
  shiftStart_ = 0;
  if (n >= 1 && n <= 24) owner_.cellPressed(n);
}

void ShadeGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int start = shiftStart_;
  // Cleared before the early return, so a release without Shift cancels the swap and no stale
  // start reaches a later release.
  shiftStart_ = 0;
  // Shift must still be down at the release, and a start of 0 means the press was plain or hit no
  // cell.
  if (!(e->modifiers() & Qt::ShiftModifier) || start == 0) return;
  const int n = cellAt(at.x(), at.y());
  if (n >= 1 && n <= 24) owner_.cellsSwapped(start, n);
}

void ShadeGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int n = cellAt(at.x(), at.y());
  // The first click of a plain double click has already selected the cell through mousePressEvent.
  // The test for n >= 1 matters because selectedCell_ is 0 before any selection and would equal
  // the 0 of a miss.
  if (n >= 1 && n == owner_.selectedCell()) owner_.cellDoubleClicked(n);
}

// --- TLayerdlg

TLayerdlg::TLayerdlg(QWidget* parent)
    : FormDialog(QStringLiteral("Set Global Visibility of Layers"), kWidth, kHeight, parent) {}

TLayerdlg::~TLayerdlg() = default;

void TLayerdlg::buildForm() {
  // Stays null until buildStatesPage creates the grid; the repaint methods test it for that
  // reason.
  grid_ = nullptr;
  platform::DialogItem tabs = add(IdTabs, ControlKind::Tab, {}, QRect(4, 4, 296, 22));
  for (const char* t : {"Layers", "States", "Landmarks"}) tabs.addString(QString::fromLatin1(t));
  addCommand(IdTabs, [this] { selectPage(item(IdTabs).curSel()); }, platform::Notify::SelectionChanged);
  buildLayersPage(addPage(QRect(4, 28, 296, 250)));
  buildStatesPage(addPage(QRect(4, 28, 296, 250)));
  buildLandmarksPage(addPage(QRect(4, 28, 296, 250)));
  add(platform::kIdOk, ControlKind::PushButton, QStringLiteral("&Ok"), QRect(142, 286, 75, 25));
  add(platform::kIdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(224, 286, 75, 25));
}

void TLayerdlg::buildLayersPage(QWidget* p) {
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Political Boundaries "), QRect(4, 0, 288, 42),
      0, p);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Water Features "), QRect(4, 46, 288, 60), 0, p);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Road Features"), QRect(4, 110, 288, 60), 0, p);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Other Features "), QRect(4, 174, 288, 74), 0, p);
  // One rectangle for each row of kLayerBoxes in the same order: 3 political, 2 water, 4 roads, 3
  // other. A box added to that table needs a rectangle here too, or the loop reads past the end.
  const QRect places[] = {
      {12, 18, 92, 17},  {106, 18, 98, 17},  {206, 18, 84, 17},                      // political
      {12, 62, 276, 17}, {12, 82, 276, 17},                                          // water
      {12, 126, 136, 17}, {150, 126, 136, 17}, {12, 146, 136, 17}, {150, 146, 136, 17},  // roads
      {12, 190, 136, 17}, {150, 190, 138, 17}, {12, 210, 136, 17},                   // other
  };
  for (size_t i = 0; i < std::size(kLayerBoxes); ++i)
    add(kLayerBoxes[i].id, ControlKind::CheckBox, QString::fromLatin1(kLayerBoxes[i].caption), places[i], 0, p);
  // These two boxes are outside the table because they set switches in mapFiles().layers and have
  // no feature code in LayerOn.
  add(IdCba1, ControlKind::CheckBox, QStringLiteral("&Airports and Heliports"), QRect(150, 210, 138, 17), 0, p);
  add(IdCbl2, ControlKind::CheckBox, QStringLiteral("&Landmarks"), QRect(12, 228, 136, 17), 0, p);
}

void TLayerdlg::buildStatesPage(QWidget* p) {
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Political Areas:"), QRect(4, 0, 150, 14), 0, p);
  platform::DialogItem list =
      add(IdStateList, ControlKind::ListBox, {}, QRect(4, 16, 152, 232), platform::kStyleOwnerDrawFixed, p);
  // Each row's text is the state code itself, and codes with an empty name are skipped. Row and
  // code therefore differ: if code 3 were empty, code 4 would sit in row 2. stateCodeOfRow reads
  // the code back from the text.
  for (int c = 1; c <= 71; ++c)
    if (!StateNames()[size_t(c)].empty()) list.addString(QString::number(c));
  list.setMeasureItemHandler([](int) { return kStateRowHeight; });
  list.setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) {
    drawStateRow(dc, info.rect, stateCodeOfRow(info.index), info.selected);
  });

  add(IdStateLabel, ControlKind::Static, QStringLiteral("State:"), QRect(162, 0, 130, 14), 0, p);
  add(platform::kIdStatic, ControlKind::Static, {}, QRect(162, 16, 130, 166), platform::kStyleBorder, p);
  grid_ = new ShadeGrid(*this, p);
  // Leaves 2 pixels inside the bordered static on each side: 162 + 2 = 164 and 130 - 4 = 126.
  grid_->setGeometry(164, 18, 126, 162);
  grid_->show();
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Color Scheme:"), QRect(162, 186, 130, 14), 0, p);
  platform::DialogItem combo = add(IdSchemeCombo, ControlKind::ComboBox, {}, QRect(162, 200, 130, 120), 0, p);
  // The name box lies hidden over the scheme box at the same position. newScheme shows it, and
  // Return or a loss of focus hides it again; only Return keeps the name.
  platform::DialogItem name =
      add(IdSchemeName, ControlKind::Edit, {}, QRect(162, 200, 130, 22), platform::kStyleHidden, p);
  add(IdNew, ControlKind::PushButton, QStringLiteral("&New"), QRect(162, 226, 62, 24), 0, p);
  add(IdDelete, ControlKind::PushButton, QStringLiteral("&Delete"), QRect(230, 226, 62, 24), 0, p);

  addCommand(IdSchemeCombo, [this] { schemeChosen(); }, platform::Notify::SelectionChanged);
  onReturnKey(combo.widget(), [this] { schemeReturn(); });
  onReturnKey(name.widget(), [this] { nameReturn(); });
  onFocusOut(name.widget(), [this] { item(IdSchemeName).show(false); });
  addCommand(IdNew, [this] { newScheme(); });
  addCommand(IdDelete, [this] { deleteScheme(); });
}

void TLayerdlg::buildLandmarksPage(QWidget* p) {
  platform::DialogItem list =
      add(IdLandmarkList, ControlKind::ListView, {}, QRect(4, 0, 288, 222), platform::kStyleOwnerDrawFixed, p);
  const char* headings[] = {"#", "Vis", "Name", "BMP"};
  for (int i = 0; i < 4; ++i) list.insertColumn(i, QString::fromLatin1(headings[i]), kLandmarkSections[size_t(i)]);
  landmarkRows_ = 0;
  landmarkRowClass_.fill(0);
  for (int k = 1; k <= 72; ++k) {
    // Names that begin with '*' get no row, so landmarkRowClass_ records the class of each row
    // that is added. Clicks and drawing must go through that map, not through row + 1.
    if (LandmarkNames()[size_t(k)].starts_with('*')) continue;
    list.insertItem(landmarkRows_, QString::number(k));
    landmarkRowClass_[size_t(landmarkRows_++)] = k;
  }
  list.setMeasureItemHandler([](int) { return kLandmarkRowHeight; });
  list.setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) {
    if (info.index < 0 || info.index >= 72) return;
    platform::DialogItem l = item(IdLandmarkList);
    // Left edges are summed from the current column widths, so the drawing follows a resized
    // column. With the initial widths and a row starting at 0 they are 0, 24, 56 and 176.
    std::array<int, 4> lefts{};
    int x = info.rect.left();
    for (int i = 0; i < 4; ++i) {
      lefts[size_t(i)] = x;
      x += l.columnWidth(i);
    }
    drawLandmarkRow(dc, info.rect, landmarkClassOfRow(info.index), lefts);
  });
  // A click in any column toggles the row's landmark; the handler needs the underlying tree widget
  // to turn the clicked item into a row number.
  if (auto* tree = qobject_cast<QTreeWidget*>(list.widget())) {
    QObject::connect(tree, &QTreeWidget::itemClicked, this,
                     [this, tree](QTreeWidgetItem* it, int) { landmarkRowClicked(tree->indexOfTopLevelItem(it)); });
  }
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Change Visibility:"), QRect(4, 230, 100, 16), 0, p);
  add(IdAll, ControlKind::PushButton, QStringLiteral("&All"), QRect(110, 226, 60, 24), 0, p);
  add(IdNone, ControlKind::PushButton, QStringLiteral("&None"), QRect(176, 226, 60, 24), 0, p);
  addCommand(IdAll, [this] { setAllLandmarks(true); });
  addCommand(IdNone, [this] { setAllLandmarks(false); });
}

void TLayerdlg::fillForm() {
  selectedCell_ = 0;
  item(IdStateLabel).setText({});
  platform::DialogItem combo = item(IdSchemeCombo);
  combo.resetContent();
  combo.addString(QString::fromLatin1(kDefaultColors));
  const ColorSchemeTable& t = colorSchemes();
  // Added in table order from 1, which sets up the match between row and scheme index that capture
  // and delete rely on.
  for (int i = 1; i <= t.count; ++i) combo.addString(QString::fromStdString(t.entries[size_t(i)].name));
  combo.setCurSel(0);
  ShowLayerBoxes();
  // The dialog opens on the landmarks with the form's own caption.
  page_ = PageLandmarks;
  // Calls turnToPage directly because selectPage would also replace the window title.
  turnToPage(IdTabs, PageLandmarks);
}

void TLayerdlg::selectPage(int page) {
  if (page < 0 || page > 2) return;
  page_ = page;
  turnToPage(IdTabs, page);
  setWindowTitle(QString::fromLatin1(kPageCaptions[page]));
}

void TLayerdlg::ShowLayerBoxes() {
  const auto& on = engine().LayerOn;
  // A box reflects one code even when it governs several. "City Borders" looks at 7 alone,
  // whatever 6 and 8 hold.
  for (const LayerBox& b : kLayerBoxes) item(b.id).setCheck(on[size_t(b.shown)] ? 1 : 0);
  const mapengine::LayerSwitches& layers = mapengine::mapFiles().layers;
  item(IdCba1).setCheck(layers.airports ? 1 : 0);
  item(IdCbl2).setCheck(layers.landmarks ? 1 : 0);
}

// Writes the box state to every code of its group, so differences within a group end here. If 7 is
// on and 6 is off, an untouched "City Borders" box turns on 6, 7 and 8.
void TLayerdlg::ApplyLayerBoxes() {
  auto& on = engine().LayerOn;
  for (const LayerBox& b : kLayerBoxes) {
    const bool checked = item(b.id).check() == 1;
    for (int code : b.written) on[size_t(code)] = checked;
  }
  mapengine::LayerSwitches& layers = mapengine::mapFiles().layers;
  layers.airports = item(IdCba1).check() == 1;
  layers.landmarks = item(IdCbl2).check() == 1;
}

// The boxes must be read before the dialog ends. Leaving by another way than OK doesn't run this
// method, so the layer switches keep their values.
void TLayerdlg::onOK() {
  ApplyLayerBoxes();
  endDialog(platform::kIdOk);
}

// Gives 0 for a row outside the list, including a negative one for no selection. Callers treat 0
// as no state.
int TLayerdlg::stateCodeOfRow(int row) const {
  const platform::DialogItem list = item(IdStateList);
  if (row < 0 || row >= list.count()) return 0;
  return list.string(row).toInt();
}

// The inverse of stateCodeOfRow, by a linear search of the row texts; -1 means the code has no
// row.
int TLayerdlg::rowOfStateCode(int code) const {
  const platform::DialogItem list = item(IdStateList);
  for (int r = 0; r < list.count(); ++r)
    if (list.string(r).toInt() == code) return r;
  return -1;
}

int TLayerdlg::landmarkClassOfRow(int row) const {
  return row >= 0 && row < landmarkRows_ ? landmarkRowClass_[size_t(row)] : 0;
}

void TLayerdlg::landmarkRowClicked(int row) {
  const int k = landmarkClassOfRow(row);
  if (k < 1 || k > 72) return;
  auto& on = mapSettings().LandmarkOn;
  // LandmarkOn counts from 0 while classes count from 1, so class 1 is element 0.
  on[size_t(k - 1)] = on[size_t(k - 1)] ? 0 : 1;
  repaintList(item(IdLandmarkList));
}

void TLayerdlg::setAllLandmarks(bool on) {
  mapSettings().LandmarkOn.fill(on ? 1 : 0);
  repaintList(item(IdLandmarkList));
}

// Both views depend on the shade table: the grid shows the shades and the state rows show colours
// that may refer to them.
void TLayerdlg::repaintStates() {
  if (grid_) grid_->invalidate(QRect(), false);
  repaintList(item(IdStateList));
}

void TLayerdlg::cellPressed(int n) {
  selectedCell_ = n;
  item(IdStateLabel).setText(QStringLiteral("PAL: %1").arg(n));
  if (grid_) grid_->invalidate(QRect(), false);
  // Choosing a shade also assigns it to the state selected in the list. With no valid row the code
  // is 0 and only the grid selection changes.
  const int code = stateCodeOfRow(item(IdStateList).curSel());
  if (code >= 1 && code <= 72) {
    // Stores a reference to the shade and not its RGB value, so the state follows later edits,
    // swaps and scheme changes of that shade.
    mapSettings().StateColors[size_t(code - 1)] = kShadeRef + uint32_t(n);
    repaintList(item(IdStateList));
  }
}

void TLayerdlg::cellsSwapped(int a, int b) {
  // Cell n uses entry n + 1 of the shade table, so cells 1 to 24 are entries 2 to 25. Both colours
  // are read before either is written, or one would be lost. State references stay as they are, so
  // states using the two cells exchange colours.
  const uint32_t ca = ShadeColor(a + 1), cb = ShadeColor(b + 1);
  SetShadeColor(a + 1, cb);
  SetShadeColor(b + 1, ca);
  repaintStates();
}

void TLayerdlg::cellDoubleClicked(int n) {
  const int scheme = item(IdSchemeCombo).curSel();
  // Row 0, the default colours, can't be edited in place; a user scheme must be selected first.
  if (scheme <= 0) {
    platform::beep(platform::BeepKind::Simple);
    return;
  }
  const uint32_t old = ShadeColor(n + 1);
  const auto chosen =
      platform::PromptService::instance().chooseColour(platform::ColorRef(old).toQColor(), this);
  if (chosen) {
    const uint32_t colour = platform::ColorRef::fromQColor(*chosen).value();
    if (colour != old) SetShadeColor(n + 1, colour);
  }
  // The capture follows the shade change so that the new colour is part of what is saved. It runs
  // after a cancelled colour choice as well.
  CaptureScheme(scheme);
  saveSchemes();
  repaintStates();
}

// Upper-cases only the name sought, so it relies on the box holding upper-case names, as
// AddOrSelectScheme adds them: "UserColors" finds "USERCOLORS". The result is both box row and
// table index, or -1 if there is no match.
int TLayerdlg::FindScheme(const std::string& name) const {
  mapengine::ShortStr upper(name);
  mapengine::UpperStr(upper);
  const platform::DialogItem combo = item(IdSchemeCombo);
  for (int i = 1; i < combo.count(); ++i)
    if (combo.string(i).toStdString() == upper.view()) return i;
  return -1;
}

void TLayerdlg::schemeChosen() {
  // The search skips row 0, so choosing "Default Colors" passes -1 to ApplyScheme.
  ApplyScheme(FindScheme(item(IdSchemeCombo).text().toStdString()));
  repaintStates();
}

// Return in the scheme box stores the current shades under the existing scheme named there. An
// unknown name only beeps; new names come in through newScheme.
void TLayerdlg::schemeReturn() {
  const int i = FindScheme(item(IdSchemeCombo).text().toStdString());
  if (i < 0) {
    platform::beep(platform::BeepKind::Simple);
    return;
  }
  CaptureScheme(i);
  saveSchemes();
  item(IdSchemeCombo).setCurSel(i);
}

void TLayerdlg::newScheme() {
  platform::DialogItem name = item(IdSchemeName);
  name.setText(QStringLiteral("UserColors"));
  name.show(true);
  name.setFocus();
}

void TLayerdlg::nameReturn() {
  platform::DialogItem name = item(IdSchemeName);
  // The text is taken before the box is hidden. Hiding it may also fire the focus handler, which
  // merely hides it again.
  const std::string text = name.text().toStdString();
  name.show(false);
  AddOrSelectScheme(text);
}

void TLayerdlg::AddOrSelectScheme(const std::string& name) {
  mapengine::ShortStr upper(name);
  mapengine::UpperStr(upper);
  platform::DialogItem combo = item(IdSchemeCombo);
  const int i = FindScheme(upper.str());
  // A name already in the list is selected and its stored colours aren't overwritten.
  if (i >= 0) {
    combo.setCurSel(i);
    return;
  }
  // The table holds 16 user schemes; a 17th is refused.
  if (!AddScheme(upper.str())) {
    platform::beep(platform::BeepKind::Simple);
    return;
  }
  saveSchemes();
  // The new name must land on the last row, where its number matches the new last entry of the
  // table.
  combo.setCurSel(combo.addString(QString::fromStdString(upper.str())));
}

void TLayerdlg::deleteScheme() {
  platform::DialogItem combo = item(IdSchemeCombo);
  const int sel = combo.curSel();
  if (sel <= 0) return;
  DeleteScheme(sel);
  saveSchemes();
  // The box row goes together with the table entry to keep the two numberings in step. After
  // deleting 2 of 4, the old scheme 3 is row 2 and must be table entry 2 as well.
  combo.deleteString(sel);
  combo.setCurSel(0);
}

// A failed save is reported but not undone: the change stays in memory and the callers carry on.
void TLayerdlg::saveSchemes() {
  if (const platform::Status s = SaveColorSchemes(); !s) {
    platform::PromptService::instance().messageBox(
        QStringLiteral("The colour schemes could not be saved: %1").arg(QString::fromStdString(s.message())),
        QStringLiteral("Color Schemes"), platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  }
}

void TLayerdlg::drawStateRow(platform::Dc& dc, const QRect& row, int code, bool selected) {
  using namespace syscolours;
  if (code < 1 || code > 72) return;
  // QRect::right() and bottom() name the last pixel inside, while these rectangles end one past
  // it. A row 150 wide from 0 has right() 149 and ends at 150.
  const platform::Rect r{row.left(), row.top(), row.right() + 1, row.bottom() + 1};
  dc.fillRect(r, platform::Brush::solid(selected ? platform::ColorRef::rgb(0, 0, 128) : white));
  const platform::Pen oldPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, black));
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::null());
  dc.rectangle(r.left, r.top, r.right, r.bottom);
  dc.selectBrush(platform::Brush::solid(ResolveColorValue(mapSettings().StateColors[size_t(code - 1)])));
  dc.rectangle(r.left, r.top, r.left + 20, r.bottom);
  dc.selectBrush(platform::Brush::null());
  dc.selectFont(listFont());
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextColour(black);
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Top);
  // Right-aligned at 16, so codes of one and two digits end in the same place within the 20-pixel
  // colour swatch.
  dc.textOut(r.left + 16, r.top + 4, std::to_string(code));
  const std::string_view entry = StateNames()[size_t(code)];
  dc.setTextColour(selected ? white : black);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(r.left + 22, r.top + 4, entry.substr(0, 2));
  // An entry is a two-character abbreviation, one separator and the name, as in "TX TEXAS". The
  // length test is needed because substr throws when the start lies beyond the end.
  const std::string_view name = entry.size() > 3 ? entry.substr(3, 40) : std::string_view();
  dc.textOut(r.left + 42, r.top + 4, mapengine::ProperCase(mapengine::ShortStr(name)).view());
  // The old pen and brush go back because the caller's device context is shared with whatever is
  // drawn next.
  dc.selectPen(oldPen);
  dc.selectBrush(oldBrush);
}

// Draws the row from left to right, and the order matters where a long name meets the icon column.
// The list's selection isn't shown, as the check picture carries the state.
void TLayerdlg::drawLandmarkRow(platform::Dc& dc, const QRect& row, int k, const std::array<int, 4>& left) {
  using namespace syscolours;
  if (k < 1 || k > 72) return;
  platform::Rect r{row.left(), row.top(), row.right() + 1, row.bottom() + 1};
  dc.fillRect(r, platform::Brush::solid(white));
  dc.frameRect(r, platform::Brush::solid(btnShadow));
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const platform::ColorRef group =
      mapengine::renderState().BasicColors[size_t(mapengine::LandmarkTypeColorIndex(k))];
  dc.fillRect({r.left, r.top, left[1], r.bottom}, platform::Brush::solid(group));
  dc.selectFont(listFont());
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.setTextColour(white);
  dc.textOut(r.left + 3, r.top + 4, std::to_string(k));
  if (mapSettings().LandmarkOn[size_t(k - 1)]) {
    platform::PainterDc source;
    source.selectBitmap(visibleCheckPicture());
    dc.bitBlt(left[1] + 1, r.top + 2, 14, 14, source, 0, 0, platform::BlitOp::SrcCopy);
  }
  dc.setTextColour(black);
  const mapengine::ShortStr name(LandmarkNames()[size_t(k)]);
  dc.textOut(left[2] + 2, r.top + 4, mapengine::ProperCase(name).view());
  // The name is drawn without a clip, so this covers any part that ran into the icon column before
  // the icon goes on top.
  dc.fillRect({left[3], r.top, r.right, r.bottom}, platform::Brush::solid(white));
  if (LandmarkIconHook) LandmarkIconHook(dc, left[3] + 11, r.top + 13, -k);
}

// The dialog lives on the stack and is gone when this returns; the result is the id that ended it,
// kIdOk after onOK.
int ShowLayerDialog(DialogHost& host) {
  TLayerdlg dialog(host.dialogParent());
  return dialog.runModal();
}

}  // namespace mapcontrol
