/*
 * Drives three modal index searches, by ZIP code, by area code and exchange, and by place name, on
 * top of one shared base form. The base handles the list box, header, status line and the goto
 * step, and asks the derived form for a row's text through cells() and its point through
 * rowPosition(). A find handler first replaces its form's result data, then calls fillRows and
 * expand, and selects a row when there is one to select. Selecting a row shows its coordinates and
 * enables "&Goto", which saves the old view, moves the map and ends with 1. Cancelling, or goto
 * without a usable row, ends with 2.
 */
#include "mapcontrol/search/dialogs/indexdlgs.h"

#include <QListWidget>
#include <QLineEdit>

#include "platform/core/textfields.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "platform/core/numbers.h"
#include "platform/gui/headerbar.h"

namespace mapsearch {

using platform::ControlKind;
using namespace mapengine;

namespace {

// Width in pixels shared by the three templates; the list at 8 with a width of 284 leaves a margin
// of 8 on both sides.
constexpr int kWidth = 300;

// Does nothing when the item's widget is not a line edit; setMaxLength below behaves the same way.
void selectAllOf(const platform::DialogItem& item) {
  if (auto* e = qobject_cast<QLineEdit*>(item.widget())) e->selectAll();
}

void setMaxLength(const platform::DialogItem& item, int n) {
  if (auto* e = qobject_cast<QLineEdit*>(item.widget())) e->setMaxLength(n);
}

// The search row at the top, the buttons under it, the list panel below.
FormLayout& commonLayout(FormLayout& f, int top) {
  f.add(IndexDialog::BtFind, ControlKind::PushButton, "&Find", 8, top, 88, 25, platform::kStyleDefault)
      .add(IndexDialog::BtGoto, ControlKind::PushButton, "&Goto", 104, top, 88, 25)
      .add(IndexDialog::BtCancel, ControlKind::PushButton, "&Cancel", 200, top, 88, 25)
      .add(IndexDialog::Hd1, ControlKind::Custom, platform::HeaderBar::kClassName, 8, top + 34, 284, 18)
      .add(IndexDialog::Lb1, ControlKind::ListBox, "", 8, top + 52, 284, 196, platform::kStyleOwnerDrawFixed)
      .add(IndexDialog::StatusPanel, ControlKind::Static, "", 8, top + 252, 284, 18, platform::kStyleBorder);
  return f;
}

platform::DialogTemplate zipTemplate() {
  FormLayout f(2406, "Locate Zip Code", kWidth, 350);
  f.label("&Zip Code:", 8, 10, 70, 14)
      .add(TZipdlg::EdZip, ControlKind::Edit, "", 80, 8, 70, 21)
      .label("Z&oom (mi)", 160, 10, 60, 14)
      .add(IndexDialog::CbZoom, ControlKind::ComboBox, "", 222, 8, 70, 200);
  return commonLayout(f, 38).done();
}

platform::DialogTemplate phoneTemplate() {
  FormLayout f(2407, "Locate Area Code ", kWidth, 370);
  f.label("&Area Code:", 8, 10, 70, 14)
      .add(TpHONEDLG::EdArea, ControlKind::Edit, "", 80, 8, 40, 21)
      .label("&Exchange:", 128, 10, 60, 14)
      .add(TpHONEDLG::EdExchange, ControlKind::Edit, "", 190, 8, 40, 21)
      .label("&Zoom:", 8, 36, 70, 14)
      .add(IndexDialog::CbZoom, ControlKind::ComboBox, "", 80, 34, 70, 200)
      .add(TpHONEDLG::LbNote, ControlKind::Static, "Note: * Indicates New Area Code", 8, 342, 284, 14);
  return commonLayout(f, 64).done();
}

platform::DialogTemplate placeTemplate() {
  FormLayout f(2408, "Find City or County", kWidth, 350);
  f.label("&Place:", 8, 10, 50, 14)
      .add(TQplace::EdPlace, ControlKind::Edit, "", 60, 8, 140, 21)
      .label("&Zoom:", 206, 10, 40, 14)
      .add(IndexDialog::CbZoom, ControlKind::ComboBox, "", 246, 8, 46, 200)
      .add(TQplace::BtPlus, ControlKind::PushButton, "+", 248, 38, 20, 25)
      .add(TQplace::BtMinus, ControlKind::PushButton, "-", 272, 38, 20, 25);
  return commonLayout(f, 38).done();
}

}  // namespace

// ---------------------------------------------------------------------------------- IndexDialog

IndexDialog::IndexDialog(const platform::DialogTemplate& t, QWidget* owner, int collapsed, int expanded)
    : platform::Dialog(t, owner), collapsed_(collapsed), expandedHeight_(expanded) {
  // "&Find" is left to the derived constructors, since each search fills different data. The
  // handlers run after construction, so the virtual calls they lead to reach the derived form.
  addCommand(BtGoto, [this] { GotoClick(); });
  addCommand(BtCancel, [this] { onCancel(); });
  addCommand(Lb1, [this] { rowSelected(); }, platform::Notify::SelectionChanged);
  addCommand(Lb1, [this] { GotoClick(); }, platform::Notify::DoubleClicked);
}

void IndexDialog::setUpList(const std::vector<QString>& captions, const std::vector<int>& widths) {
  if (auto* h = platform::HeaderBar::of(item(Hd1))) {
    h->setSections(captions, widths);
    // The rows are painted from the header's section positions, so they must be redrawn while a
    // divider is dragged.
    h->onSizing = [this](int, int) { item(Lb1).widget()->update(); };
  }
  item(Lb1).setMeasureItemHandler([](int) { return 16; });
  item(Lb1).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawRow(dc, info); });
}

// Shows or hides the three result controls together and resizes the form to match; the width stays
// as it is. Controls outside this set, such as LbNote, have to be switched by their own form.
void IndexDialog::expand(bool on) {
  expanded_ = on;
  for (int id : {Hd1, Lb1, StatusPanel}) item(id).show(on);
  setFixedSize(width(), on ? expandedHeight_ : collapsed_);
}

int IndexDialog::rowCount() const { return item(Lb1).count(); }

// The added strings are only row numbers; drawRow fetches the real text by index. The result data
// must therefore be in place before this call and keep at least count rows while the list shows
// them. The remembered point is cleared because it belonged to the old rows.
void IndexDialog::fillRows(int count) {
  item(Lb1).resetContent();
  for (int i = 0; i < count; ++i) item(Lb1).addString(QString::number(i));
  selX_ = selY_ = 0;
}

// Centres the row in the list, selects it and runs rowSelected directly, so the status line and
// "&Goto" follow a selection made by code as well. A row outside the list, such as -1, clears the
// selection and leaves the status line alone.
void IndexDialog::selectRow(int row) {
  auto* list = qobject_cast<QListWidget*>(item(Lb1).widget());
  if (!list) return;
  if (row >= 0 && row < list->count()) {
    list->scrollToItem(list->item(row), QAbstractItemView::PositionAtCenter);
    item(Lb1).setCurSel(row);
    rowSelected();
  } else {
    item(Lb1).setCurSel(-1);
  }
}

void IndexDialog::rowSelected() {
  const int row = item(Lb1).curSel();
  MapUnit x = 0, y = 0;
  // Without a row or a position the last point, the status text and the state of "&Goto" stay
  // unchanged.
  if (row < 0 || !rowPosition(row, x, y)) return;
  selX_ = x;
  selY_ = y;
  item(StatusPanel).setText(qs(FmtCoord(x) + "," + FmtCoord(y)));
  item(BtGoto).enable(true);
}

void IndexDialog::drawRow(platform::Dc& dc, const platform::DrawItemInfo& info) {
  paintRowBackground(dc, info, stripe(info.index) ? kRowStripe : platform::colors::white);
  auto* h = platform::HeaderBar::of(item(Hd1));
  if (!h) return;
  const std::vector<std::string> c = cells(info.index);
  const int top = info.rect.top(), bottom = info.rect.top() + info.rect.height();
  // Columns come from the header, not from the cells: surplus cells are not drawn and a missing
  // one leaves its column blank. A section at 48 with a width of 144 has its text at 50, cut to
  // 140, and its rule at 191. The last column gets no rule.
  for (int i = 0; i < h->sectionCount(); ++i) {
    const int x = info.rect.left() + h->sectionLeft(i);
    if (size_t(i) < c.size()) cellText(dc, x + 2, top + 1, h->sectionWidth(i) - 4, c[size_t(i)]);
    if (i + 1 < h->sectionCount()) columnRule(dc, x + h->sectionWidth(i) - 1, top, bottom, platform::colors::grey);
  }
}

void IndexDialog::GotoClick() {
  hide();
  const int row = item(Lb1).curSel();
  MapUnit x = 0, y = 0;
  // Hidden or not, the form still has to be ended; onCancel lets the derived form store its input
  // first.
  if (row < 0 || !rowPosition(row, x, y)) {
    onCancel();
    return;
  }
  // Must precede the scale and centre calls so that the view being left is the one saved.
  SavePrevView();
  double miles = choiceValue(item(CbZoom));
  if (miles == 0) miles = zoomFallback();
  // When neither the list nor zoomFallback gives a positive value, the scale stays and the map is
  // only centred.
  if (miles > 0) ViewSetScale(ScaleForMiles(miles));
  ViewCenterOn(x, y);
  endDialog(1);
}

// -------------------------------------------------------------------------------------- TZipdlg

const std::vector<const char*>& TZipdlg::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.5", "1", "2", "5", "10"};
  return items;
}

// The collapsed 72 is the 38 given to commonLayout plus the 34 down to the header, so the form is
// cut right above it. A change to one needs a change to the other.
TZipdlg::TZipdlg(QWidget* owner) : IndexDialog(zipTemplate(), owner, 72, 350) {
  addCommand(BtFind, [this] { FindClick(); });
}

TZipdlg::~TZipdlg() = default;

bool TZipdlg::onInitDialog() {
  setUpList({"Zip", "City", "State", "Area Code"}, {48, 144, 40, 40});
  // Set before the text below, because a line edit truncates text that is longer than its limit.
  setMaxLength(item(EdZip), 5);
  expand(false);
  centreOnScreen(this, false);
  fillChoices(item(CbZoom), zoomItems(), rememberedChoice(RdZip, 0));
  item(EdZip).setText(qs(mapSettings().LastZip));
  item(EdZip).setFocus();
  selectAllOf(item(EdZip));
  return true;
}

// Called on cancel and at the end of a search. LastZip is shared with the postal code form, so
// each of the two opens with what the other stored last.
void TZipdlg::remember() {
  rememberChoice(RdZip, 0, item(CbZoom).curSel());
  mapSettings().LastZip = ss(item(EdZip).text()).cut(10);
}

void TZipdlg::onCancel() {
  remember();
  endDialog(2);
}

void TZipdlg::FindClick() {
  const int32_t zip = int32_t(platform::leadingInt(str(item(EdZip).text().left(5))));
  // Input that reads as 0 is ignored before the button is disabled or the current list is touched.
  if (zip == 0) return;
  item(BtFind).enable(false);
  {
    BusyCursor busy;
    list_ = BuildZipList(zip);
    fillRows(int(list_.entries.size()));
    expand(true);
    // A negative target means there is no row to go to. Otherwise the list scrolls to it, but only
    // an exact match is selected; a near one is left for the user to pick. The rows must have been
    // filled by now, since the scroll needs the list item.
    if (list_.target >= 0) {
      auto* l = qobject_cast<QListWidget*>(item(Lb1).widget());
      if (l) l->scrollToItem(l->item(list_.target), QAbstractItemView::PositionAtCenter);
      if (list_.exact) selectRow(list_.target);
    }
  }
  remember();
  item(BtFind).enable(true);
}

std::vector<std::string> TZipdlg::cells(int row) const {
  if (row < 0 || row >= int(list_.entries.size())) return {};
  return ZipListCells(list_.entries[size_t(row)]);
}

// False tells rowSelected and GotoClick that there is no point, and x and y are then left
// untouched. Stored positions go through StoredX and StoredY to become map units.
bool TZipdlg::rowPosition(int row, MapUnit& x, MapUnit& y) const {
  if (row < 0 || row >= int(list_.entries.size())) return false;
  x = StoredX(list_.entries[size_t(row)].west);
  y = StoredY(list_.entries[size_t(row)].lat);
  return true;
}

// ------------------------------------------------------------------------------------ TpHONEDLG

const std::vector<const char*>& TpHONEDLG::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.5", "1", "2", "5", "10"};
  return items;
}

// The zoom list has a line of its own here, so the common part starts at 64 and the collapsed
// height is 64 + 34 = 98. The expanded 370 leaves room for the note at 342.
TpHONEDLG::TpHONEDLG(QWidget* owner) : IndexDialog(phoneTemplate(), owner, 98, 370) {
  addCommand(BtFind, [this] { FindClick(); });
}

TpHONEDLG::~TpHONEDLG() = default;

bool TpHONEDLG::onInitDialog() {
  setUpList({"Exc", "City", "State", "Zip"}, {32, 104, 32, 56});
  setMaxLength(item(EdArea), 3);
  setMaxLength(item(EdExchange), 3);
  centreOnScreen(this, false);
  fillChoices(item(CbZoom), zoomItems(), rememberedChoice(RdPhone, 0));
  // The setting packs both fields into one string: three characters of area code, then the
  // exchange. "212555" splits into "212" and "555", while "212" alone leaves the exchange empty.
  // The size test keeps substr from throwing on a string shorter than three.
  const std::string q = mapSettings().LastAreaCode.str();
  item(EdArea).setText(qs(q.substr(0, std::min<size_t>(3, q.size()))));
  item(EdExchange).setText(qs(q.size() > 3 ? q.substr(3, 3) : std::string()));
  expand(false);
  item(LbNote).show(false);
  // Stays disabled until rowSelected finds a position.
  item(BtGoto).enable(false);
  item(EdArea).setFocus();
  return true;
}

void TpHONEDLG::remember() {
  rememberChoice(RdPhone, 0, item(CbZoom).curSel());
  std::string area = str(item(EdArea).text());
  // Pads or cuts the area code to exactly three characters so that the exchange begins at index 3,
  // where onInitDialog looks for it: "21" and "555" are stored as "21 555".
  area.resize(3, ' ');
  mapSettings().LastAreaCode = ShortStr(area + str(item(EdExchange).text())).cut(10);
}

void TpHONEDLG::onCancel() {
  remember();
  endDialog(2);
}

void TpHONEDLG::FindClick() {
  std::string area = str(item(EdArea).text());
  // Builds the query in the same fixed layout that remember() stores, with a short area code
  // padded by spaces.
  area.resize(3, ' ');
  const std::string query = area + str(item(EdExchange).text());
  {
    // Its scope ends on the early return as well as after the list is shown, so the normal cursor
    // comes back either way.
    BusyCursor busy;
    list_ = BuildAreaCodeList(query);
    if (list_.rows.empty()) return;  // no file, or no such area code
    fillRows(int(list_.rows.size()));
    expand(true);
    item(LbNote).show(true);
    if (list_.target >= 0) {
      auto* l = qobject_cast<QListWidget*>(item(Lb1).widget());
      if (l) l->scrollToItem(l->item(list_.target), QAbstractItemView::PositionAtCenter);
      if (list_.exact) selectRow(list_.target);
    }
  }
  remember();
}

std::vector<std::string> TpHONEDLG::cells(int row) const {
  if (row < 0 || row >= int(list_.rows.size())) return {};
  return AreaCodeCells(list_.rows[size_t(row)]);
}

bool TpHONEDLG::rowPosition(int row, MapUnit& x, MapUnit& y) const {
  if (row < 0 || row >= int(list_.rows.size())) return false;
  x = StoredX(list_.rows[size_t(row)].west);
  y = StoredY(list_.rows[size_t(row)].lat);
  return true;
}

// -------------------------------------------------------------------------------------- TQplace

const std::vector<const char*>& TQplace::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.5", "1", "2", "5", "10", "20", "50"};
  return items;
}

TQplace::TQplace(QWidget* owner) : IndexDialog(placeTemplate(), owner, 72, 350) {
  addCommand(BtFind, [this] { FindClick(); });
  addCommand(BtPlus, [this] { PlusClick(); });
  addCommand(BtMinus, [this] { MinusClick(); });
  item(BtCancel).widget()->setToolTip("Exit Dialog");
}

// The zoom is stored here however the form closes, so onCancel only has to save the place text.
TQplace::~TQplace() { rememberChoice(RdPlace, 0, item(CbZoom).curSel()); }

bool TQplace::onInitDialog() {
  const int listWidth = item(Lb1).widget()->width();
  const uint8_t mode = engine().view.DataMode;
  std::vector<QString> captions = {"Name", mode == 2 ? "Province" : "State"};
  // The name column takes what the 56 pixel columns leave: a list 284 wide gives 229 and 56, or
  // 173, 56 and 56 with the country. Both add up to 285, one pixel past the list's edge.
  std::vector<int> widths = {listWidth - 55, 56};
  if (mode == 3) {
    captions.push_back("Country");
    widths = {listWidth - 111, 56, 56};
  }
  setUpList(captions, widths);
  centreOnScreen(this, false);
  fillChoices(item(CbZoom), zoomItems(), rememberedChoice(RdPlace, 0));
  // The window and the list are emptied together, because the row numbers in the list index the
  // window's records.
  window_ = PlaceWindow();
  fillRows(0);
  item(EdPlace).setText(qs(mapSettings().LastPlace));
  item(BtGoto).enable(false);
  expand(false);
  item(EdPlace).setFocus();
  return true;
}

void TQplace::onCancel() {
  mapSettings().LastPlace = ss(item(EdPlace).text()).cut(40);
  selX_ = selY_ = 0;
  endDialog(2);
}

// Refills the list from the current window of records. A find passes its hit, which is selected
// and gets the focus so the arrow keys work at once; turning a page passes -1, which leaves
// selection and focus alone.
void TQplace::showWindow(int select) {
  fillRows(int(window_.records().size()));
  expand(true);
  if (select >= 0) {
    selectRow(select);
    item(Lb1).setFocus();
  }
}

void TQplace::FindClick() {
  // The flag stays up until the button is enabled again, so a find triggered while one is running
  // returns at once.
  if (searching_) return;  // one search at a time
  searching_ = true;
  item(BtFind).enable(false);
  {
    BusyCursor busy;
    // Saved before searching, so the text is kept even when nothing is found. A failed find skips
    // showWindow and leaves the list box as it was.
    mapSettings().LastPlace = ss(item(EdPlace).text()).cut(40);
    if (window_.find(ss(item(EdPlace).text()).cut(40))) showWindow(window_.found());
  }
  item(BtFind).enable(true);
  searching_ = false;
}

void TQplace::PlusClick() {
  // The list is rebuilt only when the window reports that it moved; otherwise the rows and their
  // selection stay.
  if (window_.pageUp()) showWindow(-1);
}

void TQplace::MinusClick() {
  if (window_.pageDown()) showWindow(-1);
}

// The row's text is split into fields, which fill the columns in order: name, state or province,
// and the country where that column exists.
std::vector<std::string> TQplace::cells(int row) const { return platform::splitFields(window_.rowText(row)); }

bool TQplace::rowPosition(int row, MapUnit& x, MapUnit& y) const {
  if (row < 0 || row >= int(window_.records().size())) return false;
  // These records already hold map units, so they are copied without the StoredX and StoredY step
  // of the other two forms.
  x = window_.records()[size_t(row)].x;
  y = window_.records()[size_t(row)].y;
  return true;
}

// ----------------------------------------------------------------------------------- launchers

namespace {

// Builds the chosen form inside the callback, so it is destroyed, and TQplace has stored its zoom,
// before the view protocol resumes. The form has no owner when there is no host.
template <typename Form>
int runUnderViewProtocol() {
  MapFormHost* host = formHost();
  return RunWithViewProtocol([host] {
    Form d(host ? host->formOwner() : nullptr);
    return d.runModal();
  });
}

}  // namespace

int ShowZipcodeDialog() { return runUnderViewProtocol<TZipdlg>(); }
int ExecPhone() { return runUnderViewProtocol<TpHONEDLG>(); }
int ExecPlace() { return runUnderViewProtocol<TQplace>(); }

}  // namespace mapsearch
